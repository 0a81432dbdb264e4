// Displays: flat screens on a short pole that show a blank screen, a still picture or a video of the
// video manager. Creation and rebuilding in place, the geometry list, the default screens, clicks on
// a display and the pole ball's colour.
#include "engine/model/work_displays.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/gl/colors.h"
#include "engine/gl/gl.h"
#include "engine/gl/primitives.h"
#include "engine/gl/textures.h"
#include "engine/model/vid_record.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"
#include "resources/resources.h"

// Loads three default screens from resources, turns decoded images into bottom-up BGR bitmaps,
// fits a picture into the screen's picture area, and builds or rebuilds display objects.
// CreateDisplay settles the screen bitmap first: a readable still file, or else the default for
// the kind. It then claims or reuses an object, frees any old video and texture through
// DeleteDisplay, and takes a texture from that bitmap or from a video added to the video manager.
// The geometry is compiled into a GL display list whose ball uses whatever colour is current when
// the list is called. DisplayClicked and DisplayBallColor both reach the video by its stored ID
// through DisplayVideo.
std::unique_ptr<TBitmap24> DisplayBlankBmp;
std::unique_ptr<TBitmap24> DisplayPictureBmp;
std::unique_ptr<TBitmap24> DisplayVideoBmp;

namespace {

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

// Returns null when the resource is missing or does not decode as BMP, so each default screen may
// be empty.
std::unique_ptr<TBitmap24> LoadScreen(const char* name) {
  TResource r = FindResource(name);
  TImage img;
  if (!r || DecodeBmp(r.Data, r.Size, img) != TImageFault::None) return nullptr;
  return std::make_unique<TBitmap24>(BitmapFromImage(img));
}

// A copy of a default screen; black when it could not be loaded.
TBitmap24 ScreenCopy(const std::unique_ptr<TBitmap24>& bmp) {
  if (bmp && bmp->Valid()) return *bmp;
  return TBitmap24(DisplayScreenWidth, DisplayScreenHeight);
}

// Returns 0, the GL name for no texture, when the bitmap cannot be turned into an RGB buffer.
uint32_t TextureOf(const TBitmap24& bmp) {
  std::vector<uint8_t> rows;
  const TBgrPicture pic{bmp.Width, bmp.Height, bmp.Pixels.data(), bmp.RowBytes()};
  if (!BitmapToRGBBuffer(&pic, rows)) return 0;
  return TextureFromBufferSub(bmp.Width, bmp.Height, rows.data());
}

// An empty path or a filesystem error counts as missing; the error_code overload keeps exists from
// throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

TShapeSphere DisplayShape(const TVertex& pos) {
  TShapeSphere s;
  s.ObjPos = pos;
  s.DeltaPosition = {0, 0, DisplayPoleHeight};  // picked at the ball on top of the pole
  // The radius matches the ball drawn with radius DisplaySize in BuildDisplayGeometry, so the pick
  // sphere covers the ball.
  s.Sphere.Radius = DisplaySize;
  cSelection::UpdateObjectPoints(s);
  return s;
}

}  // namespace

// ---- Default screens and the picture fit

void LoadDisplayBitmaps() {
  DisplayBlankBmp = LoadScreen("displayblank.bmp");
  DisplayPictureBmp = LoadScreen("displaypicture.bmp");
  DisplayVideoBmp = LoadScreen("displayvideo.bmp");
}

void FreeDisplayBitmaps() {
  DisplayBlankBmp.reset();
  DisplayPictureBmp.reset();
  DisplayVideoBmp.reset();
}

// Output row y reads input row Height-1-y, and the first and third channels swap, dropping alpha.
// Example: in a 2x2 RGBA image, output row 0 starts at input byte (2-1-0)*2*4 = 8. A bad size or
// channel count returns an empty bitmap.
TBitmap24 BitmapFromImage(const TImage& Image) {
  TBitmap24 out(Image.Width, Image.Height);
  const int ch = Image.Channels;
  if (Image.Width <= 0 || Image.Height <= 0 || (ch != 3 && ch != 4) ||
      Image.Pixels.size() != size_t(Image.Width) * size_t(Image.Height) * size_t(ch))
    return TBitmap24();
  for (int y = 0; y < Image.Height; ++y) {
    const uint8_t* in = Image.Pixels.data() + size_t(Image.Height - 1 - y) * size_t(Image.Width) * size_t(ch);
    uint8_t* o = out.Pixel(0, y);
    for (int x = 0; x < Image.Width; ++x, in += ch, o += 3) {
      o[0] = in[2];
      o[1] = in[1];
      o[2] = in[0];
    }
  }
  return out;
}

