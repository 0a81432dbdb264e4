// The scene's answers to the picking layer's events: the placement pin, creation by a click on a
// floor, selection, deletion by click, position picks, dragging the selection horizontally or
// vertically with axis locks (and cancelling it), and the popup-menu request served after the frame.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "base/support.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"
#include "engine/model/work.h"
#include "engine/view/camera.h"
#include "engine/view/selection.h"

namespace {

// Colours of the status messages: yellow names the drag mode, green gives key hints and red
// reports a cancel.
const TGlColor MsgYellow{1.0f, 1.0f, 0.2f, 1.0f};
const TGlColor MsgGreen{0.2f, 1.0f, 0.2f, 1.0f};
const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

// A horizontal direction shorter than this gives no usable vertical plane.
constexpr double MinHorizontal = 1e-6;

// The four create acts share one path through the floor handling of both PointedObject and
// ClickedObject.
bool IsCreateAct(TAct a) {
  return a == ActCreateDevice || a == ActCreateNode || a == ActCreateLight || a == ActCreateDisplay;
}

}  // namespace

void cWork::SelectionDebug(const std::string& Msg) {
  if (OnNotifyDebug) OnNotifyDebug(Msg);
}

// ---- Drag

void cWork::EndDrag() {
  TrackInfo.Prepare = false;
  TrackInfo.Active = false;
  // This undoes the hiding that PointedObject sets up when a drag is prepared, as well as the
  // drag's auxiliary plane.
  DeleteAuxPlane();
  UnHideAll();
}

const std::vector<PObj>& cWork::ObjArray() {
  // The cached array is rebuilt only when ObjList's version differs from the recorded one, and
  // null entries are left out. The returned reference is valid until the next rebuild.
  if (ObjList && FObjArrayVersion != ObjList->Version()) {
    FObjArray.clear();
    for (ObjList->First(); !ObjList->Eof(); ObjList->Next())
      if (auto* o = static_cast<PObj>(ObjList->Current())) FObjArray.push_back(o);
    FObjArrayVersion = ObjList->Version();
  }
  return FObjArray;
}

// Moves every selected object, in ObjList order, to the drag point plus its offset. The drag point
// is first raised as far as needed to keep every dragged object above the ground.
void cWork::MoveDragged() {
  if (!ObjList) return;
  double minZ = TrackInfo.ActPoint.Z;
  // Each object ends at ActPoint + Del, so its Z is ActPoint.Z + Del.Z. Raising ActPoint.Z to at
  // least -Del.Z keeps that at zero or above. For example, with ActPoint.Z 5 and Del.Z -12,
  // ActPoint.Z becomes 12 and the object lands at Z 0.
  for (PObj o : SelList) minZ = std::max(minZ, -o->Del.Z);
  TrackInfo.ActPoint.Z = minZ;
  // The objects come from an array, so the selection flags of those ahead can be asked for early.
  const std::vector<PObj>& objs = ObjArray();
  const size_t n = objs.size();
  constexpr size_t kAhead = 8;
  // FDragged is a reused member vector, cleared here so it holds only this step's objects.
  FDragged.clear();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&objs[i + kAhead]->IsSelected);
    PObj o = objs[i];
    if (!o->IsSelected) continue;
    o->Pos = VecAdd(TrackInfo.ActPoint, o->Del);
    FDragged.push_back(o);
  }
  ObjectsMoved(FDragged);
}

bool cWork::CancelMoveAndUndo() {
  // When no drag is prepared or running, nothing changes and false is returned.
  if (!TrackInfo.Prepare && !TrackInfo.Active) return false;
  // This is read before EndDrag clears Active.
  const bool moved = TrackInfo.Active;
  EndDrag();
  // The held button no longer counts as held, so the drag does not start again at once.
  if (Selection) Selection->Mouse3D.LeftDown = Selection->Mouse3D.RightDown = false;
  // Objects are restored only if the drag was running. Del was taken at its start as Pos -
  // IniPoint, so IniPoint + Del is each object's starting position.
  if (moved && ObjList) {
    std::vector<PObj> back;
    for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
      auto* o = static_cast<PObj>(ObjList->Current());
      if (!o || !o->IsSelected) continue;
      o->Pos = VecAdd(TrackInfo.IniPoint, o->Del);
      back.push_back(o);
    }
    ObjectsMoved(back);
  }
  ShowMsg("Displacement canceled", MsgRed);
  return true;
}

