// Lamps: creation and in-place update with their slot, colours and lists; values from outside
// limited; the seven slots shared by more lamps (the farthest from the camera gives way); clicks,
// moves and deletion; shadows that follow whether any lamp is on; the light a lamp gives; a low lamp
// as it is seen.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/gl/lights.h"
#include "engine/view/camera.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

class LightTest : public WorkPickFixture {
 protected:
  cCamera cam{""};

  void SetUp() override {
    LightsReset();
    cam.Src = {0, 0, 0};
    Camera = &cam;
    WorkPickFixture::SetUp();
  }
  void TearDown() override {
    WorkPickFixture::TearDown();
    Camera = nullptr;
    LightsReset();
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> r;
    for (const auto& m : TakeRecordedOverlayMessages()) r.push_back(m.Text);
    return r;
  }
  PObj Lamp(const TVertex& at, bool on = true, double height = 250, float intensity = 0.6f) {
    PObj o = work->CreateLight(false, on, 6, at, height, intensity, 0, 0);
    EXPECT_NE(o, nullptr);
    return o;
  }
  int Slot(PObj o) const { return o && o->Lig ? o->Lig->Index : -1; }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) work->Update();
  }
};

TEST_F(LightTest, CreateFillsTheLampItsSlotAndTheOpenGLRecord) {
  PFloor f = BigFloor();
  PObj lamp = work->CreateLight(false, true, 6, {100, 50, -30}, 250, 0.5f, 0, 0);
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(work->FindObjectById(lamp->Id), lamp);
  EXPECT_EQ(lamp->Kind, KndLight);
  EXPECT_EQ(lamp->Pos.Z, 0) << "a foot below the ground stands on it";
  EXPECT_EQ(lamp->Rad, LightSize);
  EXPECT_EQ(lamp->Color.Id, 6);
  EXPECT_EQ(lamp->FloorId, f->Id) << "the floor below is found when none is named";
  EXPECT_FALSE(lamp->Mai);
  ASSERT_TRUE(lamp->Lig);
  const TLig& g = *lamp->Lig;
  EXPECT_TRUE(g.Active);
  EXPECT_EQ(g.Index, 1);
  EXPECT_FLOAT_EQ(g.Intensity, 0.5f);
  EXPECT_EQ(g.Height, 250);
  EXPECT_TRUE(glIsList(lamp->ObjDL));
  EXPECT_TRUE(glIsList(g.LampPost));
  ASSERT_TRUE(lamp->Shadow);
  EXPECT_TRUE(lamp->Shadow->Active);

  // White at half intensity: 0.67 x 0.5 for ambient and diffuse, 1 x 0.5 for specular.
  const TLightSlot& s = work->LightList[1];
  EXPECT_TRUE(s.Used);
  EXPECT_TRUE(s.Active);
  EXPECT_EQ(s.Owner, lamp);
  EXPECT_EQ(s.Position.X, 100);
  EXPECT_EQ(s.Position.Y, 50);
  EXPECT_EQ(s.Position.Z, 250);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(s.Ambient[k], 0.335, 1e-6);
    EXPECT_NEAR(s.Diffuse[k], 0.335, 1e-6);
    EXPECT_NEAR(s.Specular[k], 0.5, 1e-6);
    EXPECT_NEAR(LightDiffuse[1][k], 0.335, 1e-6);
  }
  EXPECT_TRUE(LightEnabled[1]);
  EXPECT_EQ(LightPosition[1][2], 250.0f);
  EXPECT_EQ(LightPosition[1][3], 1.0f);
  EXPECT_TRUE(work->AnyLightOn());

  // Its pick sphere surrounds the bulb.
  PSolid solid = layer.FindObjByRefData(lamp);
  ASSERT_NE(solid, nullptr);
  ASSERT_NE(solid->Detection.Sphere(), nullptr);
  EXPECT_EQ(solid->Detection.Sphere()->Sphere.Position.Z, 250);
  EXPECT_EQ(solid->Detection.Sphere()->Sphere.Radius, LightSize);

  // Switched off it keeps its slot, dark; its shadow goes.
  work->TurnLight(lamp, false);
  EXPECT_EQ(g.Index, 1);
  EXPECT_FALSE(s.Active);
  EXPECT_FALSE(LightEnabled[1]);
  EXPECT_FALSE(lamp->Shadow->Active);
  EXPECT_FALSE(work->AnyLightOn());

  // Rebuilt in place: same record and slot, new lists (the old ones freed), new colours.
  const uint32_t oldBulb = lamp->ObjDL, oldPost = g.LampPost;
  EXPECT_EQ(work->CreateLight(true, true, 2, {-40, 0, 0}, 100, 1.0f, 0, lamp->Id), lamp);
  EXPECT_EQ(work->ObjList->Count(), 1);
  EXPECT_EQ(g.Index, 1);
  EXPECT_EQ(lamp->Color.Id, 2);
  EXPECT_FALSE(glIsList(oldBulb) && oldBulb != lamp->ObjDL && oldBulb != g.LampPost);
  EXPECT_FALSE(glIsList(oldPost) && oldPost != lamp->ObjDL && oldPost != g.LampPost);
  EXPECT_EQ(s.Position.X, -40);
  EXPECT_EQ(s.Position.Z, 100);
  EXPECT_TRUE(s.Active);
  EXPECT_EQ(solid->Detection.Sphere()->Sphere.Position.Z, 100);

  // Updates of an identifier no lamp has change nothing.
  PObj dev = Device({300, 0, 0});
  EXPECT_EQ(work->CreateLight(true, true, 0, {0, 0, 0}, 100, 1.0f, 0, 999), nullptr);
  EXPECT_EQ(work->CreateLight(true, true, 0, {0, 0, 0}, 100, 1.0f, 0, dev->Id), nullptr);
  EXPECT_EQ(dev->Kind, KndDevice);
  EXPECT_EQ(work->ObjList->Count(), 2);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LightTest, HeightsFromOutsideAreLimitedAndValuesThatAreNoNumberRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double height;
    float intensity;
    bool made;
    double wantHeight;
    float wantIntensity;
    const char* message;  // nullptr: none
  } const cases[] = {
      {250, 0.6f, true, 250, 0.6f, nullptr},
      {0, 0.2f, true, 0, 0.2f, nullptr},
      {-10, 0.6f, true, 0, 0.6f, "Light height limited to 0..20000"},
      {1e9, 0.6f, true, MaxLightHeight, 0.6f, "Light height limited to 0..20000"},
      {250, 0.1f, true, 250, 0.1f, nullptr},  // any level: OpenGL limits the colours
      {250, 1.5f, true, 250, 1.5f, nullptr},
      {nan, 0.6f, false, 0, 0, "Light not created: its height is not a number"},
      {inf, 0.6f, false, 0, 0, "Light not created: its height is not a number"},
      {250, static_cast<float>(nan), false, 0, 0, "Light not created: its intensity is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " intensity " << c.intensity);
    const int before = work->ObjList->Count();
    PObj o = work->CreateLight(false, false, 6, {0, 0, 0}, c.height, c.intensity, 0, 0);
    EXPECT_EQ(o != nullptr, c.made);
    EXPECT_EQ(work->ObjList->Count(), before + (c.made ? 1 : 0));
    if (o) {
      EXPECT_EQ(o->Lig->Height, c.wantHeight);
      EXPECT_FLOAT_EQ(o->Lig->Intensity, c.wantIntensity);
    }
    const std::vector<std::string> msgs = Messages();
    if (c.message) EXPECT_EQ(msgs, std::vector<std::string>{c.message});
    else EXPECT_TRUE(msgs.empty());
  }
  // An update refused for its height leaves the lamp as it was.
  PObj o = Lamp({0, 0, 0});
  EXPECT_EQ(work->CreateLight(true, false, 1, {0, 0, 0}, nan, 0.6f, 0, o->Id), nullptr);
  EXPECT_EQ(o->Lig->Height, 250);
  EXPECT_TRUE(o->Lig->Active);
}