TPictureFit FitDisplayPicture(int Width, int Height) {
  TPictureFit f;
  if (Width <= 0 || Height <= 0) return f;
  const double w = Width, h = Height;
  // Compared crosswise in whole numbers: a 16:9 picture fills the area exactly.
  if (int64_t(DisplayPictureWidth) * Height > int64_t(DisplayPictureHeight) * Width) {
    f.Width = static_cast<int>(std::nearbyint(w * DisplayPictureHeight / h));
    f.Height = DisplayPictureHeight;
  } else {
    f.Width = DisplayPictureWidth;
    f.Height = static_cast<int>(std::nearbyint(h * DisplayPictureWidth / w));
  }
  // Keeps at least one pixel each way and never more than the area, whatever the rounding of
  // extreme ratios.
  f.Width = std::clamp(f.Width, 1, DisplayPictureWidth);
  f.Height = std::clamp(f.Height, 1, DisplayPictureHeight);
  f.X = DisplayPictureBorder + (DisplayPictureWidth - f.Width) / 2;
  f.Y = DisplayPictureBorder + (DisplayPictureHeight - f.Height) / 2;
  return f;
}

TBitmap24 ComposeDisplayPicture(const TBitmap24& Picture) {
  TBitmap24 screen = ScreenCopy(DisplayBlankBmp);
  if (!Picture.Valid() || Picture.Width == 0 || Picture.Height == 0) return screen;
  const TPictureFit f = FitDisplayPicture(Picture.Width, Picture.Height);
  TBitmap24 fitted;
  ResizeBitmapBilinear(Picture, fitted, f.Width, f.Height);
  // Only rows are bounded against the screen; each row copy assumes the screen is at least
  // DisplayPictureBorder + DisplayPictureWidth wide.
  for (int y = 0; y < f.Height && f.Y + y < screen.Height; ++y)
    std::memcpy(screen.Pixel(f.X, f.Y + y), fitted.Pixel(0, y), fitted.RowBytes());
  return screen;
}

// ---- The scene's display operations

