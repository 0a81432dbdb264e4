/*
 * Builds and runs the 3D view's popup menu. WorkMenu reads the scene's MenuInfo, picks items with
 * MenuItemsFor, stores the record as a TMenuTarget and queues Open so the menu appears after the
 * frame; Popup's actions call Choose. Choose finds the record again with FindMenuTarget, writes it
 * back into MenuInfo for the item commands, marks ProjectModified where needed, runs the command
 * and empties MenuInfo.RefData. ItemDefs gives each item its object name, caption and tick,
 * indexed by the enum's value.
 */
#include "app/main/work_menu.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QMetaObject>
#include <QOpenGLWidget>

#include <algorithm>
#include <array>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/panels/object_panels.h"
#include "base/support.h"
#include "engine/model/work.h"
#include "engine/view/keyboard.h"

namespace {

// The colour of the hint that SelectFaceBtClick shows when face mode starts.
const TGlColor MsgGreen{0.2f, 1.0f, 0.2f, 1.0f};

// One item's fixed data: Name becomes the QAction's object name, Caption its text, and Checkable
// decides whether it carries a tick and reacts to toggled instead of triggered.
struct TItemDef {
  const char* Name;
  const char* Caption;
  bool Checkable;
};

// One entry per item, in TMenuItem's order. Def indexes this array by the enum's numeric value, so
// a shifted entry gives another item's name and caption.
constexpr std::array<TItemDef, MenuItemCount> ItemDefs = {{
    {"SelectFloorBt", "Select floor", true},
    {"SelectLightBt", "Select light", true},
    {"SelectDisplayBt", "Select display", true},
    {"SelectFaceBt", "Create port (choose face)", true},
    {"SelectPortBt", "Select port", true},
    {"EditFloorBt", "Edit floor properties", false},
    {"EditDeviceBt", "Edit device properties", false},
    {"EditNodeBt", "Edit node properties", false},
    {"EditLightBt", "Edit light properties", false},
    {"EditDisplayBt", "Edit display properties", false},
    {"EditWireBt", "Edit wire properties", false},
    {"ClampToFloorBt", "Clamp to floor level", false},
    {"ClampToPortBt", "Clamp to port level", false},
    {"ReversePathBt", "Reverse path", false},
    {"ExchangePortsBt", "Exchange ports", false},
    {"ShowArrowBt", "Show arrow", true},
    {"PortLabelBt", "Port label", false},
    {"DeleteFloorBt", "Delete this floor", false},
    {"DeleteObjBt2", "Delete this object", false},
    {"DeletePortBt", "Delete port", false},
    {"DeleteWireBt", "Delete wire", false},
    {"VideoPlayBt", "Play/Stop video", false},
}};

const TItemDef& Def(TMenuItem Item) { return ItemDefs[static_cast<size_t>(Item)]; }

// Port lookups and MenuPortObject go through this check, so a light, a display or an object
// without Mai is never treated as having ports.
bool HasPortData(const TObj* o) { return o && o->Mai && (o->Kind == KndDevice || o->Kind == KndNode); }

// Whether choosing the command changes the project by itself. The Select and Edit commands only
// select or open a panel to look at the record; a video's play state is not part of the project;
// the port label and the clamp tell for themselves (a cancelled label, nothing below to clamp onto).
bool ChangesProject(TMenuItem Item) {
  // Any item not listed below, including one added later, counts as changing the project once its
  // record is found.
  switch (Item) {
    case TMenuItem::SelectFloorBt:
    case TMenuItem::SelectLightBt:
    case TMenuItem::SelectDisplayBt:
    case TMenuItem::SelectFaceBt:
    case TMenuItem::SelectPortBt:
    case TMenuItem::EditFloorBt:
    case TMenuItem::EditDeviceBt:
    case TMenuItem::EditNodeBt:
    case TMenuItem::EditLightBt:
    case TMenuItem::EditDisplayBt:
    case TMenuItem::EditWireBt:
    case TMenuItem::VideoPlayBt:
    case TMenuItem::PortLabelBt:
    case TMenuItem::ClampToFloorBt:
      return false;
    default:
      return true;
  }
}

// The height a clamp changes: a floor's top, an object's position.
double Height(const void* Rec, TKnd Kind) {
  // A floor's height is Center.Z. Any kind that is neither a floor nor an object gives 0, so a
  // clamp on it never registers a change.
  if (Kind == KndFloor) return static_cast<const TFloor*>(Rec)->Center.Z;
  return IsObjKind(Kind) ? static_cast<const TObj*>(Rec)->Pos.Z : 0.0;
}

}  // namespace

