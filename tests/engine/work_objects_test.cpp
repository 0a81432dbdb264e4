// Devices and nodes: creation, update in place, look-up, deletion with everything that refers to
// them, the shared type textures, and picking them through the real mouse ray.
#include <functional>
#include <vector>

#include "engine/gl/texture_files.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

class ObjectsTest : public WorkPickFixture {};

TEST_F(ObjectsTest, DeviceAndNodeCreationFillsTheRecordShapeAndShadow) {
  PFloor f = BigFloor();
  PObj d = work->CreateDevice(false, {10, 20, -30}, 2, DeviceSize, "Router", "Rack 4", 0x00030005, 1, f->Id, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Kind, KndDevice);
  EXPECT_EQ(d->Pos.Z, 0) << "below the ground is raised to it";
  EXPECT_TRUE(IsValidId(d->Id));
  EXPECT_EQ(d->UID, 0x00030005u);
  EXPECT_EQ(d->TexRot, 1);
  EXPECT_EQ(d->FloorId, f->Id);
  EXPECT_EQ(d->Color.Id, 2);
  ASSERT_NE(d->Mai, nullptr);
  EXPECT_EQ(d->Mai->MaxSocksPerFace, DeviceSocksPerFace);
  ASSERT_NE(d->Shadow, nullptr);
  EXPECT_EQ(d->Shadow->Shape, ShadowSquare);
  EXPECT_NE(d->ObjDL, 0u);
  EXPECT_EQ(work->FindObjectById(d->Id), d);

  PObj n = work->CreateNode(false, {0, 0, 40}, 1, NodeSize, "N1", true, f->Id, 777);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Id, 777);
  EXPECT_EQ(n->ObjDL, work->NodeDL) << "nodes share the scene's sphere";
  EXPECT_TRUE(n->Mai->Concealable);
  EXPECT_EQ(n->Mai->MaxSocksPerFace, NodeSocksPerFace);
  EXPECT_EQ(n->Shadow->Shape, ShadowRound);
  EXPECT_EQ(work->FindObjectById(777), n);

  // Exactly one shape each, hidden until the shell makes objects pickable.
  for (PObj o : {d, n}) {
    PSolid s = layer.FindObjByRefData(o);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Hidden);
    EXPECT_EQ(s->RefType, o->Kind);
  }
  const TShapePrism* box = layer.FindObjByRefData(d)->Detection.Prism();
  ASSERT_NE(box, nullptr);
  EXPECT_DOUBLE_EQ(box->Planes[2].Points[0].X, 10 - DeviceSize);
  EXPECT_DOUBLE_EQ(box->Planes[1].Points[1].Z, 2 * DeviceSize);
  int solids = layer.Count();
  work->UnHideAll();
  EXPECT_FALSE(layer.FindObjByRefData(d)->Hidden);

  // Updates in place keep the identifier and the one shape, and move the shape.
  PObj d2 = work->CreateDevice(true, {300, 0, 0}, 3, DeviceSize, "Moved", "", 0, 0, f->Id, d->Id);
  EXPECT_EQ(d2, d);
  EXPECT_EQ(d->Pos.X, 300);
  EXPECT_EQ(d->Name, "Moved");
  EXPECT_EQ(layer.Count(), solids);
  EXPECT_DOUBLE_EQ(layer.FindObjByRefData(d)->Detection.Prism()->Planes[2].Points[0].X, 300 - DeviceSize);
  EXPECT_DOUBLE_EQ(d->Shadow->Pos.X, 300);
}