// ---- Pointed

void cWork::PointedObject(void* RefData, uint8_t RefType, const TVertex& Pos, double /*Dis*/,
                          TMouseButton DownButton, bool Selected) {
  // For the create acts, an unselected hit clears the tracking. The first selected hit on a floor
  // arms Prepare with that floor, and each later hit sets Active and moves ActPoint to the hit.
  if (IsCreateAct(Act)) {
    if (RefType != KndFloor || !RefData) return;
    if (!Selected) {
      TrackInfo.Prepare = false;
      TrackInfo.Active = false;
    } else if (!TrackInfo.Prepare) {
      TrackInfo.Prepare = true;
      TrackInfo.RefData = RefData;
      TrackInfo.RefKind = KndFloor;
    } else {
      TrackInfo.Active = true;
      TrackInfo.ActPoint = Pos;
    }
    return;
  }

  if (Act == ActMoveObj) {
    // Releasing the buttons ends any drag in progress.
    if (DownButton == mbNone) {
      if (TrackInfo.Prepare || TrackInfo.Active) EndDrag();
      return;
    }
    // Preparation happens once per drag. The left button gives a horizontal plane at the lead
    // object's height, and any other button gives a vertical one.
    if (!TrackInfo.Prepare) {
      ProjectModified.store(true);
      PObj lead = nullptr;
      // With an empty selection there is no lead, so Prepare stays false and no drag starts.
      if (!SelListGetLast(lead)) return;
      TrackInfo.Prepare = true;
      TrackInfo.RefData = lead;
      TrackInfo.RefKind = lead->Kind;
      const size_t n = SelList.size();
      // For example, three selected objects give ", 3 objects", while one gives an empty suffix.
      const std::string count = n < 2 ? "" : ", " + std::to_string(n) + " objects";
      if (DownButton == mbLeft) {
        CreateAuxPlane(lead->Pos, {0, 0, 1}, {0, 1, 0}, false);
        TrackInfo.FollowPlane = 0;
        ShowMsg("Horizontal displacement" + count, MsgYellow);
        ShowMsg("Use <CTRL> or <SHIFT> keys to move objects parallel to the axis Y or X respectively", MsgGreen);
      } else {
        // A vertical plane through the object facing the camera.
        TVertex eye = lead->Pos;
        double heading = 0;
        if (Camera) {
          std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
          eye = Camera->Src;
          heading = Camera->AngH;
        }
        const TVertex n3 = VecNormalize(VecSub(eye, lead->Pos));
        TVertex nh{n3.X, n3.Y, 0};
        TVertex aux = n3;
        // When the camera is straight above or below the lead object, the eye direction has no
        // usable horizontal part. The normal then comes from the camera heading instead.
        if (std::hypot(nh.X, nh.Y) < MinHorizontal) {
          // Camera straight above or below: the plane faces back along the camera's heading.
          const double rad = heading * DegreeFactor;
          // The heading is converted by DegreeFactor, so heading 0 gives the normal (0, -1, 0).
          nh = {-std::sin(rad), -std::cos(rad), 0};
          aux = {0, 0, 1};
        }
        CreateAuxPlane(lead->Pos, VecNormalize(nh), aux, false);
        TrackInfo.FollowPlane = 1;
        ShowMsg("Vertical displacement" + count, MsgYellow);
        ShowMsg("Use <CTRL> or <SHIFT> keys to move objects parallel to the axis Z or USER respectively", MsgGreen);
      }
      if (Selection) {
        // EndDrag's UnHideAll reverses this hiding.
        Selection->HideType(true, KndAux);
        Selection->InvertHideAll();
      }
      ShowMsg("Use <ESCAPE> to cancel displacement", MsgGreen);
      return;
    }
    // Once prepared, the drag is driven only by selected hits on the auxiliary plane.
    if (RefType != KndAux || !Selected) return;
    // The first hit fixes IniPoint. Each selected object's Del is its offset from that point, and
    // MoveDragged keeps these offsets, so the group moves rigidly.
    if (!TrackInfo.Active) {
      TrackInfo.Active = true;
      TrackInfo.IniPoint = Pos;
      TrackInfo.ActPoint = Pos;
      TrackInfo.BakPoint = Pos;
      for (PObj o : SelList) o->Del = VecSub(o->Pos, TrackInfo.IniPoint);
      return;
    }
    // The modifier locks work as follows. On the horizontal plane CTRL changes only Y and SHIFT
    // only X. On the vertical plane CTRL changes only Z and SHIFT X and Y. CTRL wins when both are
    // held.
    const uint16_t mods = ModifierKeys.load();
    const bool ctrl = (mods & ModCtrl) != 0, shift = (mods & ModShift) != 0;
    TVertex& a = TrackInfo.ActPoint;
    if (TrackInfo.FollowPlane == 0) {
      if (ctrl) a.Y = Pos.Y;
      else if (shift) a.X = Pos.X;
      else a = Pos;
    } else {
      if (ctrl) a.Z = Pos.Z;
      else if (shift) {
        a.X = Pos.X;
        a.Y = Pos.Y;
      } else {
        a = Pos;
      }
    }
    // Objects move only when SameVertex finds the locked point farther than 0.01 from BakPoint.
    // BakPoint records the raw hit, not the locked point.
    if (!SameVertex(a, TrackInfo.BakPoint, 0.01)) {
      TrackInfo.BakPoint = Pos;
      MoveDragged();
    }
    return;
  }

  // Hovering sets Pause and only records the position. A selected hit also reports it through
  // OnPickPos with true, where a click reports false.
  if (Act == ActPickPos) {
    if (RefType == KndFloor && RefData) {
      auto* f = static_cast<PFloor>(RefData);
      PickInfo.Pause = !Selected;
      PickInfo.Position = Pos;
      PickInfo.RefData = f;
      PickInfo.RefKind = KndFloor;
      if (Selected && OnPickPos) OnPickPos(PickInfo.PrevAct, PickInfo.Position, f->Name, f->Id, true);
    } else if (RefType == KndAux) {
      PickInfo.Pause = !Selected;
      PickInfo.Position = Pos;
      PickInfo.RefData = RefData;
      PickInfo.RefKind = KndAux;
      if (Selected && OnPickPos) OnPickPos(PickInfo.PrevAct, PickInfo.Position, "", 0, true);
    }
  }
}

