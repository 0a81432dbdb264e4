// Wires: the path geometry's point lists, creation and its refusals, in-place updates and
// reversing, exchanging partners without losing a wire, joining two selected ports, and a wire
// drawn in its colour and line style.
#include <algorithm>
#include <vector>

#include "engine/gl/vertex.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

// The points by a cursor walk, as the drawing reads them.
std::vector<TVertex> Walk(cPointList& l) {
  std::vector<TVertex> r;
  for (l.First(); !l.Eof(); l.Next()) r.push_back(*l.Current());
  return r;
}

// Each call builds into a fresh list, so no case sees points left over from another.
std::vector<TVertex> Path(const TVertex& p1, const TVertex& d1, const TVertex& p2, const TVertex& d2) {
  cPointList l;
  BuildWirePath(p1, d1, p2, d2, &l);
  return Walk(l);
}

// The const_cast is needed only because the walk moves the list's cursor; the points themselves
// are just read.
std::vector<TVertex> Points(const TWire& w) { return Walk(const_cast<cPointList&>(w.Points)); }

// Coordinates are compared within 1e-9, not exactly, since they come out of double arithmetic; the
// ASSERT on the size returns before the loop could index past the shorter vector.
void ExpectPoints(const std::vector<TVertex>& got, const std::vector<TVertex>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "point " << i);
    EXPECT_NEAR(got[i].X, want[i].X, 1e-9);
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-9);
    EXPECT_NEAR(got[i].Z, want[i].Z, 1e-9);
  }
}

// Unit directions for the port cases below.
const TVertex PX{1, 0, 0}, NX{-1, 0, 0}, PY{0, 1, 0}, NY{0, -1, 0}, PZ{0, 0, 1};

// The shape of the path follows how the two end directions relate. For two +Y ends, (0,0,50) and
// (200,100,50), each end leaves 50 along +Y from the end lying further out, so the run lies at y =
// 100 + 50 = 150. With different heights, the run keeps the first end's height and the climb
// happens at the second end.
TEST(WirePath, PointListsForParallelOppositeAndPerpendicularEnds) {
  struct Case {
    const char* what;
    TVertex p1, d1, p2, d2;
    std::vector<TVertex> want;
  } const cases[] = {
      {"facing each other on one axis line", {55, 0, 50}, PX, {245, 0, 50}, NX, {{55, 0, 50}, {245, 0, 50}}},
      {"two +Y ports at one height", {0, 0, 50}, PY, {200, 0, 50}, PY,
       {{0, 0, 50}, {0, 50, 50}, {200, 50, 50}, {200, 0, 50}}},
      {"two +Y ports at 50 and 90", {0, 0, 50}, PY, {200, 0, 90}, PY,
       {{0, 0, 50}, {0, 50, 50}, {200, 50, 50}, {200, 50, 90}, {200, 0, 90}}},
      {"the same reversed: the run lies at 90", {200, 0, 90}, PY, {0, 0, 50}, PY,
       {{200, 0, 90}, {200, 50, 90}, {0, 50, 90}, {0, 50, 50}, {0, 0, 50}}},
      {"the end further out sets the depth", {0, 0, 50}, PY, {200, 100, 50}, PY,
       {{0, 0, 50}, {0, 150, 50}, {200, 150, 50}, {200, 100, 50}}},
      {"+X to +Y with one corner", {55, 0, 50}, PX, {300, 255, 50}, PY, {{55, 0, 50}, {300, 0, 50}, {300, 255, 50}}},
      {"perpendicular axis lines that miss", {55, 0, 50}, PX, {300, 255, 90}, PY,
       {{55, 0, 50}, {300, 0, 50}, {300, 0, 90}, {300, 255, 90}}},
      {"opposite, offset sideways and up", {55, 0, 50}, PX, {245, 100, 90}, NX,
       {{55, 0, 50}, {105, 0, 50}, {105, 100, 50}, {105, 100, 90}, {245, 100, 90}}},
      {"top to top", {0, 0, 105}, PZ, {300, 0, 105}, PZ,
       {{0, 0, 105}, {0, 0, 155}, {300, 0, 155}, {300, 0, 105}}},
  };
  // SCOPED_TRACE puts the case's description into every failure from ExpectPoints.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectPoints(Path(c.p1, c.d1, c.p2, c.d2), c.want);
  }
}