const char* MenuItemName(TMenuItem Item) { return Def(Item).Name; }
const char* MenuItemCaption(TMenuItem Item) { return Def(Item).Caption; }
bool MenuItemCheckable(TMenuItem Item) { return Def(Item).Checkable; }

// Null entries and socket placeholders are not counted; e.g. three ports, one of them SocketOnly,
// give 2.
int CountRealPorts(const TObj* Obj) {
  if (!Obj || !Obj->Mai) return 0;
  cList& ports = Obj->Mai->PortList;
  int n = 0;
  ports.PushLocation();
  for (ports.First(); !ports.Eof(); ports.Next()) {
    auto* p = static_cast<const TPort*>(ports.Current());
    if (p && !p->SocketOnly) ++n;
  }
  ports.PopLocation();
  return n;
}

std::vector<TMenuEntry> MenuItemsFor(const void* RefData, TKnd RefKind) {
  std::vector<TMenuEntry> items;
  if (!RefData) return items;
  auto show = [&items](TMenuItem item, bool checked = false) { items.push_back({item, checked}); };
  using M = TMenuItem;
  switch (RefKind) {
    case KndFloor: {
      const auto* f = static_cast<const TFloor*>(RefData);
      show(M::EditFloorBt);
      show(M::DeleteFloorBt);
      show(M::ClampToFloorBt);
      show(M::SelectFloorBt, f->IsSelected);
      break;
    }
    case KndDevice:
    case KndNode: {
      const auto* o = static_cast<const TObj*>(RefData);
      // A device or node without Mai gets no items, so no menu opens for it.
      if (!o->Mai) break;
      show(M::DeleteObjBt2);
      if (o->Kind == KndDevice) show(M::EditDeviceBt);
      if (o->Kind == KndNode) show(M::EditNodeBt);
      show(M::ClampToFloorBt);
      show(M::SelectFaceBt, o->Mai->SelectFace);
      // The port-selection item appears only when at least one real port exists; face selection is
      // always offered.
      if (CountRealPorts(o) > 0) show(M::SelectPortBt, o->Mai->SelectPort);
      break;
    }
    case KndPort: {
      const auto* p = static_cast<const TPort*>(RefData);
      if (p->SocketOnly) break;  // a placeholder has no menu
      show(M::DeletePortBt);
      show(M::ClampToPortBt);
      show(M::PortLabelBt);
      show(M::ShowArrowBt, p->ShowArrow);
      if (p->IsConnected) {
        show(M::ReversePathBt);
        show(M::DeleteWireBt);
        show(M::EditWireBt);
        show(M::ExchangePortsBt);
      }
      break;
    }
    case KndLight: {
      const auto* o = static_cast<const TObj*>(RefData);
      show(M::DeleteObjBt2);
      show(M::SelectLightBt, o->IsSelected);
      show(M::ClampToFloorBt);
      show(M::EditLightBt);
      break;
    }
    case KndDisplay: {
      const auto* o = static_cast<const TObj*>(RefData);
      show(M::DeleteObjBt2);
      show(M::SelectDisplayBt, o->IsSelected);
      show(M::ClampToFloorBt);
      show(M::EditDisplayBt);
      if (o->Kind == KndDisplay && o->Dis && o->Dis->Kind == DisKndVideo) show(M::VideoPlayBt);
      break;
    }
    default:
      break;
  }
  // Sorting by enum value puts the entries in menu order, whatever order each case adds them in.
  // E.g. a light's items come out as SelectLightBt, EditLightBt, ClampToFloorBt, DeleteObjBt2.
  std::stable_sort(items.begin(), items.end(),
                   [](const TMenuEntry& a, const TMenuEntry& b) { return a.Item < b.Item; });
  return items;
}

