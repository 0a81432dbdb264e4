// The scene's life cycle: one-time set-up, project start and end, the update tick.
#include <cmath>
#include <thread>

#include "engine/gl/lights.h"
#include "engine/model/project_info.h"
#include "engine/view/camera.h"
#include "tests/engine/work_fixture.h"

namespace {

using WorkLifeTest = WorkFixture;

TEST_F(WorkLifeTest, InitLoadsEveryTextureAndCompilesTheSharedLists) {
  for (int i = 0; i < FloorTexCount; ++i) {
    SCOPED_TRACE(i);
    // Every floor texture slot holds a live texture name after Init.
    EXPECT_TRUE(glIsTexture(work->FloorTex[i]));
  }
  for (uint32_t t : {work->ShadowcTex, work->GlowcTex, work->ShadowrTex, work->GlowrTex, work->DispBakTex, work->HaloTex})
    EXPECT_TRUE(glIsTexture(t));
  for (uint32_t dl : {work->MarkPointDL, work->NodeDL, work->DotDL, work->DiskDL, work->HaloDL, work->WireCubeDL,
                      work->DiskCubeDL, work->ShadowDL, work->LogoDL})
    EXPECT_TRUE(glIsList(dl));
  for (int f = 0; f < FaceCount; ++f) {
    // PortsDL and ArrowsDL are bases of FaceCount consecutive lists, one per face.
    EXPECT_TRUE(glIsList(work->PortsDL + f));
    EXPECT_TRUE(glIsList(work->ArrowsDL + f));
  }
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty()) << "a resource failed to load";
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  EXPECT_EQ(env, GL_MODULATE);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WorkLifeTest, UpdateCountsAndPulsesUnlessPaused) {
  work->Init();  // counting starts again
  // FreeDbl follows sin(FreeCnt·2π/180), so 45 ticks give a quarter period.
  for (int i = 1; i <= 45; ++i) work->Update();
  EXPECT_EQ(work->FreeCnt.load(), 45);
  EXPECT_NEAR(work->FreeDbl.load(), 1.0, 1e-12);  // sin(pi/2)
  work->SetPauseSys(true);
  // While paused, Update advances neither the count nor the pulse.
  for (int i = 0; i < 30; ++i) work->Update();
  EXPECT_EQ(work->FreeCnt.load(), 45);
  EXPECT_NEAR(work->FreeDbl.load(), 1.0, 1e-12);
  work->SetPauseSys(false);
  // 45 + 135 = 180 ticks make one full period, so the pulse returns to 0.
  for (int i = 0; i < 135; ++i) work->Update();
  EXPECT_EQ(work->FreeCnt.load(), 180);
  EXPECT_NEAR(work->FreeDbl.load(), 0.0, 1e-12);  // one whole period
}

TEST_F(WorkLifeTest, ShadowsFollowTheSceneLightsWithinTenTicks) {
  auto ticks = [&](int n) {
    for (int i = 0; i < n; ++i) work->Update();
  };
  ticks(1);
  // NoShadow is recomputed by Update and must follow the lamps within ten ticks.
  EXPECT_TRUE(work->NoShadow.load()) << "no light is on";
  work->LightList[3].Active = true;
  ticks(10);
  EXPECT_FALSE(work->NoShadow.load());
  work->LightList[3].Active = false;
  ticks(10);
  EXPECT_TRUE(work->NoShadow.load());
}

