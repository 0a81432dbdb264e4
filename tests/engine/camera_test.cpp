#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gl/gl.h"
#include "engine/view/camera.h"
#include "platform/keys.h"
#include "tests/support/gl_context.h"

namespace {

constexpr double Eps = 1e-9;

// The camera as the shell sets it up: floor 25, ceiling 8000, no joystick device.
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : cam("") {
    cam.Init(UserDef(), FixedDef());
    cam.Floor = 25.0;
    cam.UseFloor = true;
    cam.Ceiling = 8000.0;
    cam.UseCeiling = true;
  }
  static TCamDef UserDef() { return {{0, -1500, 500}, -15.0, 0.0, 300.0}; }
  static TCamDef FixedDef() { return {{1500, 1500, 500}, -11.0, 225.0, 300.0}; }

  // Puts the user camera level at `src` looking along `angH`.
  void Place(TVertex src, double angH) {
    cam.Src = src;
    cam.AngH = angH;
    cam.AngV = 0.0;
    cam.CalcUserDest();
  }

  cCamera cam;
};

void ExpectVertex(const TVertex& v, double x, double y, double z, double eps = Eps) {
  EXPECT_NEAR(v.X, x, eps);
  EXPECT_NEAR(v.Y, y, eps);
  EXPECT_NEAR(v.Z, z, eps);
}

}  // namespace