// Kinds other than floor, object or port leave Kind at KndNone, which FindMenuTarget turns into
// nullptr.
TMenuTarget MenuTargetOf(const void* RefData, TKnd RefKind) {
  TMenuTarget t;
  if (!RefData) return t;
  if (RefKind == KndFloor) {
    t.Kind = KndFloor;
    t.Id = static_cast<const TFloor*>(RefData)->Id;
  } else if (IsObjKind(RefKind)) {
    t.Kind = RefKind;
    t.Id = static_cast<const TObj*>(RefData)->Id;
  } else if (RefKind == KndPort) {
    const auto* p = static_cast<const TPort*>(RefData);
    if (!p->OwnerObj) return t;
    t.Kind = KndPort;
    t.Id = p->OwnerObj->Id;
    t.FaceId = p->FaceId;
    t.PosId = p->PosId;
  }
  return t;
}

void* FindMenuTarget(const cWork& W, const TMenuTarget& T) {
  switch (T.Kind) {
    case KndFloor:
      return W.FindFloorById(T.Id);
    case KndDevice:
    case KndNode:
    case KndLight:
    case KndDisplay: {
      PObj o = W.FindObjectById(T.Id);
      // The kind must still match, so an Id now held by an object of another kind is not taken for
      // the target.
      return o && o->Kind == T.Kind ? o : nullptr;
    }
    case KndPort: {
      PObj o = W.FindObjectById(T.Id);
      // A port is found through its object's current data and its face and position; a socket that
      // now holds only a placeholder counts as gone.
      PPort p = HasPortData(o) ? W.FindPortByFacePos(o, T.FaceId, T.PosId) : nullptr;
      return p && !p->SocketOnly ? p : nullptr;
    }
    default:
      return nullptr;
  }
}

std::string CleanPortLabel(const QString& Typed) {
  QString s;
  s.reserve(Typed.size());
  // Control characters are removed before trimming. E.g. " A<tab>B " becomes "AB": the tab goes
  // first, then the outer blanks.
  for (QChar c : Typed)
    if (c.category() != QChar::Other_Control) s.append(c);
  return s.trimmed().toStdString();
}

// ---- The menu

TWorkMenu::TWorkMenu(QWidget* owner, QOpenGLWidget* view, TObjectPanels* panels)
    : QObject(owner), FOwner(owner), FView(view), FPanels(panels) {
  OpenMenu = [this](const std::vector<TMenuEntry>& items, const QPoint& at) { Popup(items, at); };
  // Cancel gives ok false, which becomes nullopt. An accepted empty text stays an empty string,
  // and PortLabelBtClick sets it as the name if it differs from the current one.
  InputText = [this](const QString& caption, const QString& prompt, const QString& text) -> std::optional<QString> {
    bool ok = false;
    const QString r = QInputDialog::getText(FOwner, caption, prompt, QLineEdit::Normal, text, &ok);
    if (!ok) return std::nullopt;
    return r;
  };
}

TWorkMenu::~TWorkMenu() { delete FMenu; }

void TWorkMenu::WorkMenu() {
  // The previous items and target are dropped first, so every early return below leaves nothing
  // for a later Choose or pending Open to act on.
  FItems.clear();
  FTarget = {};
  if (!Work) return;
  if (EditingMode && !EditingMode()) return;  // presentation mode
  if (Work->Act != ActNone) return;  // no menu while an editing action runs
  const TMenuInfo& m = Work->MenuInfo;
  FItems = MenuItemsFor(m.RefData, m.RefKind);
  if (FItems.empty()) return;  // nothing to offer: no empty menu
  FTarget = MenuTargetOf(m.RefData, m.RefKind);
  // MenuInfo.Point is in the view's device pixels.
  const qreal dpr = FView ? FView->devicePixelRatioF() : 1.0;
  // E.g. with a device pixel ratio of 2, a click at device pixel (300, 200) becomes widget point
  // (150, 100) before it is mapped to the screen. Without a view the local point is used as it is.
  const QPoint local(qRound(m.Point.X / dpr), qRound(m.Point.Y / dpr));
  FAt = FView ? FView->mapToGlobal(local) : local;
  // This runs at the end of a frame: the menu opens once the frame is over.
  if (FOpenPending) return;
  // A second request before the queued Open runs only updates the items, target and position; the
  // one queued call shows the latest.
  FOpenPending = true;
  QMetaObject::invokeMethod(this, [this] { Open(); }, Qt::QueuedConnection);
}

