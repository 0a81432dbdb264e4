/*
 * Checks the scene record types and the id helpers they rely on. Enum ordinals and the floor
 * texture name list are pinned, default-constructed records are checked to start empty, and an
 * object's owned parts are checked to be freed with it. DrawFreeId is tested on its own: it
 * returns an id in 1..65534 that the given in-use predicate rejects, or 0 when none is free, after
 * a bounded number of questions. TIdIndex maps ids to record pointers, and its Contains serves as
 * that predicate.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/model/id_map.h"
#include "engine/model/records.h"

namespace {

// The ordinals are stored as bytes in picking shapes, editing modes and files.
TEST(SceneRecords, EnumOrdinalsAreFixed) {
  // The static_assert fails the build, not just a test, if any of these enums grows past one byte.
  static_assert(sizeof(TAct) == 1 && sizeof(TKnd) == 1 && sizeof(TDisKnd) == 1);
  const TAct acts[] = {ActNone,         ActCreateFloor,  ActEditFloor,    ActCreateDevice, ActEditDevice,
                       ActCreateNode,   ActEditNode,     ActCreateWire,   ActEditWire,     ActCreateLink,
                       ActEditLink,     ActCreateLight,  ActEditLight,    ActCreateDisplay, ActEditDisplay,
                       ActMoveObj,      ActDeleteObj,    ActPickPos};
  // Each entry's array position is compared with its ordinal, so inserting a member mid-list
  // shifts the later ones and fails here; ActPickPos must stay 17.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(static_cast<int>(acts[i]), i);
  const TKnd kinds[] = {KndNone,  KndFloor,   KndDevice, KndNode,  KndPort,
                        KndLight, KndDisplay, KndAux,    KndGround};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(static_cast<int>(kinds[i]), i);
  EXPECT_EQ(static_cast<int>(DisKndBlank), 0);
  EXPECT_EQ(static_cast<int>(DisKndPicture), 1);
  EXPECT_EQ(static_cast<int>(DisKndVideo), 2);

  // Every kind in the array is checked, so a new kind added there must also be classified by
  // IsObjKind.
  for (TKnd k : kinds)
    EXPECT_EQ(IsObjKind(k), k == KndDevice || k == KndNode || k == KndLight || k == KndDisplay) << int(k);
}

TEST(SceneRecords, FloorTextureNamesInPanelOrder) {
  const std::vector<std::string> expected = {
      "Marble 1", "Marble 2", "Marble 3", "Marble 4", "Marble 5",   "Marble 6",   "Stone 1",
      "Stone 2",  "Stone 3",  "Tile 1",   "Tile 2",   "Tile 3",     "Tile 4",     "Tile 5",
      "Concrete 1", "Concrete 2", "Wood 1", "Wood 2", "Wood 3", "Wood 4"};
  // Both sizes are asserted before the loop so no index past either list is read.
  ASSERT_EQ(FloorTexNames.size(), size_t{FloorTexCount});
  ASSERT_EQ(expected.size(), size_t{FloorTexCount});
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(FloorTexNames[i], expected[i]) << i;
}

TEST(SceneRecords, FreshRecordsAreEmpty) {
  TObj o;
  EXPECT_EQ(o.Kind, KndNone);
  EXPECT_EQ(o.Id, 0);
  EXPECT_EQ(o.FloorId, 0);
  EXPECT_EQ(o.Shadow, nullptr);
  EXPECT_EQ(o.Mai, nullptr);
  EXPECT_EQ(o.Lig, nullptr);
  EXPECT_EQ(o.Dis, nullptr);
  TShadow s;
  // Aspect starts at 1.0, not zero.
  EXPECT_EQ(s.Aspect, 1.0);
  TMai m;
  EXPECT_TRUE(m.PortList.IsEmpty());
  for (auto& face : m.UsedSockets)
    for (bool used : face) EXPECT_FALSE(used);
  TPickInfo p;
  EXPECT_EQ(p.RefData, nullptr);
  EXPECT_EQ(p.RefKind, KndNone);
  EXPECT_EQ(p.PrevAct, ActNone);
}

// An object frees its parts with it; a wire frees its polyline points (the sanitizer's leak check
// catches a miss).
TEST(SceneRecords, OwnedPartsAreFreedWithTheirRecord) {
  auto* o = new TObj;
  o->Kind = KndDevice;
  o->Shadow = std::make_unique<TShadow>();
  o->Mai = std::make_unique<TMai>();
  o->Mai->MaxSocksPerFace = DeviceSocksPerFace;
  o->Lig = std::make_unique<TLig>();
  o->Dis = std::make_unique<TDis>();
  // Deleting the object must free all four parts held by its unique_ptr members.
  delete o;

  auto* w = new TWire;
  for (int i = 0; i < 4; ++i) w->Points.Add(TVertex{double(i), 0, 0});
  // FreeWirePoints empties the list but leaves the wire usable, so the point added next is freed
  // by delete.
  FreeWirePoints(*w);
  EXPECT_TRUE(w->Points.IsEmpty());
  w->Points.Add(TVertex{1, 2, 3});
  delete w;
}

TEST(SceneIdentifiers, DrawnIdsStayInRange) {
  std::mt19937 rng(7);
  bool sawLow = false, sawHigh = false;
  std::vector<uint16_t> asked;
  // Nothing is reported in use, so the first draw is accepted; recording each question shows 0 and
  // 65535 are never even asked about.
  auto none = [&](uint16_t id) {
    asked.push_back(id);
    return false;
  };
  // With a million draws over 65534 values each end is expected about 15 times, so missing an end
  // is practically impossible for a uniform draw; the fixed seed keeps the run repeatable.
  for (int i = 0; i < 1'000'000; ++i) {
    uint16_t id = DrawFreeId(none, rng);
    ASSERT_TRUE(id >= 1 && id <= 65534) << id;
    sawLow |= id == 1;
    sawHigh |= id == 65534;
  }
  EXPECT_TRUE(sawLow && sawHigh) << "both ends of 1..65534 are drawn";
  for (uint16_t id : asked) ASSERT_TRUE(id != 0 && id != 65535);
}

TEST(SceneIdentifiers, NeverAnIdInUse) {
  std::mt19937 rng(11);
  std::unordered_set<uint16_t> used;
  // 30000 ids fill under half the space, so draws keep finding free ids.
  for (int i = 0; i < 30000; ++i) {
    uint16_t id = DrawFreeId([&](uint16_t v) { return used.count(v) != 0; }, rng);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(used.insert(id).second) << "drew a used id " << id;
  }
  // The overload with its own generator behaves the same.
  uint16_t id = DrawFreeId([&](uint16_t v) { return used.count(v) != 0; });
  EXPECT_TRUE(IsValidId(id));
  EXPECT_EQ(used.count(id), 0u);
}

TEST(SceneIdentifiers, NearlyFullAndFullSpaces) {
  std::mt19937 rng(3);
  struct Case {
    const char* Name;
    // With Free at 0 every id is taken and DrawFreeId must return 0.
    int Free;  // the one free id, 0 for none
  } cases[] = {{"only 1 free", 1}, {"only 65534 free", 65534}, {"only 40000 free", 40000}, {"all taken", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    long calls = 0;
    auto inUse = [&](uint16_t v) {
      ++calls;
      EXPECT_TRUE(v != 0 && v != 65535) << v;
      return v != c.Free;
    };
    EXPECT_EQ(DrawFreeId(inUse, rng), c.Free);
    // The bound allows IdRandomDraws random tries plus one question per id in 1..65534.
    EXPECT_LE(calls, IdRandomDraws + 65534L) << "bounded, never an endless loop";
  }
}

TEST(SceneIdentifiers, ValidRange) {
  const struct {
    long Id;
    bool Valid;
  } cases[] = {{0, false}, {1, true}, {65534, true}, {65535, false}, {-1, false}, {70000, false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidId(c.Id), c.Valid) << c.Id;
}

TEST(SceneIdIndex, AddFindRemove) {
  TFloor a, b, c;
  a.Id = 5;
  b.Id = 9;
  c.Id = 5;
  TIdIndex<TFloor> idx;
  EXPECT_TRUE(idx.Add(a.Id, &a));
  EXPECT_TRUE(idx.Add(b.Id, &b));
  // Add refuses a duplicate id, id 0 and a null record, returning false and keeping the existing
  // entry.
  EXPECT_FALSE(idx.Add(c.Id, &c)) << "an id is unique within its list";
  EXPECT_FALSE(idx.Add(0, &c)) << "0 is no identifier";
  EXPECT_FALSE(idx.Add(7, nullptr));
  EXPECT_EQ(idx.Find(5), &a);
  EXPECT_EQ(idx.Find(9), &b);
  EXPECT_EQ(idx.Find(7), nullptr);
  EXPECT_EQ(idx.Size(), 2u);

  // Remove with a record removes only when the stored pointer matches it.
  EXPECT_FALSE(idx.Remove(5, &c)) << "the refused duplicate must not drop the first record";
  EXPECT_EQ(idx.Find(5), &a);
  EXPECT_TRUE(idx.Remove(5, &a));
  EXPECT_FALSE(idx.Contains(5));
  // Remove by id alone fails once the id is gone.
  EXPECT_FALSE(idx.Remove(5));
  EXPECT_TRUE(idx.Add(c.Id, &c)) << "a removed id is free again";
  EXPECT_TRUE(idx.Remove(9));
  idx.Clear();
  EXPECT_EQ(idx.Size(), 0u);
  EXPECT_EQ(idx.Find(5), nullptr);
}

// The index answers DrawFreeId's question without walking the list.
TEST(SceneIdIndex, DrivesIdDrawing) {
  TIdIndex<TObj> idx;
  std::vector<std::unique_ptr<TObj>> objs;
  std::mt19937 rng(1);
  for (int i = 0; i < 2000; ++i) {
    auto o = std::make_unique<TObj>();
    o->Id = DrawFreeId([&](uint16_t v) { return idx.Contains(v); }, rng);
    ASSERT_TRUE(idx.Add(o->Id, o.get()));
    objs.push_back(std::move(o));
  }
  // Every record must be found under its own drawn id.
  for (auto& o : objs) EXPECT_EQ(idx.Find(o->Id), o.get());
}

}  // namespace