TEST_F(CameraTest, HeadingAndPitchGiveTheViewDirection) {
  struct Case { double angH, angV; TVertex dst; };
  const double c30 = 300 * std::cos(30 * 0.0174532925199433), s30 = 150.0;
  const Case cases[] = {
      {0, 0, {0, 300, 0}},   {90, 0, {300, 0, 0}},     {180, 0, {0, -300, 0}},
      {270, 0, {-300, 0, 0}}, {0, 30, {0, c30, s30}},  {90, -30, {c30, 0, -s30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "AngH " << c.angH << " AngV " << c.angV);
    cam.Src = {0, 0, 0};
    cam.AngH = c.angH;
    cam.AngV = c.angV;
    cam.Dist = 300.0;
    cam.CalcUserDest();
    ExpectVertex(cam.Dst, c.dst.X, c.dst.Y, c.dst.Z);
    ExpectVertex(cam.Mdl, c.dst.X / 2, c.dst.Y / 2, c.dst.Z / 2);
    EXPECT_NEAR(std::sqrt(cam.Dir.X * cam.Dir.X + cam.Dir.Y * cam.Dir.Y + cam.Dir.Z * cam.Dir.Z), 1.0, Eps);
  }
}

TEST_F(CameraTest, InitPlacesBothCamerasAndResetPosReturnsThere) {
  ExpectVertex(cam.Src, 0, -1500, 500);
  EXPECT_DOUBLE_EQ(cam.AngV, -15.0);
  EXPECT_DOUBLE_EQ(cam.Dist, 300.0);
  // The fixed camera at (1500, 1500) with heading 225 looks towards the origin.
  const TVertex d{cam.FixedDst.X - 1500, cam.FixedDst.Y - 1500, cam.FixedDst.Z - 500};
  EXPECT_NEAR(d.X, d.Y, 1e-9);
  EXPECT_LT(d.X, 0);
  EXPECT_NEAR(d.Z, 300 * std::sin(-11 * 0.0174532925199433), 1e-9);

  cam.FixedCam = true;
  cam.Ctrl.KeyUp = true;
  for (int i = 0; i < 30; ++i) cam.Update();
  cam.MouseDown(5, 5, ssLeft);
  cam.MouseMove(50, 80, ssLeft);
  cam.MouseWheel(15);
  cam.ResetPos();
  ExpectVertex(cam.Src, 0, -1500, 500);
  EXPECT_DOUBLE_EQ(cam.AngH, 0.0);
  EXPECT_DOUBLE_EQ(cam.AngV, -15.0);
  EXPECT_EQ(cam.VelFw, 0);
  EXPECT_EQ(cam.VelVt, 0);
  EXPECT_FALSE(cam.Ctrl.KeyUp);
  EXPECT_FALSE(cam.Ctrl.TrackMouse);
  EXPECT_TRUE(cam.FixedCam);  // the view choice is not part of the motion state
}

TEST_F(CameraTest, HoldingUpAcceleratesToFullSpeedThenAdvancesTenPerFrame) {
  Place({0, 0, 100}, 90);
  cam.KeyDown(VK_UP, 0);
  for (int frame = 1; frame <= 20; ++frame) {
    cam.Update();
    EXPECT_EQ(cam.VelFw, 5 * frame);
  }
  cam.Update();
  EXPECT_EQ(cam.VelFw, 100);
  const double x = cam.Src.X;
  cam.Update();
  EXPECT_NEAR(cam.Src.X - x, 10.0, Eps);
  EXPECT_NEAR(cam.Src.Y, 0.0, Eps);
  EXPECT_NEAR(cam.Src.Z, 100.0, Eps);  // height does not follow the pitch
  ExpectVertex(cam.Dst, cam.Src.X + 300, 0, 100);

  // Released: the speed decays by 5 per frame.
  cam.KeyUp(VK_UP, 0);
  cam.Update();
  EXPECT_EQ(cam.VelFw, 95);
}

TEST_F(CameraTest, DiagonalMotionKeepsTheGroundSpeed) {
  Place({0, 0, 100}, 0);
  cam.VelFw = 100;
  cam.VelLt = 100;
  cam.Ctrl.KeyUp = cam.Ctrl.KeyRg = true;
  cam.Update();
  EXPECT_NEAR(cam.Src.X, 7.07, 1e-9);  // to the right of heading 0 is +X
  EXPECT_NEAR(cam.Src.Y, 7.07, 1e-9);
}

TEST_F(CameraTest, UpAndDownTogetherHoldTheSpeed) {
  Place({0, 0, 100}, 0);
  cam.VelFw = 40;
  cam.Ctrl.KeyUp = cam.Ctrl.KeyDw = true;
  for (int i = 0; i < 5; ++i) cam.Update();
  EXPECT_EQ(cam.VelFw, 40);
}

TEST_F(CameraTest, CtrlUpClimbsWithANetGainOfTwoPerFrame) {
  Place({0, 0, 100}, 0);
  cam.KeyDown(VK_CONTROL, ssCtrl);
  cam.KeyDown(VK_UP, ssCtrl);
  cam.Update();
  EXPECT_EQ(cam.VelVt, 2);
  EXPECT_EQ(cam.VelFw, 0);
  cam.Update();
  EXPECT_EQ(cam.VelVt, 4);
  EXPECT_NEAR(cam.Src.Z, 100 + 7 / 20.0 + 9 / 20.0, Eps);
}

TEST_F(CameraTest, ReleasingAnArrowWhileCtrlIsHeldKeepsTheVerticalMode) {
  cam.KeyDown(VK_CONTROL, ssCtrl);
  cam.KeyDown(VK_UP, ssCtrl);
  cam.KeyDown(VK_LEFT, ssCtrl);
  cam.KeyUp(VK_LEFT, ssCtrl);
  EXPECT_TRUE(cam.Ctrl.KeyCtrl);
  EXPECT_TRUE(cam.Ctrl.KeyUp);
  EXPECT_FALSE(cam.Ctrl.KeyLf);
  cam.KeyUp(VK_CONTROL, 0);  // the shell removes the Ctrl bit before it calls KeyUp
  EXPECT_FALSE(cam.Ctrl.KeyCtrl);
  cam.KeyDown('A', 0);  // other keys change nothing
  EXPECT_FALSE(cam.Ctrl.KeyCtrl);
  EXPECT_TRUE(cam.Ctrl.KeyUp);
}

TEST_F(CameraTest, OneWheelNotchRaisesTheEyeOverThreeFrames) {
  Place({0, 0, 100}, 0);
  cam.MouseWheel(120 / 8);
  EXPECT_EQ(cam.VelVt, 13);
  const double expected[] = {0.65, 0.4, 0.15, 0.0};
  double z = cam.Src.Z;
  for (double step : expected) {
    cam.Update();
    EXPECT_NEAR(cam.Src.Z - z, step, Eps);
    z = cam.Src.Z;
  }
  EXPECT_NEAR(cam.Src.Z, 101.2, Eps);

  cam.MouseWheel(-1);
  EXPECT_EQ(cam.VelVt, -13);
  cam.MouseWheel(0);
  EXPECT_EQ(cam.VelVt, -13);
}

TEST_F(CameraTest, EyeStaysBetweenFloorAndCeiling) {
  Place({0, 0, 100}, 0);
  cam.KeyDown(VK_CONTROL, ssCtrl);
  cam.KeyDown(VK_DOWN, ssCtrl);
  bool reached = false;
  for (int i = 0; i < 200; ++i) {
    cam.Update();
    ASSERT_GE(cam.Src.Z, 25.0);
    if (cam.Src.Z == 25.0 && !reached) {
      reached = true;
      EXPECT_EQ(cam.VelVt, 0);  // the limit stops the vertical speed
    }
  }
  EXPECT_TRUE(reached);
  EXPECT_DOUBLE_EQ(cam.Src.Z, 25.0);

  cam.KeyUp(VK_DOWN, ssCtrl);
  cam.KeyDown(VK_UP, ssCtrl);
  cam.Src.Z = 7990.0;
  for (int i = 0; i < 200; ++i) {
    cam.Update();
    ASSERT_LE(cam.Src.Z, 8000.0);
  }
  EXPECT_DOUBLE_EQ(cam.Src.Z, 8000.0);

  // The route player may leave the eye outside; a wheel step brings it back and stops it.
  cam.ResetPos();
  cam.Src.Z = 9000.0;
  cam.MouseWheel(15);
  EXPECT_DOUBLE_EQ(cam.Src.Z, 8000.0);
  EXPECT_EQ(cam.VelVt, 0);
  cam.Src.Z = 3.0;
  cam.MouseWheel(-15);
  EXPECT_DOUBLE_EQ(cam.Src.Z, 25.0);
  EXPECT_EQ(cam.VelVt, 0);
}

TEST_F(CameraTest, LeftDragTurnsAndHoldsThePitchAtItsLimit) {
  Place({0, 0, 100}, 0);
  cam.AngV = -15.0;
  cam.MouseDown(100, 100, ssLeft);
  cam.MouseMove(150, 100, ssLeft);
  EXPECT_NEAR(cam.AngH, 5.0, Eps);
  cam.MouseMove(90, 100, ssLeft);
  EXPECT_NEAR(cam.AngH, 359.0, Eps);  // wrapped

  cam.MouseMove(90, 839, ssLeft);  // down turns the view down
  EXPECT_NEAR(cam.AngV, -88.9, 1e-9);
  EXPECT_EQ(cam.Ctrl.MouY, 839);
  cam.MouseMove(90, 845, ssLeft);
  EXPECT_DOUBLE_EQ(cam.AngV, -89.0);
  EXPECT_EQ(cam.Ctrl.MouY, 839);  // the reference row stays where the limit was reached
  cam.MouseMove(90, 1000, ssLeft);
  cam.MouseMove(90, 839, ssLeft);
  EXPECT_DOUBLE_EQ(cam.AngV, -89.0);
  cam.MouseMove(90, 835, ssLeft);
  EXPECT_NEAR(cam.AngV, -88.6, 1e-9);

  cam.MouseMove(90, -2000, ssLeft);
  EXPECT_DOUBLE_EQ(cam.AngV, 89.0);
  // Dst follows the new angles at the next frame.
  cam.Update();
  EXPECT_GT(cam.Dst.Z, cam.Src.Z + 299);
}

TEST_F(CameraTest, DragNeedsAPressAndItsButton) {
  Place({0, 0, 100}, 0);
  cam.MouseMove(200, 200, ssLeft | ssRight);  // no press yet
  EXPECT_DOUBLE_EQ(cam.AngH, 0.0);
  EXPECT_EQ(cam.VelVt, 0);

  cam.MouseDown(10, 100, ssRight);
  cam.MouseMove(60, 80, ssRight);  // the right button does not turn
  EXPECT_DOUBLE_EQ(cam.AngH, 0.0);
  EXPECT_DOUBLE_EQ(cam.AngV, 0.0);
  EXPECT_EQ(cam.VelVt, 20);  // dragging upwards raises
  cam.MouseMove(60, 90, ssRight);
  EXPECT_EQ(cam.VelVt, 10);
  cam.MouseUp(60, 90, 0);
  cam.MouseMove(0, 0, ssLeft);
  EXPECT_DOUBLE_EQ(cam.AngH, 0.0);
}

TEST_F(CameraTest, ReleaseAtThePixelOfThePressIsAClick) {
  cam.MouseDown(10, 20, ssLeft);
  cam.MouseMove(40, 50, ssLeft);
  cam.MouseUp(10, 20, 0);
  EXPECT_TRUE(cam.Ctrl.ClickMouse);
  EXPECT_FALSE(cam.Ctrl.TrackMouse);
  cam.MouseDown(10, 20, ssLeft);
  cam.MouseUp(11, 20, 0);
  EXPECT_FALSE(cam.Ctrl.ClickMouse);
}

// ---- Joystick.

TEST(JoystickAxis, ScalesWithDeadZonesAndIgnoresAnEmptyRange) {
  struct Case { TJoyAxisKind kind; int64_t pos, min, max; std::optional<double> want; };
  using K = TJoyAxisKind;
  const Case cases[] = {
      {K::Centred, 5, 5, 5, std::nullopt},  // min == max: ignored, never divided by
      {K::Throttle, 0, 0, 0, std::nullopt},
      {K::Centred, 9, 10, 3, std::nullopt},  // an inverted range is no range either
      {K::Centred, 50, 0, 100, 0.0},
      {K::Centred, 54, 0, 100, 0.0},         // inside the dead zone
      {K::Centred, 46, 0, 100, 0.0},
      {K::Centred, 100, 0, 100, 0.5},
      {K::Centred, 0, 0, 100, -0.5},
      {K::Centred, 70, 0, 100, 0.16666667},  // (0.2 - 0.05) * 1.111..., rounded to 8 decimals
      {K::Centred, -32767, -32767, 32767, -0.5},
      {K::Centred, 200, 0, 100, 0.5},        // beyond the range counts as its end
      {K::Centred, -40000, -32767, 32767, -0.5},
      {K::Throttle, 0, 0, 100, 1.0},         // 1 at the axis minimum
      {K::Throttle, 100, 0, 100, 0.0},
      {K::Throttle, 97, 0, 100, 0.0},        // dead zone at rest
      {K::Throttle, 50, 0, 100, 0.47368421},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pos " << c.pos << " range " << c.min << ".." << c.max);
    const auto got = JoyAxisValue(c.kind, c.pos, c.min, c.max);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) EXPECT_NEAR(*got, *c.want, 1e-12);
  }
}