// Made from typed coordinates (no floor named), an object of any kind stands on the floor below it
// and rises with that floor; an edit that moves it over another floor puts it on that one.
TEST_F(ObjectsTest, EveryKindTakesTheFloorBelowWhenNoneIsNamedAndAfterAMove) {
  PFloor a = MakeFloor({0, 0, 0}, 1000, 1000, 0, 6, "A");
  PFloor b = MakeFloor({3000, 0, 200}, 1000, 1000, 0, 6, "B");
  using TMake = std::function<PObj(bool update, const TVertex& at, uint16_t floor, uint16_t id)>;
  struct Case {
    const char* what;
    double lift;  // the position's height above the floor it stands on
    TMake make;
  } const cases[] = {
      {"device", 0,
       [&](bool u, const TVertex& at, uint16_t f, uint16_t id) {
         return work->CreateDevice(u, at, 0, DeviceSize, "", "", 0, 0, f, id);
       }},
      {"node", NodeSize,
       [&](bool u, const TVertex& at, uint16_t f, uint16_t id) {
         return work->CreateNode(u, at, 0, NodeSize, "", false, f, id);
       }},
      {"node typed at the floor's height", 0,
       [&](bool u, const TVertex& at, uint16_t f, uint16_t id) {
         return work->CreateNode(u, at, 0, NodeSize, "", false, f, id);
       }},
      {"lamp", 0,
       [&](bool u, const TVertex& at, uint16_t f, uint16_t id) {
         return work->CreateLight(u, false, 6, at, 100, 0.6f, f, id);
       }},
      {"display", 0,
       [&](bool u, const TVertex& at, uint16_t f, uint16_t id) {
         return work->CreateDisplay(u, at, 0, false, false, false, DisKndBlank, "", "", "", "", f, id);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TVertex onA{100, 100, a->Center.Z + c.lift};
    PObj o = c.make(false, onA, 0, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->FloorId, a->Id);
    // Raising the floor carries it along.
    const double was = o->Pos.Z;
    ASSERT_TRUE(FloorResultOk(work->ChangeFloor(a->Id, {0, 0, a->Center.Z + 50}, 1000, 1000, 0, 6, "A", "", true)));
    EXPECT_DOUBLE_EQ(o->Pos.Z, was + 50);

    // An edit that moves it over B, the panel still naming its old floor, puts it on B.
    EXPECT_EQ(c.make(true, {3100, 0, b->Center.Z + c.lift}, a->Id, o->Id), o);
    EXPECT_EQ(o->FloorId, b->Id);
    // A floor named at creation is kept, as a project file names it.
    PObj named = c.make(false, onA, b->Id, 0);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->FloorId, b->Id);
  }
}

TEST_F(ObjectsTest, UpdateInPlaceRefusesAnUnknownIdOrAnotherKind) {
  PObj d = Device({0, 0, 0});
  PObj n = work->CreateNode(false, {200, 0, 0}, 0, NodeSize, "", false, 0, 0);
  work->SetShowNodes(false);
  struct Case {
    const char* what;
    bool device;
    uint16_t id;
  } const cases[] = {{"device update of a node", true, n->Id},
                     {"node update of a device", false, d->Id},
                     {"unknown id", true, 9999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PObj r = c.device ? work->CreateDevice(true, {5, 5, 5}, 0, DeviceSize, "x", "", 0, 0, 0, c.id)
                      : work->CreateNode(true, {5, 5, 5}, 0, NodeSize, "x", false, 0, c.id);
    EXPECT_EQ(r, nullptr);
  }
  EXPECT_EQ(d->Pos.X, 0);
  EXPECT_EQ(n->Pos.X, 200);
  EXPECT_EQ(n->Kind, KndNode);
  EXPECT_EQ(d->Kind, KndDevice);
  EXPECT_TRUE(work->ShowNodes()) << "a node create or update switches nodes on, even a refused one";

  // A position that is no number is refused with a message and creates nothing.
  TakeRecordedOverlayMessages();
  EXPECT_EQ(work->CreateDevice(false, {NAN, 0, 0}, 0, DeviceSize, "", "", 0, 0, 0, 0), nullptr);
  EXPECT_EQ(TakeRecordedOverlayMessages().size(), 1u);
  EXPECT_EQ(work->ObjList->Count(), 2);
}

TEST_F(ObjectsTest, DeleteSelectedRemovesEveryReference) {
  std::vector<PObj> objs;
  for (int i = 0; i < 5; ++i) objs.push_back(Device({i * 150.0, 0, 0}));
  // A link between a kept and a deleted object goes with the deleted one; one between kept stays.
  auto* gone = new TLink{};
  gone->Id = 1;
  gone->ObjId1 = objs[0]->Id;
  gone->ObjId2 = objs[1]->Id;
  auto* kept = new TLink{};
  kept->Id = 2;
  kept->ObjId1 = objs[0]->Id;
  kept->ObjId2 = objs[2]->Id;
  work->LinkList->Add(gone);
  work->LinkIndex.Add(1, gone);
  work->LinkList->Add(kept);
  work->LinkIndex.Add(2, kept);

  const uint16_t ids[3] = {objs[1]->Id, objs[3]->Id, objs[4]->Id};
  for (int i : {1, 3, 4}) {
    objs[i]->IsSelected = true;
    work->SelListAdd(objs[i]);
  }
  work->SelListAdd(objs[4]);
  EXPECT_EQ(work->SelList.size(), 3u) << "added once";
  work->MenuInfo = TMenuInfo{true, {}, objs[3], KndDevice};

  EXPECT_EQ(work->DeleteObj(nullptr), 3);
  EXPECT_TRUE(work->SelList.empty());
  EXPECT_EQ(work->ObjList->Count(), 2);
  for (uint16_t id : ids) EXPECT_EQ(work->FindObjectById(id), nullptr);
  EXPECT_EQ(layer.Count(), 1 /* ground */ + 2);
  EXPECT_FALSE(work->MenuInfo.Scheduled);
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  EXPECT_EQ(work->LinkList->Count(), 1);
  EXPECT_EQ(work->LinkIndex.Find(2), kept);
  EXPECT_EQ(work->LinkIndex.Find(1), nullptr);

  EXPECT_EQ(work->DeleteObj(nullptr), 0) << "nothing selected";
  TObj stranger;
  EXPECT_EQ(work->DeleteObj(&stranger), 0);
  EXPECT_EQ(work->DeleteObj(objs[0]), 1);
  EXPECT_EQ(work->LinkList->Count(), 0);
  PObj last = nullptr;
  EXPECT_FALSE(work->SelListGetLast(last));
  EXPECT_EQ(last, nullptr);
}

TEST_F(ObjectsTest, DeviceTexturesAreSharedPerTypeAndFreedWithTheirLastDevice) {
  std::vector<uint32_t> asked;
  std::vector<GLuint> made;
  work->Shell.LoadDevTexture = [&](uint32_t uid) -> uint32_t {
    asked.push_back(uid);
    const unsigned char px[4 * 4 * 3] = {};
    made.push_back(CreateTexture(4, 4, GL_RGB, px));
    return made.back();
  };
  std::vector<PObj> type7;
  for (int i = 0; i < 3; ++i)
    type7.push_back(work->CreateDevice(false, {i * 150.0, 0, 0}, 0, DeviceSize, "", "", 7, 0, 0, 0));
  PObj type8 = work->CreateDevice(false, {0, 300, 0}, 0, DeviceSize, "", "", 8, 0, 0, 0);
  EXPECT_EQ(asked, (std::vector<uint32_t>{7, 8})) << "one texture per type, not per device";
  ASSERT_EQ(made.size(), 2u);

  // Changing a device's type moves its reference to the other type's texture.
  work->CreateDevice(true, type7[0]->Pos, 0, DeviceSize, "", "", 8, 0, 0, type7[0]->Id);
  EXPECT_EQ(asked.size(), 2u);
  work->DeleteObj(type7[1]);
  EXPECT_TRUE(glIsTexture(made[0])) << "one device of type 7 is left";
  work->DeleteObj(type7[2]);
  EXPECT_FALSE(glIsTexture(made[0])) << "freed with the last device of its type";
  EXPECT_TRUE(glIsTexture(made[1]));
  work->DeleteObj(type8);
  work->DeleteObj(type7[0]);
  EXPECT_FALSE(glIsTexture(made[1]));

  // After the libraries change, every device asks again.
  PObj d = work->CreateDevice(false, {0, 0, 0}, 0, DeviceSize, "", "", 9, 0, 0, 0);
  const uint32_t oldList = d->ObjDL;
  work->RefreshDeviceTextures();
  EXPECT_EQ(asked.back(), 9u);
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_FALSE(glIsTexture(made[2]));
  EXPECT_TRUE(glIsTexture(made[3]));
  EXPECT_NE(d->ObjDL, 0u);
  (void)oldList;
}

TEST_F(ObjectsTest, WithoutATextureSourceDevicesShowTheQuestionMark) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({200, 0, 0});
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty()) << "the picture is one of ours";
  EXPECT_NE(a->ObjDL, 0u);
  EXPECT_NE(b->ObjDL, 0u);
  // Drawn from above the box's top is the question picture: not the floor's clear colour.
  work->UnHideAll();
  Frame();
  const auto p = gl.At(kW / 2, kH / 2);
  EXPECT_GT(p.R + p.G + p.B, 60);
}