// When a and b share a height, the one corner takes b's X and a's Y, so (0,0,0) to (100,50,0) adds
// (100,0,0). When the heights differ, it takes b's X and Y at a's height. No corner is added when
// it would fall on a, or, as in the (100, 0.1, 0) case, when b is only 0.1 off the X line.
TEST(WirePath, CornerPointsRunHorizontallyFirst) {
  struct Case {
    TVertex a, b;
    std::vector<TVertex> want;
  } const cases[] = {
      {{0, 0, 0}, {0, 0, 100}, {}},                       // purely vertical: no corner
      {{0, 0, 0}, {100, 50, 0}, {{100, 0, 0}}},           // X first, then Y
      {{0, 0, 0}, {100, 50, 80}, {{100, 50, 0}}},         // diagonal leg at A's height
      {{0, 0, 0}, {0.2, 50, 80}, {{0.2, 50, 0}}},
      {{0, 0, 0}, {0, 50, 0}, {}},                        // the corner would be A itself
      {{0, 0, 0}, {100, 0.1, 0}, {}},
  };
  for (const Case& c : cases) {
    cPointList l;
    AddCornerPoints(c.a, c.b, &l);
    ExpectPoints(Walk(l), c.want);
  }
  // With a null list the call must return without writing; the only check is that it does not
  // crash.
  BuildWirePath({}, PX, {}, PY, nullptr);  // no list: nothing
}

// Type 0 is the only type without a stipple. Types 1 to 4 each have their own factor and pattern,
// and types past 4 (7, 255) get type 1's values.
TEST(WirePath, StippleTable) {
  struct Case {
    uint8_t type;
    bool stippled;
    int factor;
    uint16_t pattern;
  } const cases[] = {{0, false, 0, 0},     {1, true, 2, 0xFFC0}, {2, true, 2, 0xFF88}, {3, true, 2, 0xFF24},
                     {4, true, 3, 0xAAAA}, {7, true, 2, 0xFFC0}, {255, true, 2, 0xFFC0}};
  for (const Case& c : cases) {
    int f = 0;
    uint16_t p = 0;
    // f and p are checked only when a stipple is reported, so type 0 may leave them as they were.
    EXPECT_EQ(WireStipple(c.type, f, p), c.stippled) << int(c.type);
    if (c.stippled) {
      EXPECT_EQ(f, c.factor) << int(c.type);
      EXPECT_EQ(p, c.pattern) << int(c.type);
    }
  }
}

class WireTest : public WorkPickFixture {
 protected:
  // Comparing against Prt1 picks the opposite end of p's wire; an unconnected port gives nullptr.
  static PPort Far(PPort p) { return p->Wire ? (p->Wire->Prt1 == p ? p->Wire->Prt2 : p->Wire->Prt1) : nullptr; }
  std::vector<std::string> Messages() {
    std::vector<std::string> r;
    // Taking the recorded messages drains them, so each check sees only what came since the last
    // one.
    for (const auto& m : TakeRecordedOverlayMessages()) r.push_back(m.Text);
    return r;
  }
};