// ---- Clicked

void cWork::ClickedObject(void* RefData, uint8_t RefType, const TVertex& Pos, double /*Dis*/,
                          TMouseButton ClickButton) {
  if (!RefData) return;
  // finalPick ends a pick: it removes the plane, unhides everything, clears Pause and reports the
  // final position.
  auto finalPick = [&](TKnd kind, const std::string& name, uint16_t id) {
    DeleteAuxPlane();
    UnHideAll();
    PickInfo.Pause = false;
    PickInfo.Position = Pos;
    PickInfo.RefData = RefData;
    PickInfo.RefKind = kind;
    if (OnPickPos) OnPickPos(PickInfo.PrevAct, PickInfo.Position, name, id, false);
  };

  if (ClickButton == mbLeft) {
    switch (RefType) {
      case KndFloor: {
        auto* f = static_cast<PFloor>(RefData);
        if (IsCreateAct(Act)) {
          // Without a CreateParams provider, default-constructed parameters are used.
          const TCreateParams p = Shell.CreateParams ? Shell.CreateParams() : TCreateParams{};
          ProjectModified.store(true);
          // A node is created 50 above the clicked point and every other kind at the point itself.
          // Each records the clicked floor's Id.
          if (Act == ActCreateDevice)
            CreateDevice(false, Pos, p.DevColorId, DeviceSize, p.DevName, p.DevDesc, p.DevUID, p.DevTexRot, f->Id, 0);
          else if (Act == ActCreateNode)
            CreateNode(false, VecAdd(Pos, TVertex{0, 0, 50}), p.NodeColorId, NodeSize, p.NodeLabel,
                       p.NodeConcealable, f->Id, 0);
          else if (Act == ActCreateLight)
            CreateLight(false, p.LightActive, p.LightColorId, Pos, p.LightHeight, p.LightIntensity, f->Id, 0);
          else
            CreateDisplay(false, Pos, p.DisAngle, p.DisSelfIllum, p.DisAutoPlay, p.DisLoopedPlay, p.DisKind, p.DisName,
                          p.DisDesc, p.DisVideoFile, p.DisPictureFile, f->Id, 0);
        } else if (Act == ActPickPos) {
          finalPick(KndFloor, f->Name, f->Id);
        }
        return;
      }
      case KndDevice:
      case KndNode: {
        auto* o = static_cast<PObj>(RefData);
        // While nodes are not shown, clicks on concealable nodes are ignored.
        if (RefType == KndNode && !FShowNodes && o->Mai && o->Mai->Concealable) return;
        // While faces are being chosen, clicks on the object pick faces and sockets, not the object.
        if (o->Mai && o->Mai->SelectFace) {
          PortClicked(o, Pos);
          // PortClicked may deselect the object, so the shadow scale is recomputed for its new
          // state: glow when selected, shadow otherwise, times Radio.
          if (o->Shadow) {
            TShadow& sh = *o->Shadow;
            sh.FScale = (o->IsSelected ? GlowScale(o->Kind, sh.Distance) : ShadowScale(o->Kind, sh.Distance)) * sh.Radio;
          }
          return;
        }
        if (Act == ActDeleteObj) {
          ProjectModified.store(true);
          DeleteObj(o);
          return;
        }
        // Outside the delete act, a left click toggles the object's selection.
        SetSelected(o, !o->IsSelected);
        return;
      }
      case KndPort: {
        auto* port = static_cast<PPort>(RefData);
        // Clicking a placeholder turns it into a real port, while clicking a real port toggles its
        // selection.
        if (port->SocketOnly) PortFromPlaceholder(port);
        else port->IsSelected = !port->IsSelected;
        return;
      }
      case KndLight: {
        auto* o = static_cast<PObj>(RefData);
        // A light without light data is ignored.
        if (!o->Lig) return;
        ProjectModified.store(true);
        TurnLight(o, !o->Lig->Active);
        return;
      }
      case KndDisplay:
        DisplayClicked(static_cast<PObj>(RefData));
        return;
      case KndAux:
        if (Act == ActPickPos) finalPick(KndAux, "", 0);
        return;
      default:
        return;
    }
  }

  if (ClickButton == mbRight) {
    // A right click only records the menu request, and ProcessPostSel serves it after the frame.
    // The point is the 2D mouse position, or zero when there is no Selection.
    auto schedule = [&](TKnd kind) {
      MenuInfo.Scheduled = true;
      MenuInfo.Point = Selection ? Selection->Mouse3D.Position2D : TPoint{};
      MenuInfo.RefData = RefData;
      MenuInfo.RefKind = kind;
    };
    switch (RefType) {
      case KndFloor:
      case KndLight:
      case KndDisplay:
        schedule(static_cast<TKnd>(RefType));
        return;
      case KndDevice:
      case KndNode:
        // A device or node is selected before its menu is scheduled.
        SetSelected(static_cast<PObj>(RefData), true);
        schedule(static_cast<TKnd>(RefType));
        return;
      case KndPort: {
        auto* port = static_cast<PPort>(RefData);
        if (port->SocketOnly) return;  // a placeholder has no menu
        port->IsSelected = true;
        schedule(KndPort);
        return;
      }
      default:
        return;
    }
  }
}