void TWorkMenu::Open() {
  // The flag is cleared first so that a new WorkMenu call can queue another opening. Items emptied
  // in between, by Choose or an early return, open nothing.
  FOpenPending = false;
  if (FItems.empty() || !OpenMenu) return;
  OpenMenu(FItems, FAt);
}

void TWorkMenu::Popup(const std::vector<TMenuEntry>& items, const QPoint& at) {
  // The QMenu is created once and reused; each popup hides it and clears the old actions before
  // adding new ones.
  if (!FMenu) {
    FMenu = new QMenu(FOwner);
    FMenu->setObjectName("PopupMenu");
  }
  FMenu->hide();
  FMenu->clear();
  for (const TMenuEntry& e : items) {
    QAction* a = FMenu->addAction(QString::fromUtf8(MenuItemCaption(e.Item)));
    a->setObjectName(MenuItemName(e.Item));
    a->setCheckable(MenuItemCheckable(e.Item));
    a->setChecked(e.Checked);
    const TMenuItem item = e.Item;
    // A ticked item acts on its tick, however it was changed.
    if (a->isCheckable()) connect(a, &QAction::toggled, this, [this, item] { Choose(item); });
    else connect(a, &QAction::triggered, this, [this, item] { Choose(item); });
  }
  // popup shows the menu without blocking, unlike exec, so no event loop runs inside the caller.
  FMenu->popup(at);
}

void TWorkMenu::Choose(TMenuItem Item) {
  if (!Work) return;
  // Only an item of the current list runs. After one choice FItems is empty, so a second click or
  // a stale action does nothing.
  const auto it = std::find_if(FItems.begin(), FItems.end(), [Item](const TMenuEntry& e) { return e.Item == Item; });
  if (it == FItems.end()) return;
  // The tick is the new state. The entry still holds the state from the opening, so a checkable
  // command receives its inverse; e.g. SelectFaceBt shown ticked passes false.
  const bool tick = MenuItemCheckable(Item) && !it->Checked;
  // One choice per menu; the record is found again, as it is now.
  FItems.clear();
  void* rec = FindMenuTarget(*Work, FTarget);
  // MenuInfo gets the fresh pointer, or is emptied to KndNone when the record has gone, because
  // every command reads MenuInfo rather than the target.
  Work->MenuInfo.RefData = rec;
  Work->MenuInfo.RefKind = rec ? FTarget.Kind : KndNone;
  if (rec && ChangesProject(Item)) ProjectModified.store(true);
  if (Item == TMenuItem::PortLabelBt) {
    // A dialog: no context is held across its event loop.
    PortLabelBtClick();
    if (Work) Work->MenuInfo.RefData = nullptr;
    return;
  }
  // Every command from here on runs inside the guard on FView, which ends when Choose returns.
  TGlGuard guard(FView);
  switch (Item) {
    case TMenuItem::SelectFloorBt: SelectFloorBtClick(); break;
    case TMenuItem::SelectLightBt: SelectLightBtClick(); break;
    case TMenuItem::SelectDisplayBt: SelectDisplayBtClick(); break;
    case TMenuItem::SelectFaceBt: SelectFaceBtClick(tick); break;
    case TMenuItem::SelectPortBt: SelectPortBtClick(tick); break;
    case TMenuItem::EditFloorBt: if (FPanels) FPanels->EditFloorBtClick(); break;
    case TMenuItem::EditDeviceBt: if (FPanels) FPanels->EditDeviceBtClick(); break;
    case TMenuItem::EditNodeBt: if (FPanels) FPanels->EditNodeBtClick(); break;
    case TMenuItem::EditLightBt: if (FPanels) FPanels->EditLightBtClick(); break;
    case TMenuItem::EditWireBt: if (FPanels) FPanels->EditWireBtClick(); break;
    case TMenuItem::ClampToFloorBt: ClampToFloorBtClick(); break;
    case TMenuItem::ClampToPortBt: ClampToPortBtClick(); break;
    case TMenuItem::ReversePathBt: ReversePathBtClick(); break;
    case TMenuItem::ExchangePortsBt: ExchangePortsBtClick(); break;
    case TMenuItem::ShowArrowBt: ShowArrowBtClick(); break;
    case TMenuItem::PortLabelBt: break;  // above
    case TMenuItem::DeleteFloorBt: DeleteFloorBtClick(); break;
    case TMenuItem::DeleteObjBt2: DeleteObjBt2Click(); break;
    case TMenuItem::DeletePortBt: DeletePortBtClick(); break;
    case TMenuItem::DeleteWireBt: DeleteWireBtClick(); break;
    case TMenuItem::EditDisplayBt: if (FPanels) FPanels->EditDisplayBtClick(); break;
    case TMenuItem::VideoPlayBt: if (FPanels) FPanels->VideoPlayBtClick(); break;
  }
  // RefData is emptied after every command, on this path and the port-label path, so MenuInfo no
  // longer points at the record once the choice is done.
  if (Work) Work->MenuInfo.RefData = nullptr;
}