PObj cWork::CreateDisplay(bool UpdateOnly, TVertex Loc, double Ang, bool SelfIllum, bool AutoPlay, bool LoopedPlay,
                          TDisKnd Kind, const std::string& ObjName, const std::string& ObjDesc,
                          const std::string& VideoFile, const std::string& StillFile, uint16_t FloorId,
                          uint16_t ObjId) {
  // In update mode ObjId must name an existing display that has its data; otherwise nothing
  // changes and null is returned.
  if (!ObjList) return nullptr;
  if (UpdateOnly) {
    PObj old = FindObjectById(ObjId);
    if (!old || old->Kind != KndDisplay || !old->Dis) return nullptr;
  }
  const std::string failed = UpdateOnly ? "Display not changed" : "Display not created";
  if (!std::isfinite(Ang)) {
    ShowMsg(failed + ": its rotation is not a number", MsgRed);
    return nullptr;
  }
  // Any kind other than picture or video is treated as blank.
  if (Kind != DisKndPicture && Kind != DisKndVideo) Kind = DisKndBlank;
  // Non-empty paths go through Shell.MediaPath when one is set; otherwise they are used as given.
  auto media = [this](const std::string& path) { return Shell.MediaPath && !path.empty() ? Shell.MediaPath(path) : path; };

  // The screen picture first: a picture that cannot be read changes nothing.
  TBitmap24 work;
  const std::string still = media(StillFile);
  // A still file that exists must decode as JPEG. A missing one falls back to the kind's default
  // screen, so a picture display without a file shows the picture placeholder.
  if (Exists(still)) {
    std::vector<uint8_t> bytes;
    TImage img;
    if (ReadImageFile(still, bytes) != TImageRead::Ok ||
        DecodeJpeg(bytes.data(), bytes.size(), img) != TImageFault::None) {
      ShowMsg(failed + ": the picture \"" + StillFile + "\" cannot be read", MsgRed);
      return nullptr;
    }
    work = ComposeDisplayPicture(BitmapFromImage(img));
  } else {
    work = ScreenCopy(Kind == DisKndPicture ? DisplayPictureBmp : Kind == DisKndVideo ? DisplayVideoBmp : DisplayBlankBmp);
  }

  uint16_t id = 0;
  PObj obj = BeginCreateObject(UpdateOnly, KndDisplay, Loc, DisplaySize, ObjId, "Display", id);
  if (!obj) return nullptr;
  const bool isNew = !UpdateOnly;
  if (isNew) obj->Dis = std::make_unique<TDis>();
  obj->Kind = KndDisplay;
  obj->Id = id;
  obj->Rad = DisplaySize;
  PlaceObject(obj, isNew, Loc, FloorId);
  // These fields are reset on every call, so a rebuilt display starts unselected and carries no
  // data of other object kinds.
  obj->UID = 0;
  obj->TexRot = 0;
  obj->IsSelected = false;
  obj->Del = {};
  obj->Name = ObjName;
  obj->Description = ObjDesc;
  obj->Color = ExtColorPreset(6);
  obj->Mai.reset();
  obj->Lig.reset();

  TDis& d = *obj->Dis;
  // A rebuilt display lets go of its old video and texture before it makes new ones.
  if (!isNew) DeleteDisplay(obj);
  // Set only after DeleteDisplay, because that call zeroes the video ID and the texture.
  d.Kind = Kind;
  d.Angle = Ang;
  d.SelfIllum2 = SelfIllum;
  d.AutoPlay = AutoPlay;
  d.LoopedPlay = LoopedPlay;
  d.VideoFile = VideoFile;
  d.StillFile = StillFile;
  d.VidMan = nullptr;
  d._VideoID = 0;

  bool done = false;
  // The size and offsets describe the picture area inside the screen bitmap, even when the bitmap
  // is only the placeholder.
  if (Kind == DisKndPicture) {
    d._Width = DisplayPictureWidth;
    d._Height = DisplayPictureHeight;
    d._OffsetX = d._OffsetY = DisplayPictureBorder;
    d._Texture = TextureOf(work);
    done = true;
  } else if (Kind == DisKndVideo && Video) {
    const std::string video = media(VideoFile);
    if (Exists(video)) {
      if (PVid v = Video->Add(video, work, AutoPlay, LoopedPlay)) {
        d.VidMan = v;
        d._VideoID = v->ID;
        d._Texture = v->Texture;
        d._Width = v->Width;
        d._Height = v->Height;
        d._OffsetX = v->OffsetX;
        d._OffsetY = v->OffsetY;
        done = true;
      }
    }
  }
  if (!done) {
    // A blank display, or a video display whose video cannot be played: its screen as it stands.
    if (Kind == DisKndBlank) {
      // Only a blank display drops its file names; a video display that failed keeps them.
      d.VideoFile.clear();
      d.StillFile.clear();
    }
    d._Width = work.Width;
    d._Height = work.Height;
    d._OffsetX = d._OffsetY = 0;
    d._Texture = TextureOf(work);
  }

  // Built from obj->Pos after PlaceObject has moved it, so a rebuilt display is picked at its new
  // place.
  const TShapeSphere shape = DisplayShape(obj->Pos);
  // A new display gets a shadow and a selection entry. A rebuilt one leaves the selection list,
  // frees its old display lists, and updates its detection shape and shadow in place.
  if (isNew) {
    CreateShadow(obj);
    if (Selection) Selection->AddObject(obj, KndDisplay, true, cSelection::CreateDetectionShape(shape), &obj->Shape);
  } else {
    SelListRemove(obj);
    FreeOwnedList(obj->ObjDL);
    if (Selection) Selection->UpdateDetectionShape(shape, obj);
    UpdateShadow(obj);
  }
  // Built after the texture is made so that the list binds the current texture name. It uses the
  // fixed DisplayWidth and DisplayHeight, not the texture's size.
  obj->ObjDL = BuildDisplayGeometry(d.SelfIllum2, d._Texture, DisplayWidth, DisplayHeight);
  // Only new displays are added; a rebuilt one keeps its existing list and index entries.
  if (isNew) {
    ObjList->Add(obj);
    ObjIndex.Add(obj->Id, obj);
  }
  return obj;
}