TEST_F(WireTest, CreateRoutesAndConnectsBothEnds) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({245, 255, 0});
  PPort pa = Port(a, 3, 12, true);
  PPort pb = Port(b, 2, 12, true);
  // The arguments after the ports are colour 4 and type 2, no reversal and identifier 0. Even with
  // 0, the created wire gets a valid identifier.
  PWire w = work->CreateWire(false, pa, pb, 4, 2, false, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsValidId(w->Id));
  EXPECT_EQ(work->FindWireById(w->Id), w);
  EXPECT_EQ(w->Color.Id, 4);
  EXPECT_EQ(w->TypeId, 2);
  for (PPort p : {pa, pb}) {
    EXPECT_TRUE(p->IsConnected);
    EXPECT_EQ(p->Wire, w);
    // Both ports were created selected; joining them clears that.
    EXPECT_FALSE(p->IsSelected);
  }
  // +X at (55, 0, 50) to -Y at (245, 200, 50): perpendicular, one corner.
  ExpectPoints(Points(*w), {{55, 0, 50}, {245, 0, 50}, {245, 200, 50}});

  // Reversing keeps the wire and its identifier and lays it out from the other end.
  const uint16_t id = w->Id;
  // The path is laid out again in reverse order. The wire count stays at 1 and the same pointer is
  // found under the old identifier.
  work->ReversePath(w);
  EXPECT_EQ(work->FindWireById(id), w);
  EXPECT_TRUE(w->ReversePath);
  ExpectPoints(Points(*w), {{245, 200, 50}, {245, 0, 50}, {55, 0, 50}});
  EXPECT_EQ(work->WireList->Count(), 1);
}

TEST_F(WireTest, AWireToANodeStartsAtItsCentre) {
  PObj n = Node({0, 0, 50});
  PObj d = Device({300, 0, 0});
  PPort pn = Port(n, 3, 0);
  PPort pd = Port(d, 4, 12);
  PWire w = work->CreateWire(false, pn, pd, 1, 0, false, 0);
  ASSERT_NE(w, nullptr);
  // The node end starts at the node's own centre with no port offset. The device port at x = 245
  // lies 55 in from the device at 300, so the path is one straight segment.
  ExpectPoints(Points(*w), {{0, 0, 50}, {245, 0, 50}});
}

TEST_F(WireTest, CreateRefusesWhatWouldBreakTheOneWirePerPortRule) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PObj c = Device({600, 0, 0});
  PPort a1 = Port(a, 3, 12), a2 = Port(a, 3, 13);
  PPort b1 = Port(b, 4, 12), b2 = Port(b, 4, 13);
  PPort c1 = Port(c, 4, 12);
  // Two ports of one device, or a missing port, are refused before any wire exists.
  EXPECT_EQ(work->CreateWire(false, a1, a2, 1, 0, false, 0), nullptr) << "two ports of one device";
  EXPECT_EQ(work->CreateWire(false, a1, nullptr, 1, 0, false, 0), nullptr);
  PWire w = work->CreateWire(false, a1, b1, 1, 0, false, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(work->CreateWire(false, a1, c1, 1, 0, false, 0), nullptr) << "a second wire on a port";
  EXPECT_EQ(work->CreateWire(false, c1, b1, 1, 0, false, 0), nullptr);
  EXPECT_EQ(a1->Wire, w);
  EXPECT_EQ(b1->Wire, w);
  EXPECT_FALSE(c1->IsConnected);
  // A placeholder never takes a wire.
  work->ShowSockets(true, 0, c);
  // ShowSockets makes placeholder ports on c's face 0, and one is looked up by its face position.
  PPort ph = work->FindPortByFacePos(c, 0, 0);
  ASSERT_TRUE(ph && ph->SocketOnly);
  EXPECT_EQ(work->CreateWire(false, b2, ph, 1, 0, false, 0), nullptr);
  EXPECT_FALSE(ph->IsConnected);
  // In place: only an existing wire, and only with its own ends.
  EXPECT_EQ(work->CreateWire(true, a1, b1, 1, 0, false, 1 + w->Id % 60000), nullptr);
  // In place with w's identifier but other ports is refused too. Colour 1 staying on w shows
  // nothing was half applied.
  EXPECT_EQ(work->CreateWire(true, a2, b2, 3, 1, false, w->Id), nullptr);
  EXPECT_FALSE(a2->IsConnected);
  EXPECT_EQ(w->Color.Id, 1);
  // With w's own ends, the in-place call restyles w and returns it, without adding a wire.
  ASSERT_EQ(work->CreateWire(true, a1, b1, 3, 4, true, w->Id), w);
  EXPECT_EQ(w->Color.Id, 3);
  EXPECT_EQ(w->TypeId, 4);
  EXPECT_EQ(work->WireList->Count(), 1);
}

