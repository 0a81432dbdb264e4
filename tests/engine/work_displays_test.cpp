// Displays without video: where a still picture goes on the screen, how the screen reads for a
// viewer, which files a display keeps, pictures that cannot be read, rebuilding and deletion.
#include "engine/view/selection.h"
#include "tests/engine/display_fixture.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

using WorkDisplays = DisplayFixture;

// The colour of a texture's pixel (x from the left, y from the bottom).
std::array<int, 3> TexturePixel(uint32_t tex, int x, int y) {
  GLint w = 0, h = 0;
  // This binds tex as a side effect, as TextureSize does too, and reads level 0 only.
  glBindTexture(GL_TEXTURE_2D, tex);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  std::vector<uint8_t> buf(size_t(w) * h * 3);
  // This packs rows to exactly w * 3 bytes, matching the index below. The changed pack alignment
  // stays in effect for the rest of the test.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, buf.data());
  const uint8_t* p = &buf[(size_t(y) * w + x) * 3];
  return {p[0], p[1], p[2]};
}

std::array<int, 2> TextureSize(uint32_t tex) {
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, tex);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  return {w, h};
}

bool Near(const std::array<int, 3>& a, int r, int g, int b, int tol = 40) {
  return std::abs(a[0] - r) <= tol && std::abs(a[1] - g) <= tol && std::abs(a[2] - b) <= tol;
}

}  // namespace

TEST(DisplayPicture, FitsThePictureAreaKeepingItsAspect) {
  struct Case {
    int W, H;
    TPictureFit Fit;
  } cases[] = {
      {1920, 1080, {20, 20, 1280, 720}},
      {800, 800, {300, 20, 720, 720}},
      {2000, 500, {20, 220, 1280, 320}},
      {1280, 720, {20, 20, 1280, 720}},
      {3, 1000, {659, 20, 2, 720}},  // 2.16 rounds to 2; never wider than the area nor empty
  };
  // The cases place the picture in a 1280 x 720 area whose corner is at 20, 20. 800 x 800 is
  // limited by the height to 720 x 720 and centred at x = 20 + (1280 - 720) / 2 = 300. 2000 x 500
  // is limited by the width to 1280 x 320 at y = 20 + (720 - 320) / 2 = 220. 3 x 1000 gives a
  // width of 3 * 720 / 1000 = 2.16, so 2, at x = 659.
  for (const Case& c : cases) {
    const TPictureFit f = FitDisplayPicture(c.W, c.H);
    EXPECT_EQ(f.X, c.Fit.X) << c.W << "x" << c.H;
    EXPECT_EQ(f.Y, c.Fit.Y) << c.W << "x" << c.H;
    EXPECT_EQ(f.Width, c.Fit.Width) << c.W << "x" << c.H;
    EXPECT_EQ(f.Height, c.Fit.Height) << c.W << "x" << c.H;
  }
}

TEST_F(WorkDisplays, APictureReadsLeftToRightAndUprightForTheViewer) {
  const std::string jpg = WriteJpeg("quadrants.jpg", 160, 90, [](int x, int y) { return Quadrant(x, y, 160, 90); });
  PObj d = MakeDisplay(DisKndPicture, jpg);
  ASSERT_NE(d, nullptr);
  // 160 x 90 has the area's 16:9 shape, so the picture takes the full 1280 width at offset 20.
  EXPECT_EQ(d->Dis->_Width, 1280);
  EXPECT_EQ(d->Dis->_OffsetX, 20);
  DrawOne(d);
  const auto tl = MeanAt(ScreenPoint(0.25, 0.75)), tr = MeanAt(ScreenPoint(0.75, 0.75));
  const auto bl = MeanAt(ScreenPoint(0.25, 0.25)), br = MeanAt(ScreenPoint(0.75, 0.25));
  // By these expectations the picture holds red at top left, green at top right, blue at bottom
  // left and yellow at bottom right, so a mirrored or upside-down picture fails.
  EXPECT_GT(tl.R, 200);
  EXPECT_LT(tl.G, 60);
  EXPECT_GT(tr.G, 200);
  EXPECT_LT(tr.R, 60);
  EXPECT_GT(bl.B, 200);
  EXPECT_LT(bl.R, 60);
  EXPECT_GT(br.R, 200);
  EXPECT_GT(br.G, 200);
  // The back shows the metal, not the picture: seen from behind (turned back by 180 degrees).
  d->Dis->Angle = 0;
  DrawOne(d);
  const auto back = MeanAt(ScreenPoint(0.25, 0.75));
  EXPECT_LT(std::abs(back.R - back.B), 60) << "grey metal, not red";
}