TEST_F(LightTest, AnEighthLampTakesTheSlotOfTheLampFarthestFromTheCamera) {
  MakeFloor({0, 0, 0}, 2000, 2000);
  // The eye stands at x = 800, so of lamps at x = 100 .. 700 the one at 100 is the farthest.
  cam.Src = {800, 0, 100};
  std::vector<PObj> lamps;
  for (int i = 1; i <= 7; ++i) lamps.push_back(Lamp({100.0 * i, 0, 0}));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Slot(lamps[i]), i + 1);

  PObj eighth = Lamp({750, 0, 0});
  PObj farthest = lamps[0];
  EXPECT_EQ(Slot(eighth), 1);
  EXPECT_EQ(work->LightList[1].Owner, eighth);
  EXPECT_TRUE(work->LightList[1].Active);
  EXPECT_EQ(Slot(farthest), 0);
  EXPECT_FALSE(farthest->Lig->Active) << "what a project file saves for it";
  EXPECT_FALSE(farthest->Shadow->Active) << "a dark lamp casts no shadow";

  // Switching the dark lamp on again: the farthest other lamp (x = 200) gives way.
  work->TurnLight(farthest, true);
  EXPECT_EQ(Slot(farthest), 2);
  EXPECT_TRUE(farthest->Lig->Active);
  EXPECT_EQ(Slot(lamps[1]), 0);
  EXPECT_FALSE(lamps[1]->Lig->Active);

  // A lamp created switched off still asks for a slot. The slots hold 1 the eighth (x = 750),
  // 2 the lamp at 100, 3..7 the lamps at 300..700; seen from x = 500 the one at 100 is farthest.
  cam.Src = {500, 0, 0};
  PObj dark = Lamp({500, 10, 0}, false);
  EXPECT_EQ(Slot(dark), 2);
  EXPECT_FALSE(work->LightList[2].Active);
  EXPECT_FALSE(LightEnabled[2]);
  EXPECT_EQ(Slot(farthest), 0);
  // A freed slot is taken without evicting anyone.
  work->DeleteObj(eighth);
  PObj fill = Lamp({500, -10, 0});
  EXPECT_EQ(Slot(fill), 1);
  // Now the lamps in slots 3 (x = 300) and 7 (x = 700) are equally far, the farthest: the lower
  // slot gives way.
  PObj tie = Lamp({500, 20, 0});
  EXPECT_EQ(Slot(tie), 3);
  EXPECT_EQ(Slot(lamps[2]), 0);
  EXPECT_EQ(Slot(lamps[6]), 7);
  EXPECT_TRUE(lamps[6]->Lig->Active);
}