TEST_F(WorkLifeTest, UpdateOnTheTimerThreadWhileTheWindowThreadSwitchesLights) {
  work->Init();  // counting starts again
  std::atomic<bool> stop{false};
  int ticks = 0;
  // The timer thread calls Update without pause while this thread toggles the Active flags of
  // slots 1..7.
  std::thread timer([&] {
    while (!stop.load()) {
      work->Update();
      ++ticks;
    }
  });
  // Runs at least 20000 toggles and keeps going until the timer has made 1000 ticks, so both
  // threads truly overlap.
  for (int i = 0; i < 20000 || work->FreeCnt.load() < 1000; ++i) {
    work->LightList[1 + i % 7].Active = (i % 3) == 0;
    (void)work->FreeDbl.load();
    (void)work->NoShadow.load();
  }
  // The window thread ends with every lamp off.
  for (int i = 1; i <= SceneLightSlots; ++i) work->LightList[i].Active = false;
  const int before = work->FreeCnt.load();
  while (work->FreeCnt.load() < before + 20) std::this_thread::yield();
  stop = true;
  timer.join();
  // ticks counts each Update the thread made, so FreeCnt must match it exactly.
  EXPECT_EQ(work->FreeCnt.load(), ticks) << "a tick was lost or counted twice";
  EXPECT_NEAR(work->FreeDbl.load(), std::sin(ticks * 2.0 * M_PI / 180.0), 1e-9) << "the pulse lags its count";
  EXPECT_TRUE(work->NoShadow.load()) << "the shadow switch missed the lamps going off";
}