TEST(JoystickAxis, HatDirections) {
  EXPECT_EQ(JoyHatToPov(0, 0), JOY_POVCENTERED);
  EXPECT_EQ(JoyHatToPov(0, -32767), 0u);
  EXPECT_EQ(JoyHatToPov(32767, -32767), 4500u);
  EXPECT_EQ(JoyHatToPov(32767, 0), 9000u);
  EXPECT_EQ(JoyHatToPov(1, 1), 13500u);
  EXPECT_EQ(JoyHatToPov(0, 1), 18000u);
  EXPECT_EQ(JoyHatToPov(-1, 1), 22500u);
  EXPECT_EQ(JoyHatToPov(-1, 0), 27000u);
  EXPECT_EQ(JoyHatToPov(-1, -1), 31500u);
}

TEST_F(CameraTest, NoJoystickDeviceMeansNoJoystick) {
  cCamera missing("/nonexistent/js0");
  EXPECT_TRUE(missing.Joy.Error);
  EXPECT_FALSE(missing.Joy.Initialized);
  missing.Joy.Enabled = true;
  missing.JoyDoMove();  // never read
  EXPECT_TRUE(cam.Joy.Error);
}

class CameraJoyTest : public CameraTest {
 protected:
  CameraJoyTest() {
    cam.Joy.Caps.wCaps = JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_POV4DIR;
    cam.Joy.Caps.X = cam.Joy.Caps.Y = cam.Joy.Caps.R = cam.Joy.Caps.Z = {0, 1000};
    rest.X = rest.Y = rest.R = 500;
    rest.Z = 1000;  // throttle at zero
    Place({0, 0, 100}, 0);
  }
  TJoyInfo rest;
};