TEST_F(LightTest, ClicksCreateAndSwitchLampsAndMovesCarryTheirLight) {
  PFloor f = BigFloor();
  work->Shell.CreateParams = [] {
    TCreateParams p;
    p.LightColorId = 2;
    p.LightActive = false;
    p.LightIntensity = 0.8f;
    p.LightHeight = 120;
    return p;
  };
  work->Act = ActCreateLight;
  work->HideExceptFloors();
  ClickAt(100, -50);
  ASSERT_EQ(work->ObjList->Count(), 1);
  work->ObjList->First();
  auto* lamp = static_cast<PObj>(work->ObjList->Current());
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_EQ(lamp->Kind, KndLight);
  EXPECT_NEAR(lamp->Pos.X, 100, kUnitsPerPixel);
  EXPECT_NEAR(lamp->Pos.Y, -50, kUnitsPerPixel);
  EXPECT_EQ(lamp->FloorId, f->Id);
  EXPECT_EQ(lamp->Color.Id, 2);
  EXPECT_FALSE(lamp->Lig->Active);
  EXPECT_FLOAT_EQ(lamp->Lig->Intensity, 0.8f);
  EXPECT_EQ(lamp->Lig->Height, 120);

  // Out of the create mode the lamp is pickable; a click switches it, a second one back.
  work->Act = ActNone;
  work->UnHideAll();
  ProjectModified.store(false);
  ClickAt(lamp->Pos.X, lamp->Pos.Y);
  EXPECT_TRUE(lamp->Lig->Active);
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_TRUE(work->LightList[lamp->Lig->Index].Active);
  ClickAt(lamp->Pos.X, lamp->Pos.Y);
  EXPECT_FALSE(lamp->Lig->Active);

  // A floor move carries the lamp, and its light with it.
  const TVertex at = lamp->Pos;
  work->BroadcastFloorPos(f, {50, 0, 30});
  const TLightSlot& s = work->LightList[lamp->Lig->Index];
  EXPECT_NEAR(s.Position.X, at.X + 50, 1e-9);
  EXPECT_NEAR(s.Position.Z, 30 + 120, 1e-9);
  EXPECT_NEAR(LightPosition[lamp->Lig->Index][0], at.X + 50, 1e-3);

  // Deleting the lamp frees its slot, switches its OpenGL light off and frees its lists.
  work->TurnLight(lamp, true);
  const int slot = lamp->Lig->Index;
  const uint32_t bulb = lamp->ObjDL, post = lamp->Lig->LampPost;
  EXPECT_EQ(work->DeleteObj(lamp), 1);
  EXPECT_FALSE(work->LightList[slot].Used);
  EXPECT_EQ(work->LightList[slot].Owner, nullptr);
  EXPECT_FALSE(LightEnabled[slot]);
  EXPECT_FALSE(work->AnyLightOn());
  EXPECT_FALSE(glIsList(bulb));
  EXPECT_FALSE(glIsList(post));
}

