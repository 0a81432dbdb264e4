// Links: logical connections between two objects, kept by object identifier and drawn as a
// straight, optionally stippled, line between the objects' positions. Creation and restyling from
// the two selected objects, look-up, deletion and the removal of links whose objects are gone.
#include <array>
#include <unordered_set>
#include <vector>

#include "engine/gl/colors.h"
#include "engine/gl/gl.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"

namespace {

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};
const char* const NeedTwoObjects = "Please select two objects and try it again.";

}  // namespace

// ---- Look-up

PLink cWork::FindLinkById(uint16_t Id) const {
  if (!LinkList || Id == 0) return nullptr;
  return LinkIndex.Find(Id);
}

uint16_t cWork::CreateLinkId() const {
  return DrawFreeId([this](uint16_t id) { return LinkIndex.Contains(id); });
}

void cWork::ReindexLinkIds(const std::vector<uint16_t>& Ids) {
  if (!LinkList || FLinkIdDuplicates <= 0 || Ids.empty()) return;
  const std::unordered_set<uint16_t> wanted(Ids.begin(), Ids.end());
  LinkList->PushLocation();
  for (LinkList->First(); !LinkList->Eof() && FLinkIdDuplicates > 0; LinkList->Next()) {
    auto* l = static_cast<PLink>(LinkList->Current());
    if (l && wanted.count(l->Id) && LinkIndex.Add(l->Id, l)) --FLinkIdDuplicates;
  }
  LinkList->PopLocation();
}

// ---- Creation and deletion

PLink cWork::CreateLink(bool UpdateOnly, uint16_t ObjId1, uint16_t ObjId2, uint8_t ColorId, uint8_t TypeId,
                        uint16_t LinkId) {
  if (!LinkList || ObjId1 == ObjId2) return nullptr;
  PLink l = nullptr;
  if (UpdateOnly) {
    l = FindLinkById(LinkId);
    if (!l) return nullptr;
  } else {
    uint16_t id = LinkId;
    if (id == 0) {
      id = CreateLinkId();
      if (id == 0) {
        ShowMsg("Link not created: no free identifier", MsgRed);
        return nullptr;
      }
    }
    l = new TLink();
    l->Id = id;
  }
  l->Color = ExtColorPreset(ColorId);
  l->TypeId = TypeId;
  l->ObjId1 = ObjId1;
  l->ObjId2 = ObjId2;
  if (!UpdateOnly) {
    LinkList->Add(l);
    // A duplicate from a file keeps the first link indexed.
    if (!LinkIndex.Add(l->Id, l)) ++FLinkIdDuplicates;
  }
  return l;
}

void cWork::DeleteLink(PLink Link) {
  if (!Link || !LinkList || !LinkList->MoveToP(Link)) return;
  LinkList->Delete();
  const uint16_t id = Link->Id;
  const bool indexed = LinkIndex.Remove(id, Link);
  if (!indexed && FLinkIdDuplicates > 0) --FLinkIdDuplicates;
  ForgetReferences(Link);
  delete Link;
  if (indexed) ReindexLinkIds({id});
}

// Objects are looked up in their index, never by walking ObjList: this runs from inside object
// deletions that are themselves walking it.
void cWork::DelGarbageLinks() {
  if (!LinkList) return;
  std::vector<uint16_t> freedIds;
  for (LinkList->First(); !LinkList->Eof();) {
    auto* l = static_cast<PLink>(LinkList->Current());
    if (!l || (FindObjectById(l->ObjId1) && FindObjectById(l->ObjId2))) {
      LinkList->Next();
      continue;
    }
    LinkList->Delete();
    if (LinkIndex.Remove(l->Id, l)) freedIds.push_back(l->Id);
    else if (FLinkIdDuplicates > 0) --FLinkIdDuplicates;
    ForgetReferences(l);
    delete l;
    if (LinkList->IsEmpty()) break;
  }
  ReindexLinkIds(freedIds);
}

// The object deletions call this once they are done.
void cWork::DropDeadLinks() { DelGarbageLinks(); }

// ---- The two selected objects