TEST_F(WireTest, GivenIdentifiersAreKeptAndDuplicatesStayFindable) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PWire w1 = work->CreateWire(false, Port(a, 3, 0), Port(b, 4, 0), 1, 0, false, 77);
  PWire w2 = work->CreateWire(false, Port(a, 3, 1), Port(b, 4, 1), 1, 0, false, 77);
  ASSERT_TRUE(w1 && w2);
  // Two wires carry 77; the lookup returns the one created first, until it is deleted.
  EXPECT_EQ(work->FindWireById(77), w1);
  work->DeleteWire(w1);
  EXPECT_EQ(work->FindWireById(77), w2) << "the duplicate takes its place";
  work->DeleteWire(w2);
  EXPECT_EQ(work->FindWireById(77), nullptr);
  EXPECT_TRUE(work->WireList->IsEmpty());
}

TEST_F(WireTest, FindAndConnectJoinsTwoSelectedFreePortsInObjectOrder) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PPort a1 = Port(a, 3, 12, true);
  TakeRecordedOverlayMessages();
  // With only one selected port, the call fails and posts the prompt message.
  EXPECT_EQ(work->FindAndConnectWire(1, 0, false), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please select two ports and try it again."});
  Port(a, 3, 13, true);  // a second selected port on the same device does not count
  EXPECT_EQ(work->FindAndConnectWire(1, 0, false), nullptr);
  PPort b1 = Port(b, 4, 12, true);
  // The three arguments become colour, type and ReversePath. Prt1 is a's port and Prt2 is b's,
  // following the objects' order.
  PWire w = work->FindAndConnectWire(5, 3, true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Prt1, a1);
  EXPECT_EQ(w->Prt2, b1);
  EXPECT_EQ(w->Color.Id, 5);
  EXPECT_EQ(w->TypeId, 3);
  EXPECT_TRUE(w->ReversePath);
}

TEST_F(WireTest, ExchangeSwapsPartnersWithTheirStyles) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PObj c = Device({0, 300, 0});
  PObj d = Device({300, 300, 0});
  PPort pa = Port(a, 3, 12), pb = Port(b, 4, 12), pc = Port(c, 3, 12), pd = Port(d, 4, 12);
  ASSERT_NE(work->CreateWire(false, pa, pb, 2, 1, false, 0), nullptr);
  ASSERT_NE(work->CreateWire(false, pc, pd, 4, 3, true, 0), nullptr);
  pc->IsSelected = true;
  // pa is the port passed in and pc the selected one; the two swap far ends.
  work->ExchangePorts(pa);
  EXPECT_EQ(Far(pa), pd);
  EXPECT_EQ(Far(pc), pb);
  EXPECT_EQ(pa->Wire->Color.Id, 4) << "pa takes over pc's wire's style";
  EXPECT_EQ(pa->Wire->TypeId, 3);
  EXPECT_FALSE(pa->Wire->ReversePath);
  EXPECT_EQ(pc->Wire->Color.Id, 2);
  EXPECT_EQ(pc->Wire->TypeId, 1);
  EXPECT_EQ(work->WireList->Count(), 2);
  // The index still has two entries after the exchange, as many as the list.
  EXPECT_EQ(work->WireIndex.Size(), 2u);

  // With an unconnected partner the wire moves over.
  PPort free = Port(b, 4, 0, true);
  work->ExchangePorts(pa);
  EXPECT_FALSE(pa->IsConnected);
  EXPECT_EQ(Far(free), pd);
  EXPECT_EQ(work->WireList->Count(), 2);
}