// Calling it again does nothing more, since the video ID and texture are left at zero.
void cWork::DeleteDisplay(PObj Obj) {
  if (!Obj || !Obj->Dis) return;
  TDis& d = *Obj->Dis;
  if (d._VideoID != 0 && Video) Video->DeleteObject(d._VideoID);
  d.VidMan = nullptr;
  d._VideoID = 0;
  // The display owns its texture, the video's included.
  if (d._Texture != 0) {
    GLuint t = d._Texture;
    glDeleteTextures(1, &t);
  }
  d._Texture = 0;
}

// Null unless the display is a video kind with a nonzero ID; FindVid itself may also find nothing.
PVid cWork::DisplayVideo(const TObj& Obj) const {
  if (!Video || !Obj.Dis || Obj.Dis->Kind != DisKndVideo || Obj.Dis->_VideoID == 0) return nullptr;
  return Video->FindVid(Obj.Dis->_VideoID);
}

// A playing video toggles pause, and a stopped one starts; displays without a video ignore clicks.
void cWork::DisplayClicked(PObj Obj) {
  if (!Obj) return;
  PVid v = DisplayVideo(*Obj);
  if (!v) return;
  if (v->Play) Video->ControlPause(!v->Pause, v->ID);
  else Video->ControlPlay(true, v->ID);
}

TGlColor cWork::DisplayBallColor(const TObj& Obj) const {
  const PVid v = DisplayVideo(Obj);
  // The route check comes first, so during route play the ball stays dim grey whatever the video's
  // state.
  if (!v || (Shell.RoutePlaying && Shell.RoutePlaying())) return {0.2f, 0.2f, 0.2f, 1.0f};
  // Red while playing, yellow while paused, and darker grey when stopped.
  if (v->Play && !v->Pause) return {1.0f, 0.0f, 0.0f, 1.0f};
  if (v->Play) return {1.0f, 1.0f, 0.0f, 1.0f};
  return {0.3f, 0.3f, 0.3f, 1.0f};
}