// ---- Picking through the real ray

TEST_F(ObjectsTest, AClickOnTheTopFaceHitsTheDeviceAndFivePixelsOutsideDoesNot) {
  BigFloor();
  PObj d = Device({0, 0, 0});
  PObj n = work->CreateNode(false, {300, 0, 100}, 0, NodeSize, "", false, 0, 0);
  work->UnHideAll();
  ClickAt(0, 0);
  EXPECT_TRUE(d->IsSelected);
  ASSERT_EQ(work->SelList.size(), 1u);
  ClickAt(0, 0);
  EXPECT_FALSE(d->IsSelected) << "a second click deselects";
  EXPECT_TRUE(work->SelList.empty());

  const int edge = PixelX(DeviceSize);
  Click(edge + 5, PixelY(0));
  EXPECT_FALSE(d->IsSelected) << "5 pixels beyond the box edge";
  Click(edge - 2, PixelY(0));
  EXPECT_TRUE(d->IsSelected) << "just inside the edge";

  ClickAt(300, 0);
  EXPECT_TRUE(n->IsSelected) << "the node's sphere";
  PObj last = nullptr;
  ASSERT_TRUE(work->SelListGetLast(last));
  EXPECT_EQ(last, n);
}

TEST_F(ObjectsTest, TheNearerShapeWinsAndTheEarlierOnATie) {
  PObj low = Device({0, 0, 0});
  PObj high = Device({0, 0, 100});  // stacked: nearer to the eye above
  PObj twinA = Device({300, 0, 0});
  PObj twinB = Device({300, 0, 0});  // the same box, registered later
  work->UnHideAll();
  ClickAt(0, 0);
  EXPECT_TRUE(high->IsSelected);
  EXPECT_FALSE(low->IsSelected);
  ClickAt(300, 0);
  EXPECT_TRUE(twinA->IsSelected);
  EXPECT_FALSE(twinB->IsSelected);
}

TEST_F(ObjectsTest, HideExceptFloorsLeavesOnlyFloorsAndTheAuxiliaryPlane) {
  PFloor f = BigFloor();
  PObj d = Device({0, 0, 0});
  work->UnHideAll();
  work->CreateAuxPlane({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, true);
  work->HideExceptFloors();
  EXPECT_FALSE(layer.FindObjByRefData(f)->Hidden);
  EXPECT_FALSE(layer.FindObjByRefData(&work->AuxPlane)->Hidden);
  EXPECT_TRUE(layer.FindObjByRefData(d)->Hidden);
  EXPECT_TRUE(layer.FindObjByRefData(&work->GroundPlane)->Hidden);
}

}  // namespace