TEST_F(CameraJoyTest, StickForwardApproachesForwardSpeed) {
  TJoyInfo in = rest;
  in.Y = 0;  // fully forward
  cam.JoyApply(in);
  EXPECT_DOUBLE_EQ(cam.Ctrl.JoyY, -0.5);
  EXPECT_EQ(cam.VelFw, 5);
  for (int i = 0; i < 30; ++i) cam.JoyApply(in);
  EXPECT_EQ(cam.VelFw, 100);

  // A small deflection gives a step of 0: the speed stays.
  cam.VelFw = 30;
  in.Y = 400;  // -0.056 after the dead zone
  cam.JoyApply(in);
  EXPECT_EQ(cam.VelFw, 30);

  // An axis with an empty range keeps its value.
  cam.Joy.Caps.X = {7, 7};
  in = rest;
  in.X = 0;
  cam.JoyApply(in);
  EXPECT_DOUBLE_EQ(cam.Ctrl.JoyX, 0.0);
  EXPECT_EQ(cam.VelLt, 0);
}

TEST_F(CameraJoyTest, ButtonFourTurnsInsteadOfMoving) {
  TJoyInfo in = rest;
  in.X = 1000;
  in.Y = 0;
  in.Buttons = 8;
  cam.JoyApply(in);
  EXPECT_NEAR(cam.AngH, 0.5, 1e-12);
  EXPECT_NEAR(cam.AngV, -0.5, 1e-12);
  EXPECT_EQ(cam.VelFw, 0);
  EXPECT_EQ(cam.VelLt, 0);
  cam.AngV = -88.8;
  cam.JoyApply(in);
  EXPECT_DOUBLE_EQ(cam.AngV, -89.0);
}

