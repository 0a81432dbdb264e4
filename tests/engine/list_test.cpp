#include <gtest/gtest.h>

#include <vector>

#include "engine/model/list.h"
#include "engine/model/point_list.h"

namespace {

// A list over the elements 0..n-1 of a fixed array, so the data pointers are easy to name.
class ListTest : public ::testing::Test {
 protected:
  int Vals[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  cList L;

  void Fill(int n) {
    for (int i = 0; i < n; ++i) L.Add(&Vals[i]);
  }
  // The element under the cursor, -1 when there is none.
  int At() const { return L.Current() ? *static_cast<int*>(L.Current()) : -1; }
  // Walks the list (moves the cursor) and returns its elements in order.
  std::vector<int> Contents() {
    std::vector<int> v;
    for (L.First(); !L.Eof(); L.Next()) v.push_back(*static_cast<int*>(L.Current()));
    return v;
  }
  // Walks backwards from the last node by the Prev links, to check both directions stay linked.
  std::vector<int> Backwards() {
    std::vector<int> v;
    L.Count();  // cursor on the last node
    if (!L.Current()) return v;
    v.push_back(At());
    while (void* p = L.TestPrev()) {
      v.insert(v.begin(), *static_cast<int*>(p));
      // step back: find the previous node by value
      L.MoveToP(p);
    }
    return v;
  }
};

TEST_F(ListTest, NewAndEmptyList) {
  EXPECT_TRUE(L.IsEmpty());
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(L.Current(), nullptr);
  L.First();
  L.Next();
  L.Delete();
  L.SetCurrent(&Vals[1]);
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(L.Current(), nullptr);
  EXPECT_EQ(L.TestNext(), nullptr);
  EXPECT_EQ(L.TestPrev(), nullptr);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_FALSE(L.MoveToP(&Vals[0]));
  EXPECT_FALSE(L.MoveToI(0));
  EXPECT_TRUE(L.Eof());
}

TEST_F(ListTest, AddAppendsAndMovesTheCursor) {
  L.Add(&Vals[0]);
  EXPECT_FALSE(L.Eof());
  EXPECT_EQ(At(), 0);
  L.Add(&Vals[1]);
  L.Add(&Vals[2]);
  EXPECT_EQ(At(), 2);
  EXPECT_FALSE(L.IsEmpty());
  EXPECT_EQ(Contents(), (std::vector<int>{0, 1, 2}));
  // Add after running off the end clears Eof.
  ASSERT_TRUE(L.Eof());
  L.Add(&Vals[3]);
  EXPECT_FALSE(L.Eof());
  EXPECT_EQ(At(), 3);
}

TEST_F(ListTest, NextPastTheEndStaysOnTheLastNode) {
  Fill(3);
  L.First();
  L.Next();
  L.Next();
  EXPECT_FALSE(L.Eof());
  EXPECT_EQ(At(), 2);
  L.Next();
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(At(), 2) << "Current still yields the last element";
  L.Next();
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(At(), 2);
}

TEST_F(ListTest, CurrentWriteAndNeighbours) {
  Fill(3);
  L.MoveToI(1);
  EXPECT_EQ(*static_cast<int*>(L.TestPrev()), 0);
  EXPECT_EQ(*static_cast<int*>(L.TestNext()), 2);
  L.SetCurrent(&Vals[7]);
  EXPECT_EQ(Contents(), (std::vector<int>{0, 7, 2}));
  L.First();
  EXPECT_EQ(L.TestPrev(), nullptr);
  L.MoveToI(2);
  EXPECT_EQ(L.TestNext(), nullptr);
}

// Delete under every cursor position the walks produce.
struct DeleteCase {
  const char* Name;
  int N;         // list 0..N-1
  int Position;  // MoveToI position; -2 = after Count, -3 = after a MoveToP that finds nothing
  std::vector<int> After;
  int Cursor;  // element under the cursor after Delete, -1 none
  bool Eof;
};

TEST_F(ListTest, DeleteMovesTheCursorByItsRule) {
  const DeleteCase cases[] = {
      {"only node", 1, 0, {}, -1, true},
      {"first of three", 3, 0, {1, 2}, 1, false},
      {"middle of three", 3, 1, {0, 2}, 2, false},
      {"last of three, inside a walk", 3, 2, {0, 1}, 1, false},
      {"last of three, after Count", 3, -2, {0, 1}, 1, true},
      {"last of three, after a failed MoveToP", 3, -3, {0, 1}, 1, true},
      {"only node after Count", 1, -2, {}, -1, true},
      {"first of two", 2, 0, {1}, 1, false},
      {"last of two", 2, 1, {0}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    L.Clear();
    Fill(c.N);
    if (c.Position >= 0)
      ASSERT_TRUE(L.MoveToI(c.Position));
    else if (c.Position == -2)
      ASSERT_EQ(L.Count(), c.N);
    else
      ASSERT_FALSE(L.MoveToP(&Vals[7]));
    L.Delete();
    EXPECT_EQ(At(), c.Cursor);
    EXPECT_EQ(L.Eof(), c.Eof);
    EXPECT_EQ(L.IsEmpty(), c.After.empty());
    EXPECT_EQ(Contents(), c.After);
    EXPECT_EQ(Backwards(), c.After) << "Prev links";
  }
}

TEST_F(ListTest, DeletingTheOnlyNodeThenAddWorksAsNew) {
  Fill(1);
  L.First();
  L.Delete();
  ASSERT_TRUE(L.IsEmpty());
  L.Add(&Vals[5]);
  L.Add(&Vals[6]);
  EXPECT_EQ(Contents(), (std::vector<int>{5, 6}));
  EXPECT_EQ(Backwards(), (std::vector<int>{5, 6}));
}

// The walk shape every caller uses: Delete in place of Next. Deleting the last element sends the
// cursor back to its predecessor, which the walk looks at once more before Next ends it.
TEST_F(ListTest, DeletingWhileWalking) {
  struct Case {
    int N;
    std::vector<int> Visited;
    std::vector<int> After;
  } cases[] = {
      {5, {0, 1, 2, 3, 4, 3}, {1, 3}},   // last one (4) deleted: 3 seen twice
      {6, {0, 1, 2, 3, 4, 5}, {1, 3, 5}},  // last one kept
      {1, {0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.N);
    L.Clear();
    Fill(c.N);
    std::vector<int> visited;
    int guard = 0;
    for (L.First(); !L.Eof() && ++guard < 100;) {
      int v = At();
      visited.push_back(v);
      if (v % 2 == 0)
        L.Delete();
      else
        L.Next();
    }
    EXPECT_EQ(visited, c.Visited);
    EXPECT_EQ(Contents(), c.After);
  }
}

TEST_F(ListTest, DeletingEveryElementWhileWalkingEmptiesTheList) {
  Fill(5);
  int visits = 0;
  for (L.First(); !L.Eof() && visits < 100; ++visits) L.Delete();
  EXPECT_EQ(visits, 5);
  EXPECT_TRUE(L.IsEmpty());
  EXPECT_EQ(L.Current(), nullptr);
}

TEST_F(ListTest, MoveToIInAndOutOfRange) {
  Fill(3);
  struct Case {
    int Index;
    bool Found;
    int Cursor;
  } cases[] = {{0, true, 0}, {1, true, 1}, {2, true, 2}, {3, false, 2}, {-1, false, 2}, {1000, false, 2},
               {-1000, false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    L.MoveToI(1);
    EXPECT_EQ(L.MoveToI(c.Index), c.Found);
    EXPECT_EQ(L.Eof(), !c.Found);
    EXPECT_EQ(At(), c.Cursor);
    EXPECT_EQ(Contents(), (std::vector<int>{0, 1, 2})) << "a miss changes nothing";
  }
  L.Clear();
  EXPECT_FALSE(L.MoveToI(-1));
  EXPECT_FALSE(L.MoveToI(0));
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(L.Current(), nullptr);
}

TEST_F(ListTest, MoveToPFindsTheFirstMatch) {
  Fill(3);
  L.Add(&Vals[1]);  // the same pointer twice
  ASSERT_TRUE(L.MoveToP(&Vals[1]));
  EXPECT_EQ(*static_cast<int*>(L.TestPrev()), 0) << "the first of two equal pointers";
  EXPECT_FALSE(L.Eof());
  EXPECT_FALSE(L.MoveToP(&Vals[6]));
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(At(), 1) << "the failed walk ends on the last node";
}

TEST_F(ListTest, CountWalksAndLeavesTheCursorOnTheLastNode) {
  Fill(4);
  L.MoveToI(1);
  EXPECT_EQ(L.Count(), 4);
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(At(), 3);
  L.Delete();  // removes the last node
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(Contents(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ListTest, PushPopRestoresCursorAndEof) {
  Fill(4);
  L.MoveToI(2);
  L.PushLocation();
  L.Count();
  L.Add(&Vals[4]);  // adding keeps the saved node
  EXPECT_TRUE(L.PopLocation());
  EXPECT_EQ(At(), 2);
  EXPECT_FALSE(L.Eof());
  L.Next();
  L.Next();
  EXPECT_EQ(At(), 4) << "the walk continues into the node added in between";

  L.Count();
  L.PushLocation();  // at the end, Eof
  L.First();
  EXPECT_TRUE(L.PopLocation());
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(At(), 4);
}

// The saved position must never bring back a freed node nor the old first and last nodes.
TEST_F(ListTest, PopAfterTheSavedNodeWasDeleted) {
  struct Case {
    const char* Name;
    int Saved;    // position saved
    int Deleted;  // position deleted in between
    bool Restored;
    std::vector<int> After;
  } cases[] = {
      {"saved node deleted (middle)", 1, 1, false, {0, 2, 3}},
      {"saved node was the first", 0, 0, false, {1, 2, 3}},
      {"saved node was the last", 3, 3, false, {0, 1, 2}},
      {"first node deleted, saved node kept", 2, 0, true, {1, 2, 3}},
      {"last node deleted, saved node kept", 1, 3, true, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    L.Clear();
    Fill(4);
    L.MoveToI(c.Saved);
    L.PushLocation();
    ASSERT_TRUE(L.MoveToI(c.Deleted));
    L.Delete();
    const int cursorBefore = At();
    const bool eofBefore = L.Eof();
    EXPECT_EQ(L.PopLocation(), c.Restored);
    if (c.Restored) {
      EXPECT_EQ(At(), c.Saved);
    } else {
      EXPECT_EQ(At(), cursorBefore) << "cursor left where the delete put it";
      EXPECT_EQ(L.Eof(), eofBefore);
    }
    EXPECT_EQ(Contents(), c.After);
    EXPECT_EQ(Backwards(), c.After);
    L.Add(&Vals[7]);
    EXPECT_EQ(L.Count(), static_cast<int>(c.After.size()) + 1);
  }
}

TEST_F(ListTest, PopAfterClearDoesNotRestoreOldNodes) {
  Fill(3);
  L.MoveToI(1);
  L.PushLocation();
  L.Clear();
  L.Add(&Vals[5]);
  EXPECT_TRUE(L.PopLocation());
  EXPECT_EQ(L.Current(), nullptr);
  EXPECT_TRUE(L.Eof());
  EXPECT_EQ(Contents(), (std::vector<int>{5}));

  // A pop with nothing pushed since the list was created.
  cList fresh;
  int x = 1;
  fresh.Add(&x);
  EXPECT_TRUE(fresh.PopLocation());
  EXPECT_EQ(fresh.Current(), nullptr);
  EXPECT_TRUE(fresh.Eof());
  fresh.First();
  EXPECT_EQ(fresh.Current(), &x);
}

TEST_F(ListTest, ListNeverOwnsItsData) {
  auto* p = new int(42);
  {
    cList l;
    l.Add(p);
    l.Add(p);
    l.First();
    l.Delete();
  }  // destroying the list frees only its nodes
  EXPECT_EQ(*p, 42);
  delete p;
}

// A wire's point list walks as cList does: the same steps leave the cursor on the same element
// with the same Eof, from empty through filling, walking past the end, counting and emptying.
TEST(PointListTest, CursorFollowsTheListsRules) {
  int vals[4] = {0, 1, 2, 3};
  cList l;
  cPointList p;
  enum Op { Add, First, Next, Count, Clear };
  const Op ops[] = {First, Next, Count, Add, Next, Next, First, Add, Add, First, Next, Next,
                    Next, Next, First, Count, Next, Clear, Next, First, Add, First, Add, Count};
  int added = 0, step = 0;
  for (Op op : ops) {
    SCOPED_TRACE(step++);
    switch (op) {
      case Add:
        l.Add(&vals[added]);
        p.Add(TVertex{double(added), 0, 0});
        ++added;
        break;
      case First: l.First(); p.First(); break;
      case Next: l.Next(); p.Next(); break;
      case Count: EXPECT_EQ(l.Count(), p.Count()); break;
      case Clear:
        l.Clear();
        p.Clear();
        added = 0;
        break;
    }
    EXPECT_EQ(l.Eof(), p.Eof());
    EXPECT_EQ(l.IsEmpty(), p.IsEmpty());
    ASSERT_EQ(l.Current() == nullptr, p.Current() == nullptr);
    if (p.Current()) EXPECT_EQ(*static_cast<int*>(l.Current()), int(p.Current()->X));
  }
}

// A copy of a list's contents is kept while the version stays: every change of the contents gives
// a new version, walking and the saved location never do, and no two lists share one.
TEST_F(ListTest, VersionChangesWithTheContentsOnly) {
  Fill(3);
  struct Step {
    const char* what;
    void (*run)(cList&, int*);
    bool changes;
  };
  const Step steps[] = {
      {"walk", [](cList& l, int*) { for (l.First(); !l.Eof(); l.Next()) {} }, false},
      {"count", [](cList& l, int*) { l.Count(); }, false},
      {"find", [](cList& l, int* v) { l.MoveToP(&v[1]); }, false},
      {"index", [](cList& l, int*) { l.MoveToI(2); }, false},
      {"save and restore", [](cList& l, int*) { l.PushLocation(); l.First(); l.PopLocation(); }, false},
      {"add", [](cList& l, int* v) { l.Add(&v[3]); }, true},
      {"overwrite", [](cList& l, int* v) { l.First(); l.SetCurrent(&v[4]); }, true},
      {"delete", [](cList& l, int*) { l.First(); l.Delete(); }, true},
      {"clear", [](cList& l, int*) { l.Clear(); }, true},
      {"clear an empty list", [](cList& l, int*) { l.Clear(); }, true},
  };
  for (const Step& s : steps) {
    const uint64_t before = L.Version();
    s.run(L, Vals);
    EXPECT_EQ(L.Version() != before, s.changes) << s.what;
  }
  cList other;
  EXPECT_NE(other.Version(), L.Version());
  EXPECT_NE(other.Version(), cList().Version());
}

}  // namespace