TEST_F(WorkLifeTest, NewAndOpenAfterASelectionTouchNoFreedMemory) {
  cCamera camera("");
  // The global Camera points at a local camera and is cleared at the end. DefaultCamera supplies
  // the pose InitProject should restore.
  Camera = &camera;
  TCamDef def;
  def.Src = {100, -2000, 300};
  def.AngH = 10;
  def.AngV = -15;
  def.Dist = 800;
  work->Shell.DefaultCamera = [&] { return def; };
  int showNodesDown = 0, lightDown = 0;
  // The callbacks count the calls made with a pressed state, expected once per InitProject.
  work->Shell.SetShowNodesButton = [&](bool d) { showNodesDown += d; };
  work->Shell.SetCameraLightButton = [&](bool d) { lightDown += d; };

  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    PFloor f = MakeFloor({0, 0, 0}, 1800, 1200, 0, 0, "Floor 1");
    const uint32_t floorDL = f->ObjDL;
    PObj dev = AddObject(KndDevice, {0, 0, 0}, 50, 10, f->Id);
    PObj node = AddObject(KndNode, {200, 0, 10}, 10, 11, f->Id);
    // The node shares NodeDL, which must survive DestroyProject, while the device's own list ownDL
    // must be freed.
    node->ObjDL = work->NodeDL;  // nodes draw the shared sphere
    PObj lamp = AddObject(KndLight, {-300, 0, 0}, LightSize, 12, f->Id);
    // The lamp is put into slot 2 by hand so that InitProject's reset of the slots can be seen.
    lamp->Lig->Index = 2;
    work->LightList[2].Used = true;
    work->LightList[2].Active = true;
    work->LightList[2].Owner = lamp;
    const uint32_t ownDL = glGenLists(1);
    glNewList(ownDL, GL_COMPILE);
    glEndList();
    dev->ObjDL = ownDL;
    dev->IsSelected = true;
    work->SelList.push_back(dev);
    work->SelList.push_back(node);
    {
      std::lock_guard<std::mutex> g(work->ScriptLock);
      work->ScriptLin.push_back("10:ON;");
    }
    work->Act = ActMoveObj;
    work->TrackInfo.Active = true;
    work->TrackInfo.RefData = dev;
    work->TrackInfo.RefKind = KndDevice;
    work->MenuInfo.Scheduled = true;
    work->MenuInfo.RefData = f;
    work->MenuInfo.RefKind = KndFloor;
    ProjectInfo.Title = "Old";
    ProjectInfo.Modified.Exists = true;
    {
      std::lock_guard<std::recursive_mutex> g(camera.PoseLock);
      camera.Src = {5, 5, 5};
    }

    // Everything set up above, from lists and selection to script lines, track, menu and title, is
    // torn down here.
    work->DestroyProject();
    EXPECT_FALSE(work->FloorList);
    EXPECT_FALSE(work->ObjList);
    EXPECT_TRUE(work->SelList.empty());
    EXPECT_TRUE(work->ScriptLin.empty());
    EXPECT_EQ(work->MenuInfo.RefData, nullptr);
    EXPECT_EQ(work->TrackInfo.RefData, nullptr);
    EXPECT_FALSE(glIsList(floorDL)) << "the floor's own list is freed";
    EXPECT_FALSE(glIsList(ownDL)) << "the device's own list is freed";
    EXPECT_TRUE(glIsList(work->NodeDL)) << "the shared node list stays";
    Clear();
    work->Draw();  // no project: draws nothing, touches nothing
    EXPECT_EQ(work->FindFloorById(1), nullptr);

    work->InitProject();
    EXPECT_TRUE(work->FloorList && work->FloorList->IsEmpty());
    EXPECT_TRUE(work->ObjList && work->ObjList->IsEmpty());
    EXPECT_TRUE(work->WireList && work->WireList->IsEmpty());
    EXPECT_TRUE(work->LinkList && work->LinkList->IsEmpty());
    EXPECT_EQ(work->FloorIndex.Size(), 0u);
    EXPECT_EQ(work->ObjIndex.Size(), 0u);
    // InitProject returns each slot to unused, dark and unowned, with diffuse 0.57 and ambient
    // 0.1.
    for (int i = 1; i <= SceneLightSlots; ++i) {
      EXPECT_FALSE(work->LightList[i].Used);
      EXPECT_FALSE(work->LightList[i].Active);
      EXPECT_EQ(work->LightList[i].Owner, nullptr);
      EXPECT_FLOAT_EQ(work->LightList[i].Diffuse[0], 0.57f);
      EXPECT_FLOAT_EQ(work->LightList[i].Ambient[0], 0.1f);
    }
    EXPECT_EQ(work->Act, ActNone);
    EXPECT_TRUE(work->ShowNodes());
    EXPECT_FALSE(work->TrackInfo.Active);
    EXPECT_FALSE(work->MenuInfo.Scheduled);
    EXPECT_EQ(ProjectInfo.Title, "");
    EXPECT_FALSE(ProjectInfo.Modified.Exists);
    EXPECT_TRUE(ProjectInfo.Created.Exists);
    EXPECT_EQ(work->LogoTex, 0u);
    {
      // The pose is read under PoseLock, and it must equal def rather than the {5, 5, 5} set
      // before.
      std::lock_guard<std::recursive_mutex> g(camera.PoseLock);
      EXPECT_EQ(camera.Src.X, 100);
      EXPECT_EQ(camera.Src.Y, -2000);
      EXPECT_EQ(camera.AngH, 10);
      EXPECT_EQ(camera.Dist, 800);
    }
    EXPECT_TRUE(LightEnabled[0]);
    work->Draw();
  }
  // Three cycles give three pressed calls to each button.
  EXPECT_EQ(showNodesDown, 3);
  EXPECT_EQ(lightDown, 3);
  Camera = nullptr;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(WorkWithoutGl, CreateAndDestroyNeedNoContextBeforeInit) {
  // A cWork that was never initialised works without a GL context. Update still counts, Draw and
  // CreateFloor do nothing, and Destroy may be called twice.
  cWork w;
  EXPECT_FALSE(w.Initialized());
  EXPECT_FALSE(w.FloorList);
  w.Update();
  EXPECT_EQ(w.FreeCnt.load(), 1);
  w.Draw();  // no lists: nothing
  EXPECT_EQ(w.CreateFloor(false, {0, 0, 0}, 100, 100, 0, 0, "", "", 0), TFloorResult::NoProject);
  w.Destroy();
  w.Destroy();
}

TEST(ProjectInfoTime, NowIsLocalTimeWithItsZone) {
  const TDateTimeZ z = NowZ();
  EXPECT_TRUE(z.Exists);
  // The recorded zone equals the local bias in minutes.
  EXPECT_EQ(z.TimeZone, LocalBiasMinutes());
  EXPECT_GT(z.DateTime, 45000.0);  // after 2023
  EXPECT_LT(z.DateTime, 80000.0);
}

}  // namespace