void TWorkMenu::FocusView() {
  if (FView) FView->setFocus(Qt::OtherFocusReason);
}

PPort TWorkMenu::MenuPort() const {
  const TMenuInfo& m = Work->MenuInfo;
  return m.RefKind == KndPort ? static_cast<PPort>(m.RefData) : nullptr;
}

PObj TWorkMenu::MenuPortObject() const {
  const TMenuInfo& m = Work->MenuInfo;
  if (m.RefKind != KndDevice && m.RefKind != KndNode) return nullptr;
  auto* o = static_cast<PObj>(m.RefData);
  return HasPortData(o) ? o : nullptr;
}

// ---- Select commands (they leave the project unmodified)

void TWorkMenu::SelectFloorBtClick() {
  if (Work->MenuInfo.RefKind != KndFloor || !Work->MenuInfo.RefData) return;
  auto* f = static_cast<PFloor>(Work->MenuInfo.RefData);
  f->IsSelected = !f->IsSelected;
}

// The kind check guards the static_cast. A mismatched RefKind, including the KndNone that Choose
// sets for a vanished record, does nothing.
void TWorkMenu::ToggleObjectSelection(TKnd Kind) {
  if (Work->MenuInfo.RefKind != Kind || !Work->MenuInfo.RefData) return;
  auto* o = static_cast<PObj>(Work->MenuInfo.RefData);
  o->IsSelected = !o->IsSelected;
  if (o->IsSelected) Work->SelListAdd(o);
  else Work->SelListRemove(o);
  Work->UpdateShadow(o);  // its glow follows the selection
}

void TWorkMenu::SelectLightBtClick() { ToggleObjectSelection(KndLight); }

void TWorkMenu::SelectDisplayBtClick() { ToggleObjectSelection(KndDisplay); }

void TWorkMenu::SelectFaceBtClick(bool Tick) {
  PObj o = MenuPortObject();
  // A tick equal to the current state does nothing. Entering face mode deselects the object;
  // leaving it hides the sockets of every face that shows them.
  if (!o || Tick == o->Mai->SelectFace) return;
  o->Mai->SelectFace = Tick;
  o->IsSelected = false;
  Work->SelListRemove(o);
  Work->UpdateShadow(o);
  if (!Tick) {
    for (uint8_t f = 0; f < FaceCount; ++f)
      if (o->Mai->ShowSockets[f]) Work->ShowSockets(false, f, o);
  } else {
    DisplayMsg("Choose a face and select the ports you want to create...", MsgGreen);
  }
}