TEST_F(WorkDisplays, EachKindKeepsTheFilesItUses) {
  const std::string jpg = WriteJpeg("green.jpg", 64, 64, [](int, int) { return std::array<uint8_t, 3>{0, 200, 0}; });
  // This path is named but never written, so every video case runs without its file.
  const std::string noVideo = (Dir / "missing.vid").string();
  struct Case {
    const char* Name;
    TDisKnd Kind;
    std::string Still, Video;
    std::string KeptStill, KeptVideo;
    int TexW, TexH, Offset;
    bool Green;  // the picture shows at the middle of the screen
  } cases[] = {
      {"blank with a picture", DisKndBlank, jpg, noVideo, "", "", 1320, 760, 0, true},
      {"picture", DisKndPicture, jpg, "", jpg, "", 1320, 760, 20, true},
      {"picture without its file", DisKndPicture, "", "", "", "", 1320, 760, 20, false},
      {"video without its file", DisKndVideo, "", noVideo, "", noVideo, 1320, 760, 0, false},
      {"video with a picture, without its file", DisKndVideo, jpg, noVideo, jpg, noVideo, 1320, 760, 0, true},
  };
  // Every kind gets a 1320 x 760 texture, which is the 1280 x 720 area plus 20 on each side, and
  // 660, 380 is its centre. A blank display keeps neither file name yet still shows the picture it
  // was given. No case starts a video manager.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PObj d = MakeDisplay(c.Kind, c.Still, c.Video);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Dis->StillFile, c.KeptStill);
    EXPECT_EQ(d->Dis->VideoFile, c.KeptVideo);
    EXPECT_EQ(d->Dis->VidMan, nullptr);
    EXPECT_EQ(d->Dis->_OffsetX, c.Offset);
    EXPECT_EQ(TextureSize(d->Dis->_Texture), (std::array<int, 2>{c.TexW, c.TexH}));
    const auto mid = TexturePixel(d->Dis->_Texture, 660, 380);
    EXPECT_EQ(Near(mid, 0, 200, 0), c.Green) << mid[0] << "," << mid[1] << "," << mid[2];
    EXPECT_EQ(d->Color.Id, 6) << "white";
    EXPECT_EQ(d->Rad, DisplaySize);
    // The display is deleted each round so the next case starts with no objects.
    work->DeleteObj(d);
  }
}

TEST_F(WorkDisplays, APictureThatCannotBeReadChangesNothing) {
  const std::string good = WriteJpeg("good.jpg", 32, 32, [](int, int) { return std::array<uint8_t, 3>{200, 0, 0}; });
  std::vector<uint8_t> cut;
  {
    std::ifstream in(good, std::ios::binary);
    cut.assign(std::istreambuf_iterator<char>(in), {});
    // Half of a valid JPEG file starts like a picture but ends early.
    cut.resize(cut.size() / 2);
  }
  const std::string bad[] = {WriteBytes("text.jpg", {'h', 'e', 'l', 'l', 'o'}), WriteBytes("cut.jpg", cut)};
  PObj d = work->CreateDisplay(false, {10, 20, 0}, 180, false, false, false, DisKndPicture, "Hall", "", "", good, 0, 0);
  ASSERT_NE(d, nullptr);
  // These are recorded to show that failed calls neither rebuild nor free the display's texture
  // and display list.
  const uint32_t tex = d->Dis->_Texture, list = d->ObjDL;
  // This drains earlier messages so each round sees exactly the two messages its calls produce.
  TakeRecordedOverlayMessages();
  for (const std::string& b : bad) {
    SCOPED_TRACE(b);
    // A create with an unreadable picture returns null. The update below, which names d by its Id,
    // also returns null and leaves d as it was.
    EXPECT_EQ(work->CreateDisplay(false, {0, 0, 0}, 0, false, false, false, DisKndPicture, "", "", "", b, 0, 0),
              nullptr);
    EXPECT_EQ(work->CreateDisplay(true, {99, 99, 0}, 0, false, false, false, DisKndPicture, "Other", "", "", b, 0,
                                  d->Id),
              nullptr);
    const auto msgs = TakeRecordedOverlayMessages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].Text, "Display not created: the picture \"" + b + "\" cannot be read");
    EXPECT_EQ(msgs[1].Text, "Display not changed: the picture \"" + b + "\" cannot be read");
    // A refused update is reported in full red.
    EXPECT_EQ(msgs[1].Color.R, 1.0f);
    EXPECT_EQ(work->ObjList->Count(), 1);
    EXPECT_EQ(d->Name, "Hall");
    EXPECT_EQ(d->Pos.X, 10);
    EXPECT_EQ(d->Dis->StillFile, good);
    EXPECT_EQ(d->Dis->_Texture, tex);
    EXPECT_EQ(d->ObjDL, list);
    EXPECT_TRUE(IsTexture(tex));
  }
}