TEST_F(LightTest, DeleteLightFreesOnlyItsOwnSlot) {
  PObj a = Lamp({0, 0, 0});
  PObj b = Lamp({100, 0, 0});
  work->DeleteLight(a);
  EXPECT_EQ(Slot(a), 0);
  EXPECT_FALSE(work->LightList[1].Used);
  EXPECT_FALSE(LightEnabled[1]);
  // A second call for a lamp without a slot touches no other lamp's slot.
  a->Lig->Index = 2;
  work->DeleteLight(a);
  EXPECT_EQ(work->LightList[2].Owner, b);
  EXPECT_TRUE(work->LightList[2].Active);
  a->Lig->Index = 0;
}

TEST_F(LightTest, ShadowsVanishWithinTenTicksOfTheLastLampGoingOff) {
  MakeFloor({0, 0, 0}, 1800, 1800, 14, 6);
  PObj dev = AddObject(KndDevice, {200, 0, 0}, 50, 77, 0);
  ASSERT_TRUE(dev->Shadow);
  PObj lamp = Lamp({-250, 0, 0});
  // The scene's lamps are not applied to OpenGL here: only the shadow changes between pictures.
  auto shadowLuma = [&] {
    Clear();
    TopView(0, 0, kSpan);
    work->Draw();
    return gl.MeanAround(PixelX(200), kH - 1 - PixelY(0), 2).Luma();
  };
  Ticks(10);
  EXPECT_FALSE(work->NoShadow.load());
  const double lit = shadowLuma();

  work->TurnLight(lamp, false);
  Ticks(10);
  EXPECT_TRUE(work->NoShadow.load());
  const double dark = shadowLuma();
  SavePicture("shadow_gone");
  EXPECT_GT(dark, lit + 50) << "the device's shadow is gone";

  work->TurnLight(lamp, true);
  Ticks(10);
  EXPECT_FALSE(work->NoShadow.load());
  EXPECT_NEAR(shadowLuma(), lit, 3);
}