// ---- After the frame, selection and deletion

void cWork::ProcessPostSel() {
  if (!MenuInfo.Scheduled) return;
  // The flag is cleared before OnMenu, so each scheduled request yields one call.
  MenuInfo.Scheduled = false;
  if (OnMenu) OnMenu();
}

// Step one of a deselection for one object: its selection, shown sockets, port selector and port
// selection all go, so no picking shape stays behind for a port.
void cWork::DeselectObject(PObj Obj) {
  if (!Obj) return;
  if (Obj->IsSelected) SetSelected(Obj, false);
  if (!Obj->Mai) return;
  // For every face that shows its sockets, ShowSockets(false) frees that face's placeholders.
  for (uint8_t f = 0; f < FaceCount; ++f)
    if (Obj->Mai->ShowSockets[f]) ShowSockets(false, f, Obj);
  if (Obj->Mai->SelectPort) ShowPortSelector(false, Obj);
  Obj->Mai->SelectPort = false;
  cList& ports = Obj->Mai->PortList;
  for (ports.First(); !ports.Eof(); ports.Next())
    if (auto* p = static_cast<PPort>(ports.Current())) p->IsSelected = false;
}

void cWork::DeselectNodes() {
  if (!ObjList) return;
  for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
    auto* o = static_cast<PObj>(ObjList->Current());
    if (o && o->Kind == KndNode) DeselectObject(o);
  }
}