TEST_F(CameraJoyTest, HatTurnsUnlessTheMouseDrags) {
  TJoyInfo in = rest;
  in.POV = 9000;
  cam.JoyApply(in);
  EXPECT_NEAR(cam.AngH, 0.3, 1e-12);
  in.POV = 27000;
  cam.JoyApply(in);
  cam.JoyApply(in);
  EXPECT_NEAR(cam.AngH, 359.7, 1e-9);
  cam.MouseDown(1, 1, ssLeft);
  in.POV = 0;
  cam.JoyApply(in);
  EXPECT_NEAR(cam.AngV, 0.0, 1e-12);
}

TEST_F(CameraJoyTest, ASwitchedOffJoystickLeavesNoDeflectionBehind) {
  TJoyInfo in = rest;
  in.Y = 0;
  for (int i = 0; i < 20; ++i) cam.JoyApply(in);
  ASSERT_EQ(cam.VelFw, 100);
  ASSERT_NE(cam.Ctrl.JoyY, 0.0);
  // The joystick is not in use (disabled or failed): the camera comes to rest.
  for (int i = 0; i < 20; ++i) cam.Update();
  EXPECT_EQ(cam.Ctrl.JoyY, 0.0);
  EXPECT_EQ(cam.VelFw, 0);
}

// ---- The viewing transform and the marker, on real OpenGL.

TEST_F(CameraTest, GlLocateLooksFromTheChosenCamera) {
  THeadlessGl gl(64, 64);
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  auto eyeSpace = [](const TVertex& p) {
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return TVertex{m[0] * p.X + m[4] * p.Y + m[8] * p.Z + m[12], m[1] * p.X + m[5] * p.Y + m[9] * p.Z + m[13],
                   m[2] * p.X + m[6] * p.Y + m[10] * p.Z + m[14]};
  };
  glMatrixMode(GL_MODELVIEW);
  for (bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed camera" : "user camera");
    cam.FixedCam = fixed;
    glLoadIdentity();
    cam.GlLocate();
    const TVertex eye = fixed ? cam.Fixed.Src : cam.Src;
    const TVertex dst = fixed ? cam.FixedDst : cam.Dst;
    ExpectVertex(eyeSpace(eye), 0, 0, 0, 1e-3);  // GL keeps the matrix in floats
    ExpectVertex(eyeSpace(dst), 0, 0, -300, 1e-3);
    // Z up stays up on the screen.
    const TVertex above = eyeSpace({eye.X, eye.Y, eye.Z + 10});
    EXPECT_GT(above.Y, 0);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CameraTest, DrawShowsTheMarkerOnlyFromTheFixedCamera) {
  THeadlessGl gl(128, 128);
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  glViewport(0, 0, 128, 128);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHT0);  // white, from the viewer; no highlight, so the pixel shows the material
  const float black[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  Place({1000, 1000, 500}, 225);  // somewhere the fixed camera sees
  auto frame = [&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 1.0, 30000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const bool fixed = cam.FixedCam;
    cam.FixedCam = true;  // look from the observer either way
    cam.GlLocate();
    cam.FixedCam = fixed;
    cam.Draw();
  };
  // Where the eye marker lands on the screen.
  cam.FixedCam = true;
  frame();
  double mv[16], pr[16], wx, wy, wz;
  int vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  ASSERT_TRUE(gluProject(cam.Src.X, cam.Src.Y, cam.Src.Z, mv, pr, vp, &wx, &wy, &wz));
  const auto marker = gl.At(int(wx), int(wy));
  EXPECT_GT(marker.R, 40) << "the eye sphere is yellow";
  EXPECT_GT(marker.G, 30);
  EXPECT_LT(marker.B, 10);
  EXPECT_NE(cam.SphereDL, 0u);
  EXPECT_NE(cam.ArrowDL, 0u);

  cam.FixedCam = false;
  frame();
  const auto none = gl.At(int(wx), int(wy));
  EXPECT_EQ(none.R + none.G + none.B, 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
