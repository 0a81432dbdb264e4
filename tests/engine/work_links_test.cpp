// Links: creation and its refusals, restyling and deleting the link of the two selected objects in
// either order, links dropped when an object goes, and a link drawn in its colour and line style.
#include <string>
#include <vector>

#include "tests/engine/work_pick_fixture.h"

namespace {

class LinkTest : public WorkPickFixture {
 protected:
  std::vector<std::string> Messages() {
    std::vector<std::string> r;
    for (const auto& m : TakeRecordedOverlayMessages()) r.push_back(m.Text);
    return r;
  }
  std::vector<PLink> Links() {
    std::vector<PLink> r;
    for (work->LinkList->First(); !work->LinkList->Eof(); work->LinkList->Next())
      r.push_back(static_cast<PLink>(work->LinkList->Current()));
    return r;
  }
  static void Select(std::initializer_list<PObj> objs) {
    for (PObj o : objs) o->IsSelected = true;
  }
};

TEST_F(LinkTest, CreateRefusesSameObjectsAndUnknownIdsAndKeepsGivenOnes) {
  EXPECT_EQ(work->CreateLink(false, 5, 5, 0, 0, 0), nullptr);
  EXPECT_EQ(work->CreateLink(true, 3, 7, 0, 0, 99), nullptr) << "no link 99 to update";
  EXPECT_TRUE(work->LinkList->IsEmpty());

  PLink l = work->CreateLink(false, 3, 7, 2, 1, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(IsValidId(l->Id));
  EXPECT_EQ(work->FindLinkById(l->Id), l);
  EXPECT_EQ(l->Color.Id, 2) << "blue";
  EXPECT_EQ(l->TypeId, 1) << "dash";
  EXPECT_EQ(l->ObjId1, 3);
  EXPECT_EQ(l->ObjId2, 7);

  // A file's identifiers are kept; a duplicate stays findable once the first goes.
  PLink a = work->CreateLink(false, 1, 2, 0, 0, 40);
  PLink b = work->CreateLink(false, 2, 3, 9, 9, 40);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Color.Id, ColorPresetFallback) << "an unknown colour reads as white";
  EXPECT_EQ(work->FindLinkById(40), a);
  work->DeleteLink(a);
  EXPECT_EQ(work->FindLinkById(40), b);
  work->DeleteLink(a);  // no longer in the list: nothing
  EXPECT_EQ(work->LinkList->Count(), 2);

  // Updating in place keeps the record and its place in the list.
  EXPECT_EQ(work->CreateLink(true, 7, 3, 4, 3, l->Id), l);
  EXPECT_EQ(Links().front(), l);
  EXPECT_EQ(l->ObjId1, 7);
  EXPECT_EQ(l->Color.Id, 4);

  // Without a project nothing is made; collecting finds nothing to drop and says nothing; deleting
  // the selection's link says in red that there is no selected pair.
  work->DestroyProject();
  TakeRecordedOverlayMessages();
  EXPECT_EQ(work->CreateLink(false, 1, 2, 0, 0, 0), nullptr);
  work->DelGarbageLinks();
  EXPECT_EQ(work->LinkList, nullptr);
  EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
  work->FindAndDeleteLink();
  const auto told = TakeRecordedOverlayMessages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].Text, "Please select two objects and try it again.");
  EXPECT_EQ(told[0].Color.R, 1.0f);
  EXPECT_EQ(told[0].Color.G, 0.2f);
  EXPECT_EQ(told[0].Color.B, 0.2f);
  EXPECT_EQ(work->LinkList, nullptr);
}