void cWork::DeselectAll() {
  if (ObjList)
    for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) DeselectObject(static_cast<PObj>(ObjList->Current()));
  SelList.clear();  // nothing selected is left in it
  if (FloorList)
    for (FloorList->First(); !FloorList->Eof(); FloorList->Next())
      if (auto* f = static_cast<PFloor>(FloorList->Current())) f->IsSelected = false;
}

void cWork::DeleteSelected() {
  ProjectModified.store(true);
  DeleteObj(nullptr);
  // Selected ports of the objects that remain: with their wires; on a face that shows its
  // sockets each stays as that socket's placeholder.
  if (ObjList) {
    for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
      auto* o = static_cast<PObj>(ObjList->Current());
      if (!o || !o->Mai) continue;
      // The ObjList cursor is saved around this object's port work and restored before the outer
      // Next.
      ObjList->PushLocation();
      bool handled = false;
      cList& ports = o->Mai->PortList;
      // The port cursor advances only for ports that stay. After a Delete the loop continues from
      // the list's current position, and it stops once the list is empty.
      for (ports.First(); !ports.Eof();) {
        auto* p = static_cast<PPort>(ports.Current());
        if (!p || !p->IsSelected || p->SocketOnly) {
          ports.Next();
          continue;
        }
        handled = true;
        if (p->IsConnected && p->Wire) DeleteWire(p->Wire);
        p->IsSelected = false;
        // FaceId is checked before it indexes ShowSockets.
        if (p->FaceId < FaceCount && o->Mai->ShowSockets[p->FaceId]) {
          p->SocketOnly = true;
          PortShape(p);
          ports.Next();
        } else {
          ports.Delete();
          FreePort(p);
          if (ports.IsEmpty()) break;
        }
      }
      // Sockets, connection points and shapes are refreshed only when at least one port of this
      // object changed.
      if (handled) {
        UpdateSockets(o);
        UpdateConnPoints(o, false);
        UpdatePortShapes(o);
      }
      ObjList->PopLocation();
    }
  }
  if (!FloorList) return;
  // Floors are collected first, so DeleteFloor never runs while FloorList is being walked.
  std::vector<PFloor> floors;
  for (FloorList->First(); !FloorList->Eof(); FloorList->Next()) {
    auto* f = static_cast<PFloor>(FloorList->Current());
    if (f && f->IsSelected) floors.push_back(f);
  }
  for (PFloor f : floors) DeleteFloor(f);
}