uint32_t cWork::BuildDisplayGeometry(bool SelfIllum, uint32_t Texture, double Width, double Height) {
  const double W = Width, H = Height, D = DisplayDepth;
  // Returns 0 for non-positive, NaN or infinite sizes, or when GL gives no list name; the negated
  // comparisons also reject NaN.
  if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H)) return 0;
  const GLuint dl = glGenLists(1);
  if (dl == 0) return 0;
  glNewList(dl, GL_COMPILE);
  glPushMatrix();

  // Pole.
  {
    const float dif[4] = {0.47f, 0.47f, 0.47f, 1}, amb[4] = {0.05f, 0.05f, 0.05f, 1}, spe[4] = {0.4f, 0.4f, 0.3f, 1};
    SetMaterial(GL_FRONT_AND_BACK, dif, amb, spe, 10.0f);
    if (GLUquadric* q = gluNewQuadric()) {
      gluCylinder(q, 8.0, 4.0, DisplayPoleHeight, 16, static_cast<int>(DisplayPoleHeight / 25));
      gluDeleteQuadric(q);
    }
  }
  // Ball, in the current colour: the play state (set by the drawing before the list is called).
  {
    glEnable(GL_COLOR_MATERIAL);
    // This translation stays in effect for the screen, so the screen starts at the pole's top.
    glTranslated(0, 0, DisplayPoleHeight);
    const float dif[4] = {0.6f, 0.6f, 0.6f, 1}, amb[4] = {0.05f, 0.05f, 0.05f, 1},
                spe[4] = {0.47f, 0.47f, 0.47f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, dif);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spe);
    DrawSphere(false, 24, DisplaySize, DisplaySize, DisplaySize);
    glDisable(GL_COLOR_MATERIAL);
  }
  // Screen: X from -W/2 to W/2, Y from -D/2 to D/2, Z from the pole's top up by H.
  {
    const float dif[4] = {0.8f, 0.8f, 0.8f, 1}, amb[4] = {0.3f, 0.3f, 0.3f, 1}, spe[4] = {0.9f, 0.9f, 0.9f, 1};
    SetMaterial(GL_FRONT_AND_BACK, dif, amb, spe, 50.0f);
  }
  // Moves the origin to the bottom-left corner of the front face.
  glTranslated(-W / 2, D / 2, 0);

  // Front face (+Y): the picture reads left to right and upright for a viewer in front.
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, Texture);
  const float white[4] = {1, 1, 1, 1};
  if (SelfIllum) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, white);
  {
    // Only whole cells are drawn, nx = floor(W/c) across and nz up, each column being one strip.
    const double c = DisplayScreenCell, fw = W / c, fh = H / c;
    const int nx = static_cast<int>(fw), nz = static_cast<int>(fh);
    for (int i = 0; i < nx; ++i) {
      glBegin(GL_TRIANGLE_STRIP);
      for (int j = 0; j <= nz; ++j) {
        glNormal3d(0, 1, 0);
        // The u coordinate runs from 1 at x = 0 down to 0 at x = W; a viewer on +Y sees +X on the
        // left, so the mirror makes the picture read correctly.
        glTexCoord2d(1 - (i + 1) / fw, j / fh);
        glVertex3d((i + 1) * c, 0, j * c);
        glTexCoord2d(1 - i / fw, j / fh);
        glVertex3d(i * c, 0, j * c);
      }
      glEnd();
    }
  }
  // Emission is switched off again so that later drawing in the list is not self-lit.
  if (SelfIllum) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, MatNoEmission);

  // Back face (-Y): the metal texture.
  glTranslated(0, -D, 0);
  glBindTexture(GL_TEXTURE_2D, DispBakTex);
  {
    const double c = DisplayBackCell, fw = W / c, fh = H / c;
    const int nx = static_cast<int>(fw), nz = static_cast<int>(fh);
    for (int i = 0; i < nx; ++i) {
      glBegin(GL_TRIANGLE_STRIP);
      for (int j = 0; j <= nz; ++j) {
        glNormal3d(0, -1, 0);
        // The u coordinate is not mirrored here, so the metal texture reads correctly from behind.
        glTexCoord2d(i / fw, j / fh);
        glVertex3d(i * c, 0, j * c);
        glTexCoord2d((i + 1) / fw, j / fh);
        glVertex3d((i + 1) * c, 0, j * c);
      }
      glEnd();
    }
  }

  // Frame round the edges.
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_COLOR_MATERIAL);
  glColor3d(0.5, 0.5, 0.6);
  {
    // The frame strips run from the back face toward the front by DisplayScreenCell, using the
    // back's cell size along the edges.
    const double e = DisplayBackCell, d = DisplayScreenCell;
    const int nw = static_cast<int>(W / e), nh = static_cast<int>(H / e);
    for (int i = 0; i < nw; ++i) {  // bottom
      glBegin(GL_TRIANGLE_STRIP);
      glNormal3d(0, 0, -1);
      for (int j = 0; j <= 1; ++j) {
        glVertex3d((i + 1) * e, j * d, 0);
        glVertex3d(i * e, j * d, 0);
      }
      glEnd();
    }
    glBegin(GL_TRIANGLE_STRIP);  // left
    glNormal3d(-1, 0, 0);
    for (int j = 0; j <= nh; ++j) {
      glVertex3d(0, d, j * e);
      glVertex3d(0, 0, j * e);
    }
    glEnd();
    // Moves to the top edge; the later translate by W and -H returns to the bottom at the right
    // edge.
    glTranslated(0, 0, H);
    for (int i = 0; i < nw; ++i) {  // top
      glBegin(GL_TRIANGLE_STRIP);
      glNormal3d(0, 0, 1);
      for (int j = 0; j <= 1; ++j) {
        glVertex3d(i * e, j * d, 0);
        glVertex3d((i + 1) * e, j * d, 0);
      }
      glEnd();
    }
    glTranslated(W, 0, -H);
    glBegin(GL_TRIANGLE_STRIP);  // right
    glNormal3d(1, 0, 0);
    for (int j = 0; j <= nh; ++j) {
      glVertex3d(0, 0, j * e);
      glVertex3d(0, d, j * e);
    }
    glEnd();
  }
  glDisable(GL_COLOR_MATERIAL);
  // Popping restores the caller's matrix, and both GL states enabled here are off again before the
  // list ends.
  glPopMatrix();
  glEndList();
  return dl;
}