void TWorkMenu::SelectPortBtClick(bool Tick) {
  PObj o = MenuPortObject();
  // Works like face selection, but the port selector follows the tick and every port of the object
  // is deselected whichever way the tick goes.
  if (!o || Tick == o->Mai->SelectPort) return;
  o->Mai->SelectPort = Tick;
  Work->ShowPortSelector(Tick, o);
  o->IsSelected = false;
  Work->SelListRemove(o);
  Work->UpdateShadow(o);
  cList& ports = o->Mai->PortList;
  for (ports.First(); !ports.Eof(); ports.Next())
    if (auto* p = static_cast<PPort>(ports.Current())) p->IsSelected = false;
  if (!Tick)
    for (uint8_t f = 0; f < FaceCount; ++f)
      if (o->Mai->ShowSockets[f]) Work->ShowSockets(false, f, o);
}

// ---- Placement

void TWorkMenu::ClampToFloorBtClick() {
  const TMenuInfo& m = Work->MenuInfo;
  if (!m.RefData) return;
  // The height is compared before and after, so a clamp with nothing below to move onto leaves the
  // project unmodified; e.g. Z 120 before and 120 after sets nothing.
  const double before = Height(m.RefData, m.RefKind);
  Work->PlaceOnLowerObject(m.RefData, m.RefKind);
  if (Height(m.RefData, m.RefKind) != before) ProjectModified.store(true);
}

void TWorkMenu::ClampToPortBtClick() {
  if (PPort p = MenuPort()) Work->ClampToPort(p);
}

// ---- Wires and ports

void TWorkMenu::ReversePathBtClick() {
  PPort p = MenuPort();
  if (p && p->IsConnected && p->Wire) Work->ReversePath(p->Wire);
}

void TWorkMenu::ExchangePortsBtClick() {
  if (PPort p = MenuPort()) Work->ExchangePorts(p);
}

void TWorkMenu::ShowArrowBtClick() {
  if (PPort p = MenuPort()) p->ShowArrow = !p->ShowArrow;
  FocusView();
}

void TWorkMenu::PortLabelBtClick() {
  PPort p = MenuPort();
  if (!p || !InputText) return;
  // The target is copied before the dialog because a WorkMenu call during the dialog's event loop
  // resets FTarget.
  const TMenuTarget target = FTarget;
  // Typing in the dialog must not move the camera.
  if (Keyboard) Keyboard->SetPauseKey(true);
  const std::optional<QString> typed =
      InputText("Port label", "Please enter the port label:", QString::fromStdString(p->Name));
  // The keys are resumed on every path after the dialog, Cancel included.
  if (Keyboard) Keyboard->SetPauseKey(false);
  // Frames went on while the dialog was open: the port is found again.
  if (typed && Work) {
    auto* port = static_cast<PPort>(FindMenuTarget(*Work, target));
    const std::string name = CleanPortLabel(*typed);
    // An unchanged label neither calls SetPortName nor marks the project. ChangesProject excludes
    // this item, so this is the only place where the label marks it.
    if (port && port->Name != name) {
      Work->SetPortName(port, name);
      ProjectModified.store(true);
    }
  }
  FocusView();
}

void TWorkMenu::DeleteFloorBtClick() {
  if (Work->MenuInfo.RefKind == KndFloor && Work->MenuInfo.RefData)
    Work->DeleteFloor(static_cast<PFloor>(Work->MenuInfo.RefData));
}

void TWorkMenu::DeleteObjBt2Click() {
  const TMenuInfo& m = Work->MenuInfo;
  if (IsObjKind(m.RefKind) && m.RefData) Work->DeleteObj(static_cast<PObj>(m.RefData));
}

void TWorkMenu::DeletePortBtClick() {
  if (PPort p = MenuPort()) Work->DeletePort(p);
}

void TWorkMenu::DeleteWireBtClick() {
  PPort p = MenuPort();
  if (p && p->IsConnected && p->Wire) Work->DeleteWire(p->Wire);
}