TEST_F(WorkDisplays, RebuildingAndDeletingFreeTheTextureAndList) {
  PFloor floor = MakeFloor({0, 0, 0}, 1000, 1000);
  PObj d = work->CreateDisplay(false, {0, 0, -30}, 180, false, false, false, DisKndBlank, "A", "B", "", "",
                               floor->Id, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Pos.Z, 0) << "raised onto the ground";
  EXPECT_NE(d->Shadow, nullptr);
  ASSERT_NE(Selection, nullptr);
  PSolid s = Selection->FindObjByRefData(d);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->RefType, KndDisplay);
  const uint32_t tex = d->Dis->_Texture, list = d->ObjDL;
  d->IsSelected = true;
  // The display is selected and listed so the rebuild below can be seen to clear both.
  work->SelListAdd(d);

  // This updates d in place: the same object comes back with a new texture, and the old texture is
  // freed.
  PObj same = work->CreateDisplay(true, {5, 0, 0}, 90, true, false, false, DisKndPicture, "A2", "", "", "", 0, d->Id);
  ASSERT_EQ(same, d);
  EXPECT_FALSE(IsTexture(tex)) << "the old texture is deleted";
  // This passes when the old list number is gone or was reused for the new list.
  EXPECT_FALSE(glIsList(list) && list != d->ObjDL);
  EXPECT_TRUE(IsTexture(d->Dis->_Texture));
  EXPECT_FALSE(d->IsSelected);
  EXPECT_TRUE(work->SelList.empty());
  EXPECT_EQ(d->Dis->Angle, 90);
  EXPECT_TRUE(d->Dis->SelfIllum2);
  // There is still one object, because an update does not add a second display.
  EXPECT_EQ(work->ObjList->Count(), 1);
  // An update names a display: another kind's identifier, or none, changes nothing.
  PObj node = AddObject(KndNode, {300, 0, 0}, 10, 4000, 0);
  EXPECT_EQ(work->CreateDisplay(true, {0, 0, 0}, 0, false, false, false, DisKndBlank, "", "", "", "", 0, node->Id),
            nullptr);
  EXPECT_EQ(work->CreateDisplay(true, {0, 0, 0}, 0, false, false, false, DisKndBlank, "", "", "", "", 0, 4001),
            nullptr);

  const uint32_t tex2 = d->Dis->_Texture, list2 = d->ObjDL;
  // DeleteObj reports one deleted object and frees the texture and list the display held at that
  // moment.
  EXPECT_EQ(work->DeleteObj(d), 1);
  EXPECT_FALSE(IsTexture(tex2));
  EXPECT_FALSE(glIsList(list2));
}

TEST_F(WorkDisplays, AClickOnAFloorCreatesADisplayFromThePanelValues) {
  PFloor floor = MakeFloor({0, 0, 0}, 1000, 1000);
  // The panel values reach the click through the CreateParams callback, which returns p by
  // reference capture.
  TCreateParams p;
  p.DisKind = DisKndBlank;
  p.DisName = "Lobby";
  p.DisDesc = "Entrance";
  p.DisAngle = 45;
  p.DisSelfIllum = true;
  work->Shell.CreateParams = [&] { return p; };
  work->Act = ActCreateDisplay;
  // The flag is cleared so the check below shows that the click itself marked the project
  // modified.
  ProjectModified.store(false);
  work->ClickedObject(floor, KndFloor, {100, 200, 0}, 0, mbLeft);
  ASSERT_EQ(work->ObjList->Count(), 1);
  work->ObjList->First();
  // The only object is the new display.
  auto* d = static_cast<PObj>(work->ObjList->Current());
  EXPECT_EQ(d->Kind, KndDisplay);
  EXPECT_EQ(d->Pos.X, 100);
  EXPECT_EQ(d->Pos.Y, 200);
  EXPECT_EQ(d->Name, "Lobby");
  EXPECT_EQ(d->Description, "Entrance");
  EXPECT_EQ(d->FloorId, floor->Id);
  EXPECT_EQ(d->Dis->Angle, 45);
  EXPECT_TRUE(ProjectModified.load());
  // Without a video a click on the display does nothing, and its pole ball is dark grey.
  work->ClickedObject(d, KndDisplay, d->Pos, 0, mbLeft);
  const TGlColor ball = work->DisplayBallColor(*d);
  EXPECT_FLOAT_EQ(ball.R, 0.2f);
  EXPECT_FLOAT_EQ(ball.G, 0.2f);
}

namespace {
using DisplayPicking = WorkPickFixture;
}  // namespace

TEST_F(DisplayPicking, ADisplayIsPickedAtTheBallOnItsPole) {
  perspective = true;  // in front of the origin, looking at the height of the ball
  PObj d = work->CreateDisplay(false, {0, 0, 0}, 180, false, false, false, DisKndBlank, "", "", "", "", 0, 0);
  ASSERT_NE(d, nullptr);
  work->UnHideAll();
  // A right click at the middle of the view must schedule the context menu for d.
  Click(kW / 2, kH / 2, mbRight);
  EXPECT_TRUE(work->MenuInfo.Scheduled);
  EXPECT_EQ(work->MenuInfo.RefKind, KndDisplay);
  EXPECT_EQ(work->MenuInfo.RefData, d);
}