TEST_F(WireTest, ExchangeThatWouldLoseOrSelfJoinAWireChangesNothing) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PObj c = Device({0, 300, 0});
  PPort pa = Port(a, 3, 12), pb = Port(b, 4, 12), pc = Port(c, 3, 12), pb2 = Port(b, 4, 13);
  PWire ab = work->CreateWire(false, pa, pb, 2, 1, false, 0);
  PWire cb = work->CreateWire(false, pc, pb2, 3, 0, false, 0);
  ASSERT_TRUE(ab && cb);
  TakeRecordedOverlayMessages();

  // The two ends of one wire.
  pb->IsSelected = true;
  // pa with pb selected would exchange a wire's two ends, which is refused with a message.
  work->ExchangePorts(pa);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The ports must not be connected by the same cable."});
  EXPECT_EQ(pa->Wire, ab);

  // pb (on b) would take over pc's partner pb2, also on b: refused before any wire goes.
  pb->IsSelected = false;
  pc->IsSelected = true;
  // The check runs before anything is removed, so both wires and their far ends stay as they were.
  work->ExchangePorts(pb);
  // Only the count is checked here; the message's text is not.
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(pa->Wire, ab) << "no wire was removed";
  EXPECT_EQ(pc->Wire, cb);
  EXPECT_EQ(Far(pb), pa);
  EXPECT_EQ(Far(pb2), pc);
  EXPECT_EQ(work->WireList->Count(), 2);

  // Without a second selected port: the message only.
  pc->IsSelected = false;
  // With nothing selected besides pa, only the prompt appears.
  work->ExchangePorts(pa);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please select two ports and try it again."});
  EXPECT_EQ(pa->Wire, ab);
}

TEST_F(WireTest, DrawnInItsColourAndLineStyle) {
  // Two wires across the top view at y = 0 (solid, red) and y = 200 (dots, green), seen from above.
  // Half a pixel off the rows' borders, so that each line falls on one row of pixels.
  PObj a = Device({-400, 2.5, 0});
  PObj b = Device({400, 2.5, 0});
  PObj c = Device({-400, 202.5, 0});
  PObj d = Device({400, 202.5, 0});
  ASSERT_NE(work->CreateWire(false, Port(a, 3, 12), Port(b, 4, 12), 0, 0, false, 0), nullptr);
  ASSERT_NE(work->CreateWire(false, Port(c, 3, 12), Port(d, 4, 12), 1, 4, false, 0), nullptr);
  Frame();
  SavePicture("wires");
  // Counts lit pixels between x = -300 and 300 on one row. It notes whether any of them has red or
  // green at more than twice each of the other channels.
  auto row = [&](double y, int& on, bool& red, bool& green) {
    on = 0;
    red = green = false;
    // GL rows count from the bottom, so the row from PixelY is flipped.
    const int py = kH - 1 - PixelY(y);
    for (int x = PixelX(-300); x <= PixelX(300); ++x) {
      // The line may fall on either pixel row next to its centre.
      THeadlessGl::Pixel best{0, 0, 0, 0};
      // Of the three rows around the centre, the brightest pixel is taken.
      for (int dy = -1; dy <= 1; ++dy) {
        const auto p = gl.At(x, py + dy);
        if (p.R + p.G + p.B > best.R + best.G + best.B) best = p;
      }
      // A summed level above 60 counts as lit, which keeps the dark floor out.
      if (best.R + best.G + best.B > 60) {
        ++on;
        red = red || (best.R > 60 && best.R > 2 * std::max(best.G, best.B));
        green = green || (best.G > 60 && best.G > 2 * std::max(best.R, best.B));
      }
    }
  };
  // Inclusive of both ends, hence the + 1.
  const int span = PixelX(300) - PixelX(-300) + 1;
  int on = 0;
  bool red = false, green = false;
  row(2.5, on, red, green);
  EXPECT_TRUE(red);
  // Up to two pixels may be missed at the ends.
  EXPECT_GE(on, span - 2) << "a solid wire is continuous";
  row(202.5, on, red, green);
  EXPECT_TRUE(green);
  // Between a quarter and three quarters lit shows dots with gaps rather than a solid or missing
  // line.
  EXPECT_GT(on, span / 4) << "the dotted wire shows";
  EXPECT_LT(on, span * 3 / 4) << "and has gaps";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // One wire alone, or the whole pass, leaves the state as the frame expects it.
  auto expectRestored = [] {
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE);
  };
  work->WireList->Count();  // the cursor on the dotted wire
  // Current is cast to the wire type, and drawing this one wire alone must restore the state as
  // well.
  work->DrawWire(static_cast<PWire>(work->WireList->Current()));
  expectRestored();
  work->DrawWires();
  expectRestored();
}

}  // namespace