TEST_F(LinkTest, TheSelectedPairIsRestyledAndDeletedInEitherStoredOrder) {
  PObj a = Device({-200, 0, 0});
  PObj b = Device({200, 0, 0});
  PObj c = Node({0, 200, 10});

  // Fewer than two selected: told, nothing made.
  Select({a});
  EXPECT_EQ(work->FindAndConnectLink(1, 0), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please select two objects and try it again."});
  work->FindAndDeleteLink();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please select two objects and try it again."});
  EXPECT_TRUE(work->LinkList->IsEmpty());

  // Applying twice with other colours leaves one link, styled as last applied.
  Select({b});
  PLink l = work->FindAndConnectLink(1, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->ObjId1, a->Id);
  EXPECT_EQ(l->ObjId2, b->Id);
  EXPECT_EQ(work->FindAndConnectLink(4, 3), l);
  EXPECT_EQ(work->LinkList->Count(), 1);
  EXPECT_EQ(l->Color.Id, 4);
  EXPECT_EQ(l->TypeId, 3);

  // A link stored against the list order (as a file may hold it) is still the pair's link.
  PLink back = work->CreateLink(false, c->Id, a->Id, 0, 0, 0);
  a->IsSelected = b->IsSelected = false;
  Select({a, c});
  EXPECT_EQ(work->FindExistingLink(a, c), back);
  EXPECT_EQ(work->FindAndConnectLink(5, 2), back);
  EXPECT_EQ(work->LinkList->Count(), 2);
  EXPECT_EQ(back->ObjId1, c->Id) << "restyling keeps the stored order";
  EXPECT_EQ(back->Color.Id, 5);
  const uint16_t backId = back->Id;
  work->FindAndDeleteLink();
  EXPECT_EQ(Links(), std::vector<PLink>{l});
  EXPECT_EQ(work->FindLinkById(backId), nullptr);

  // A pair without a link: deleting does nothing.
  work->FindAndDeleteLink();
  EXPECT_EQ(Links(), std::vector<PLink>{l});
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LinkTest, LinksGoWithTheirObjects) {
  PObj a = Device({-200, 0, 0});
  PObj b = Device({200, 0, 0});
  PObj c = Node({0, 200, 10});
  PObj lamp = work->CreateLight(false, true, 6, {0, -200, 0}, 100, 0.6f, 0, 0);
  ASSERT_NE(lamp, nullptr);
  // A file's duplicate identifier: once the first holder goes, the second is found by it.
  work->CreateLink(false, b->Id, a->Id, 0, 0, 500);
  PLink dup = work->CreateLink(false, c->Id, lamp->Id, 0, 0, 500);
  const uint16_t abId = work->CreateLink(false, a->Id, b->Id, 0, 0, 0)->Id;
  work->CreateLink(false, b->Id, c->Id, 0, 0, 0);
  PLink ca = work->CreateLink(false, c->Id, a->Id, 0, 0, 0);
  PLink lampA = work->CreateLink(false, lamp->Id, a->Id, 0, 0, 0);
  // A project file may name an object that is not there: the link waits for the next collection.
  PLink dangling = work->CreateLink(false, b->Id, 60000, 0, 0, 0);
  const uint16_t danglingId = dangling->Id;
  EXPECT_EQ(work->LinkList->Count(), 7);

  EXPECT_EQ(work->DeleteObj(b), 1);
  EXPECT_EQ(Links(), (std::vector<PLink>{dup, ca, lampA})) << "deleting b drops every link of b at once";
  EXPECT_EQ(work->FindLinkById(500), dup);
  EXPECT_EQ(work->FindLinkById(danglingId), nullptr);
  EXPECT_EQ(work->FindLinkById(abId), nullptr);

  // Several selected objects deleted in one walk, the lamp among them.
  lamp->IsSelected = c->IsSelected = true;
  EXPECT_EQ(work->DeleteObj(nullptr), 2);
  EXPECT_TRUE(work->LinkList->IsEmpty());
}

TEST_F(LinkTest, DrawnInItsColourAndLineStyleBetweenTheObjects) {
  // Seen from above: a solid red link at y = 2.5 and a link of style 9 (drawn as style 1's dash)
  // in green at y = 202.5, half a pixel off the rows' borders so each falls on one row.
  PObj a = Node({-400, 2.5, 10});
  PObj b = Node({400, 2.5, 10});
  PObj c = Node({-400, 202.5, 10});
  PObj d = Node({400, 202.5, 10});
  ASSERT_NE(work->CreateLink(false, a->Id, b->Id, 0, 0, 0), nullptr);
  ASSERT_NE(work->CreateLink(false, c->Id, d->Id, 1, 9, 0), nullptr);
  // A link to a missing object draws nothing.
  ASSERT_NE(work->CreateLink(false, a->Id, 60000, 2, 0, 0), nullptr);
  Frame();
  SavePicture("links");
  auto row = [&](double y, int& on, bool& red, bool& green, bool& blue) {
    on = 0;
    red = green = blue = false;
    const int py = kH - 1 - PixelY(y);
    for (int x = PixelX(-300); x <= PixelX(300); ++x) {
      THeadlessGl::Pixel best{0, 0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy) {
        const auto p = gl.At(x, py + dy);
        if (p.R + p.G + p.B > best.R + best.G + best.B) best = p;
      }
      if (best.R + best.G + best.B > 60) {
        ++on;
        red = red || (best.R > 60 && best.R > 2 * std::max(best.G, best.B));
        green = green || (best.G > 60 && best.G > 2 * std::max(best.R, best.B));
        blue = blue || (best.B > 60 && best.B > 2 * std::max(best.R, best.G));
      }
    }
  };
  const int span = PixelX(300) - PixelX(-300) + 1;
  int on = 0;
  bool red = false, green = false, blue = false;
  row(2.5, on, red, green, blue);
  EXPECT_TRUE(red);
  EXPECT_FALSE(blue) << "the link to a missing object is not drawn";
  EXPECT_GE(on, span - 2) << "a solid link is continuous";
  row(202.5, on, red, green, blue);
  EXPECT_TRUE(green);
  EXPECT_GT(on, span / 2) << "the dashed link shows";
  EXPECT_LT(on, span - 10) << "and has gaps";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  auto expectRestored = [] {
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE);
  };
  work->DrawLinks();
  expectRestored();
  for (PLink l : Links()) work->DrawLink(l);
  expectRestored();
  work->DrawLink(nullptr);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