bool cWork::FindTwoObjects(PObj& Obj1, PObj& Obj2) {
  Obj1 = Obj2 = nullptr;
  if (!ObjList) return false;
  ObjList->PushLocation();
  for (ObjList->First(); !ObjList->Eof() && !Obj2; ObjList->Next()) {
    auto* o = static_cast<PObj>(ObjList->Current());
    if (!o || !o->IsSelected) continue;
    if (!Obj1) Obj1 = o;
    else Obj2 = o;
  }
  ObjList->PopLocation();
  if (!Obj2) Obj1 = nullptr;
  return Obj2 != nullptr;
}

// Either order counts: a link read from a file may name its objects against the list order, and
// it must still be found to be restyled or deleted.
PLink cWork::FindExistingLink(PObj Obj1, PObj Obj2) {
  if (!LinkList || !Obj1 || !Obj2) return nullptr;
  const uint16_t a = Obj1->Id, b = Obj2->Id;
  PLink found = nullptr;
  LinkList->PushLocation();
  for (LinkList->First(); !LinkList->Eof(); LinkList->Next()) {
    auto* l = static_cast<PLink>(LinkList->Current());
    if (l && ((l->ObjId1 == a && l->ObjId2 == b) || (l->ObjId1 == b && l->ObjId2 == a))) {
      found = l;
      break;
    }
  }
  LinkList->PopLocation();
  return found;
}

PLink cWork::FindAndConnectLink(uint8_t ColorId, uint8_t TypeId) {
  PObj o1 = nullptr, o2 = nullptr;
  if (!FindTwoObjects(o1, o2)) {
    ShowMsg(NeedTwoObjects, MsgRed);
    return nullptr;
  }
  if (PLink l = FindExistingLink(o1, o2)) return CreateLink(true, l->ObjId1, l->ObjId2, ColorId, TypeId, l->Id);
  return CreateLink(false, o1->Id, o2->Id, ColorId, TypeId, 0);
}

void cWork::FindAndDeleteLink() {
  PObj o1 = nullptr, o2 = nullptr;
  if (!FindTwoObjects(o1, o2)) {
    ShowMsg(NeedTwoObjects, MsgRed);
    return;
  }
  DeleteLink(FindExistingLink(o1, o2));
}

// ---- Drawing

namespace {

// One line strip from the first object's position to the second's; a missing object gives no vertex.
void LinkStrip(const cWork& w, const TLink& l) {
  glColor3f(l.Color.RGBA.R, l.Color.RGBA.G, l.Color.RGBA.B);
  glBegin(GL_LINE_STRIP);
  for (uint16_t id : {l.ObjId1, l.ObjId2})
    if (const TObj* o = w.FindObjectById(id)) glVertex3d(o->Pos.X, o->Pos.Y, o->Pos.Z);
  glEnd();
}

}  // namespace

void cWork::DrawLink(PLink Link) {
  if (!Link) return;
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  int factor = 0;
  uint16_t pattern = 0;
  const bool stippled = WireStipple(Link->TypeId, factor, pattern);  // links share the wires' styles
  if (stippled) {
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glLineStipple(factor, pattern);
    glEnable(GL_LINE_STIPPLE);
  }
  LinkStrip(*this, *Link);
  if (stippled) glPopAttrib();
  glDisable(GL_LINE_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}

void cWork::DrawLinks() {
  if (!LinkList || LinkList->IsEmpty()) return;
  // A software renderer pays dearly for each stipple change, so the links are drawn grouped by
  // line style (in list order within a group); lines of one pass overlap too little for the order
  // to show.
  constexpr int kStyles = 5;
  std::array<std::vector<const TLink*>, kStyles> groups;
  for (LinkList->First(); !LinkList->Eof(); LinkList->Next())
    if (const auto* l = static_cast<const TLink*>(LinkList->Current()))
      groups[l->TypeId < kStyles ? l->TypeId : 1].push_back(l);  // unknown styles draw as style 1

  // The state of DrawLink, set once for the whole pass.
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
  for (int style = 0; style < kStyles; ++style) {
    if (groups[style].empty()) continue;
    int factor = 0;
    uint16_t pattern = 0;
    if (WireStipple(static_cast<uint8_t>(style), factor, pattern)) {
      glLineStipple(factor, pattern);
      glEnable(GL_LINE_STIPPLE);
    } else {
      glDisable(GL_LINE_STIPPLE);
    }
    for (const TLink* l : groups[style]) LinkStrip(*this, *l);
  }
  glPopAttrib();
  glDisable(GL_LINE_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}