// Seen from the side, a lamp lower than 25 shows its shade and bulb but no post (its post has no
// stacks), where a taller one shows its post below the shade.
TEST_F(LightTest, ALampUnder25HighShowsItsShadeAndBulbButNoPost) {
  Lamp({-30, 0, 0}, false, 24);
  Lamp({30, 0, 0}, false, 50);
  // Looking along +Y from in front, X -60..60 and Z -10..110 across the view, lit from the viewer.
  Clear(0, 0, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-60, 60, -10, 110, 1, 5000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, -2000, 0, 0, 0, 0, 0, 0, 1);
  const float fromViewer[4] = {0, -1, 0.3f, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, fromViewer);
  work->Draw();
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  SavePicture("low_lamp");
  // Whether the lamp covers the scene point (x, z) or the blue background shows there.
  auto lamp = [&](double x, double z) {
    const auto p = gl.At(static_cast<int>(std::lround((x + 60) / 120 * kW)),
                         static_cast<int>(std::lround((z + 10) / 120 * kH)));
    return !(p.B > 200 && p.R < 60 && p.G < 60);
  };
  struct Case {
    const char* what;
    double x, z;
    bool covered;
  } const cases[] = {
      {"low lamp: no post between the ground and the shade", -30, 2, false},
      {"low lamp: the shade, wider than the bulb, at 4 to 8", -30 + 10.5, 6, true},
      {"low lamp: the bulb around 24", -30, 24, true},
      {"low lamp: nothing above the bulb", -30, 50, false},
      {"tall lamp: its post below the shade", 30, 15, true},
      {"tall lamp: the shade at 30 to 34", 30 + 10.5, 32, true},
      {"tall lamp: the bulb around 50", 30, 50, true},
  };
  for (const Case& c : cases) EXPECT_EQ(lamp(c.x, c.z), c.covered) << c.what;
}

TEST_F(LightTest, ALampLightsTheFloorWhenTheCameraLightIsOff) {
  MakeFloor({0, 0, 0}, 1800, 1800, 14, 6);
  for (int i = 1; i < LightCount; ++i) {
    glLightf(GL_LIGHT0 + i, GL_CONSTANT_ATTENUATION, 0.005f);
    glLightf(GL_LIGHT0 + i, GL_LINEAR_ATTENUATION, 0.004f);
    glLightf(GL_LIGHT0 + i, GL_QUADRATIC_ATTENUATION, 1.0e-7f);
  }
  LightSetFlag(0, false);  // the camera light
  PObj lamp = Lamp({0, 0, 0}, true, 250, 0.6f);
  auto floorLuma = [&] {
    Clear();
    TopView(0, 0, kSpan);
    LightsApply();
    work->Draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return gl.MeanAround(PixelX(200), kH - 1 - PixelY(150), 3).Luma();
  };
  const double on = floorLuma();
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  SavePicture("lamp_on");
  work->TurnLight(lamp, false);
  const double off = floorLuma();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  SavePicture("lamp_off");
  EXPECT_GT(on, off + 60) << "on " << on << " off " << off;
}

}  // namespace

namespace {

// The project reader builds scenes in tests that have no OpenGL context: a lamp is still made,
// only without display lists.
TEST(LightWithoutGl, ALampIsMadeWithoutAContext) {
  LightsReset();
  cWork w;
  w.InitProject();
  PObj lamp = w.CreateLight(false, true, 6, {0, 0, 0}, 250, 0.6f, 0, 0);
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->Lig->Index, 1);
  EXPECT_TRUE(w.AnyLightOn());
  EXPECT_NE(w.CreateLink(false, lamp->Id, 9, 0, 0, 0), nullptr);
  w.DeleteObj(lamp);
  EXPECT_TRUE(w.LinkList->IsEmpty());
  LightsReset();
}

}  // namespace
