// The editing modes, the panels' events, Apply and the edit entries.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/panels/category_panel.h"
#include "app/main/panels/dev_type_picker.h"
#include "app/main/panels/number_edit.h"
#include "app/main/panels/object_panels.h"
#include "base/support.h"
#include "base/text_utils.h"
#include "engine/model/work.h"

namespace {

// Colours for DisplayMsg as RGBA. Green is for prompts, yellow for an edit mode's heading, and red
// for input that is refused or not applied.
const TGlColor MsgGreen{0.2f, 1.0f, 0.2f, 1.0f};
const TGlColor MsgYellow{1.0f, 1.0f, 0.2f, 1.0f};
const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

// Prompt shared by the create modes of the device, node, light and display panels, each of which
// can also take a position from a click in the view.
const char* const CreatePrompt = "Set the parameters and press Apply or Click on the floor with the mouse";

// currentIndex() is -1 when the combo has no current item. Clamping it to 0 keeps the uint8_t
// casts below from wrapping to 255.
int ComboIndex(const QComboBox* c) { return std::max(0, c->currentIndex()); }

// A stored index outside the combo's items, such as a colour ID of 9 in a 7-item combo, falls back
// to the first item.
void SetComboIndex(QComboBox* c, int i) {
  c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
}

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

// ---- Editing modes ----

void TObjectPanels::SetEditMode(uint8_t Mode, uint16_t Id) {
  TGlGuard guard(FView);
  // Whichever way the mode ends, the main panel's Move and Delete buttons show it.
  struct TShowButtons {
    // Bound by reference to the ShowActButtons member. The destructor runs on every return below:
    // the out-of-range mode, the panel being expanded, ActNone, the default case and the normal
    // end.
    const std::function<void()>& Show;
    ~TShowButtons() {
      if (Show) Show();
    }
  } showButtons{ShowActButtons};
  // 1. The device-type picker closes, the auxiliary plane goes.
  ClosePicker();
  // This cleanup runs for every Mode, even one that is rejected on the next line.
  if (Work) Work->DeleteAuxPlane();
  // Modes numbered beyond ActEditDisplay get only the cleanup above; no field or Work->Act
  // changes.
  if (Mode > ActEditDisplay) return;
  const TAct act = static_cast<TAct>(Mode);
  // Create modes are odd and each edit mode is its create mode plus one (see PanelExpand), so an
  // even nonzero Mode is an edit. ActNone (0) counts as neither.
  const bool edit = Mode != 0 && Mode % 2 == 0;
  // May be null, for example for ActNone; every use below checks it.
  TCategoryPanel* panel = Panel(act);

  // Expand leads to PanelExpand, which calls SetEditMode again with the same create mode. By then
  // the panel is expanded, so that call goes past this test. Returning here keeps the body from
  // running twice.
  if (Mode != 0 && !edit && panel && !panel->Expanded()) {
    // A create mode belongs to its open panel: opening it runs the expand event, which enters the mode.
    panel->Expand();
    return;
  }
  if (edit) {
    // Another open panel closes first: its collapse returns to no mode, which must not undo this one.
    for (int i = 0; i < FPanelCount; ++i)
      if (FPanels[i].Panel != panel && FPanels[i].Panel->Expanded()) FPanels[i].Panel->Collapse();
    // The panel's caption becomes its EditCaption followed by the ID; for Id 12 the number 12 is
    // appended.
    for (int i = 0; i < FPanelCount; ++i)
      if (FPanels[i].Panel == panel)
        panel->SetCaption(QString::fromUtf8(FPanels[i].EditCaption) + QString::number(Id));
  }

  // Filled by the switch and shown after Work->Act is set. ActNone and the default case return
  // before they are used.
  const char* message = nullptr;
  bool hideExceptFloors = false;
  switch (act) {
    case ActNone:
      // Leaving every mode restores all the create captions, raises the pick buttons and clears
      // pick and track state. It shows no message.
      for (int i = 0; i < FPanelCount; ++i) FPanels[i].Panel->SetCaption(FPanels[i].CreateCaption);
      RaiseAllPickButtons();
      // Without a Work only the panels are reset.
      if (Work) {
        Work->Act = ActNone;
        Work->PickInfo.Active = false;
        Work->PickInfo.Pause = false;
        Work->PickInfo.Position = TVertex{};
        Work->PickInfo.RefData = nullptr;
        Work->PickInfo.RefKind = KndNone;
        Work->PickInfo.PrevAct = ActNone;
        Work->TrackInfo.Prepare = false;
        Work->TrackInfo.Active = false;
        Work->TrackInfo.RefData = nullptr;
        Work->TrackInfo.RefKind = KndNone;
        Work->UnHideAll();
      }
      return;
    case ActCreateFloor:
    case ActEditFloor:
      // Create mode presets a position of 0 and sides of 250. Edit mode blanks the fields, and the
      // edit entry (EditFloor) fills them after this call returns.
      SetPosText(FloorPos, edit ? "" : "0");
      FloorWEdit->SetPlainText(edit ? "" : "250");
      FloorHEdit->SetPlainText(edit ? "" : "250");
      FloorNameEdit->clear();
      FloorDescEdit->clear();
      FloorTexCombo->setCurrentIndex(0);
      FloorColorCombo->setCurrentIndex(0);
      // The broadcast button starts pressed but is shown only while editing.
      SetDown(BroadcastFloorPosBt, true);
      BroadcastFloorPosBt->setVisible(edit);
      if (edit) FEditFloorId = Id;
      message = edit ? "Edit Floor" : "Set the parameters and press Apply";
      break;
    case ActCreateDevice:
    case ActEditDevice:
      SetFloorLabel(DevFloorLabel, 0, "");
      FDevFloor = 0;
      SetPosText(DevPos, edit ? "" : "0");
      // A UID of 0 makes ShowDevType show the question thumbnail.
      FDevUID = 0;
      ShowDevType(0);
      DevTexRotCombo->setCurrentIndex(0);
      DevNameEdit->clear();
      DevDescEdit->clear();
      DevColorCombo->setCurrentIndex(0);
      if (edit) FEditDeviceId = Id;
      // Set for every mode whose objects stand on floors, so that only floors can be clicked.
      hideExceptFloors = true;
      message = edit ? "Edit device" : CreatePrompt;
      break;
    case ActCreateNode:
    case ActEditNode:
      SetFloorLabel(NodeFloorLabel, 0, "");
      FNodeFloor = 0;
      SetPosText(NodePos, edit ? "" : "0");
      NodeConcealableCheck->setChecked(true);
      NodeLabelEdit->clear();
      NodeColorCombo->setCurrentIndex(0);
      if (edit) FEditNodeId = Id;
      hideExceptFloors = true;
      message = edit ? "Edit node" : CreatePrompt;
      break;
    case ActCreateWire:
    case ActEditWire:
      // Wires and links default to colour item 1, not 0.
      WireColorCombo->setCurrentIndex(1);
      WireTypeCombo->setCurrentIndex(0);
      ReverseWireCheck->setChecked(false);
      if (edit) FEditWireId = Id;
      message = edit ? "Edit wire" : "Choose and select two ports and click Apply";
      break;
    case ActCreateLink:
    case ActEditLink:
      LinkColorCombo->setCurrentIndex(1);
      LinkTypeCombo->setCurrentIndex(0);
      message = edit ? "Edit link" : "Choose and select two objects and click Apply";
      break;
    case ActCreateLight:
    case ActEditLight:
      SetFloorLabel(LightFloorLabel, 0, "");
      FLightFloor = 0;
      SetPosText(LightPos, edit ? "" : "0");
      LightHeightEdit->SetPlainText(edit ? "" : "250");
      LightActiveCheck->setChecked(true);
      // Light defaults: height 250, active, colour item 6, level 60.
      LightColorCombo->setCurrentIndex(6);
      LightLevelTrack->setValue(60);
      if (edit) FEditLightId = Id;
      hideExceptFloors = true;
      message = edit ? "Edit light" : CreatePrompt;
      break;
    case ActCreateDisplay:
    case ActEditDisplay:
      SetFloorLabel(DisFloorLabel, 0, "");
      FDisFloor = 0;
      SetPosText(DisPos, edit ? "" : "0");
      DisKindCombo->setCurrentIndex(0);
      // Picture and video fields start cleared and disabled.
      for (QLineEdit* e : {DisPictureEdit, DisVideoEdit}) {
        e->clear();
        e->setEnabled(false);
      }
      DisSelPictureBt->setEnabled(false);
      DisSelVideoBt->setEnabled(false);
      DisRotationEdit->SetPlainText("180");
      DisSelfIllumCheck->setChecked(false);
      for (QCheckBox* c : {DisAutoPlayCheck, DisLoopPlayCheck}) {
        c->setChecked(false);
        c->setEnabled(false);
      }
      // The name and description keep their text.
      if (edit) FEditDisplayId = Id;
      hideExceptFloors = true;
      message = edit ? "Edit display" : CreatePrompt;
      break;
    // An act with no panel fields returns without changing Work->Act.
    default:
      return;
  }

  if (Work) {
    Work->Act = act;
    if (hideExceptFloors) {
      // Hiding inverts the hidden flags: it starts from everything shown, or a second edit entry in
      // the same panel would show the objects again.
      Work->UnHideAll();
      Work->HideExceptFloors();
    }
  }
  if (edit) {
    // Work->Act already holds the edit mode at this point. PanelExpand therefore sees its edit
    // mode running and does not switch back to create mode.
    if (panel) panel->Expand();
    // Edits show two messages, a yellow heading and then a green instruction. Create modes show
    // one green prompt.
    DisplayMsg(message, MsgYellow);
    DisplayMsg("Change the parameters and press Apply", MsgGreen);
  } else {
    DisplayMsg(message, MsgGreen);
  }
}

void TObjectPanels::PanelExpand(TAct createMode) {
  TCategoryPanel* self = Panel(createMode);
  // The other panels close before the mode is entered. Each collapse returns to ActNone, which
  // would otherwise wipe the mode set here.
  for (int i = 0; i < FPanelCount; ++i)
    if (FPanels[i].Panel != self && FPanels[i].Panel->Expanded()) FPanels[i].Panel->Collapse();
  // For example, while EditFloor's SetEditMode expands the floor panel, Act is already
  // ActEditFloor, so the edit mode stays and is not reset to creation.
  const TAct editMode = static_cast<TAct>(createMode + 1);
  if (!Work || Work->Act != editMode) SetEditMode(createMode, 0);
  if (ShowActButtons) ShowActButtons();  // an open panel's mode replaces a displacement or deletion
}

// Any collapse ends whatever mode is running.
void TObjectPanels::PanelCollapse() { SetEditMode(ActNone, 0); }

void TObjectPanels::CollapseAllPanels() {
  // Each collapse returns to no mode, as PanelCollapse does.
  for (int i = 0; i < FPanelCount; ++i)
    if (FPanels[i].Panel->Expanded()) FPanels[i].Panel->Collapse();
}

uint16_t TObjectPanels::EditedId(TAct EditMode) const {
  // Links have no edited ID, so ActEditLink, like every non-edit act, returns 0.
  switch (EditMode) {
    case ActEditFloor: return FEditFloorId;
    case ActEditDevice: return FEditDeviceId;
    case ActEditNode: return FEditNodeId;
    case ActEditWire: return FEditWireId;
    case ActEditLight: return FEditLightId;
    case ActEditDisplay: return FEditDisplayId;
    default: return 0;
  }
}

void TObjectPanels::ShowNodesBtClick(bool down) {
  // The project is marked modified even when there is no Work.
  ProjectModified.store(true);
  if (!Work) return;
  TGlGuard guard(FView);
  Work->SetShowNodes(down);
  // Hidden nodes are also deselected, so that no node stays selected while invisible.
  if (!down) Work->DeselectNodes();
}

// ---- Creation parameters ----

TCreateParams TObjectPanels::CreateParams() const {
  TCreateParams p;
  p.DevName = Text(DevNameEdit);
  p.DevDesc = Text(DevDescEdit);
  p.DevUID = FDevUID;
  p.DevColorId = static_cast<uint8_t>(ComboIndex(DevColorCombo));
  p.DevTexRot = static_cast<uint8_t>(ComboIndex(DevTexRotCombo));
  p.NodeColorId = static_cast<uint8_t>(ComboIndex(NodeColorCombo));
  p.NodeLabel = Text(NodeLabelEdit);
  p.NodeConcealable = NodeConcealableCheck->isChecked();
  p.LightColorId = static_cast<uint8_t>(ComboIndex(LightColorCombo));
  p.LightActive = LightActiveCheck->isChecked();
  // Level divided by the slider maximum; with a maximum of 100, the default 60 gives 0.6.
  p.LightIntensity = static_cast<float>(LightLevelTrack->value()) / static_cast<float>(LightLevelTrack->maximum());
  // Unlike the Apply path, an empty number field here is not refused: the height falls back to 250
  // and the angle to 0.
  p.LightHeight = LightHeightEdit->Value().value_or(250.0);
  // Clamped to 0..2 so that a combo with more items cannot make an out-of-range TDisKnd.
  p.DisKind = static_cast<TDisKnd>(std::clamp(ComboIndex(DisKindCombo), 0, 2));
  p.DisPictureFile = Text(DisPictureEdit);
  p.DisVideoFile = Text(DisVideoEdit);
  p.DisAngle = DisRotationEdit->Value().value_or(0.0);
  p.DisSelfIllum = DisSelfIllumCheck->isChecked();
  p.DisName = Text(DisNameEdit);
  p.DisDesc = Text(DisDescEdit);
  p.DisAutoPlay = DisAutoPlayCheck->isChecked();
  p.DisLoopedPlay = DisLoopPlayCheck->isChecked();
  return p;
}

// ---- Number fields ----

void TObjectPanels::ReportNoNumber(TNumberEdit* edit) {
  // The field is marked and the message names it by its label, so the user can tell which field
  // stopped Apply.
  edit->SetInvalid(true);
  DisplayMsg("Not applied: " + edit->Label().toStdString() + " is not a number", MsgRed);
}

void TObjectPanels::ReportRefusedInput(TNumberEdit* edit) {
  // The message gives the range that ReadFloorSide accepts, FloorGrid to MaxFloorSide.
  const std::string text = "Not taken: " + edit->Label().toStdString() + " takes digits only, a whole number from " +
                           std::to_string(static_cast<int>(FloorGrid)) + " to " + std::to_string(MaxFloorSide);
  edit->SetInvalid(true);
  DisplayMsg(text, MsgRed);
  // Also beside the field, where the user is looking.
  QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), QString::fromStdString(text), edit);
}

std::optional<TVertex> TObjectPanels::ReadPosition(const TPosEdits& e) {
  // All three are read before anything is reported, so every empty field is marked, not just the
  // first.
  std::optional<double> v[3] = {e.X->Value(), e.Y->Value(), e.Z->Value()};
  TNumberEdit* edits[3] = {e.X, e.Y, e.Z};
  bool ok = true;
  for (int i = 0; i < 3; ++i)
    if (!v[i]) {
      ReportNoNumber(edits[i]);
      ok = false;
    }
  if (!ok) return std::nullopt;
  return TVertex{*v[0], *v[1], *v[2]};
}

std::optional<int> TObjectPanels::ReadFloorSide(TNumberEdit* edit) {
  const int minSide = static_cast<int>(FloorGrid);
  // Digits only, parsed into int64. An entry far past MaxFloorSide is clamped below in int64
  // before the cast to int, so the int cannot overflow.
  const std::optional<int64_t> v = ParseDigitsText(edit->text().toStdString(), int64_t{1} << 40);
  if (!v) {
    ReportNoNumber(edit);
    return std::nullopt;
  }
  if (*v >= minSide && *v <= MaxFloorSide) return static_cast<int>(*v);
  // Beyond the range the floor is made at the nearest allowed size, and the field shows it.
  const int side = static_cast<int>(std::clamp<int64_t>(*v, minSide, MaxFloorSide));
  edit->SetPlainText(QString::number(side));
  DisplayMsg("Floor " + edit->Label().toLower().toStdString() + " limited to " + std::to_string(minSide) + ".." +
                 std::to_string(MaxFloorSide) + ": " + std::to_string(side),
             MsgRed);
  return side;
}

void TObjectPanels::ShowPosition(const TPosEdits& e, const TVertex& v) {
  e.X->SetValue(v.X);
  e.Y->SetValue(v.Y);
  e.Z->SetValue(v.Z);
}

// Blank fields make the next ReadPosition refuse Apply until a value is entered.
void TObjectPanels::ClearPosition(const TPosEdits& e) { SetPosText(e, ""); }

void TObjectPanels::SetPosText(const TPosEdits& e, const QString& text) {
  e.X->SetPlainText(text);
  e.Y->SetPlainText(text);
  e.Z->SetPlainText(text);
}

// ---- Apply ----

void TObjectPanels::ApplyFloorBtClick() {
  // Outside its own modes, Apply only marks the project modified.
  if (!Work || (Work->Act != ActCreateFloor && Work->Act != ActEditFloor)) {
    ProjectModified.store(true);
    return;
  }
  // Every field is read first: one that holds no number stops the whole Apply.
  const std::optional<TVertex> loc = ReadPosition(FloorPos);
  // Both sides are read even when the position failed, so each bad field gets its own mark.
  const std::optional<int> w = ReadFloorSide(FloorWEdit);
  const std::optional<int> h = ReadFloorSide(FloorHEdit);
  if (!loc || !w || !h) return;
  // Only input that passed every check marks the project modified.
  ProjectModified.store(true);
  TGlGuard guard(FView);
  const std::string name = Text(FloorNameEdit), desc = Text(FloorDescEdit);
  const int tex = ComboIndex(FloorTexCombo), col = ComboIndex(FloorColorCombo);
  if (Work->Act == ActCreateFloor) {
    // A new floor is made with the edit flag false and ID 0.
    Work->CreateFloor(false, *loc, *w, *h, tex, col, name, desc, 0);
  } else if (Work->ChangeFloor(FEditFloorId, *loc, *w, *h, tex, col, name, desc, BroadcastFloorPosBt->isChecked()) ==
             TFloorResult::UnknownId) {
    DisplayMsg("Not applied: no floor has the ID " + std::to_string(FEditFloorId), MsgRed);
  }
}

void TObjectPanels::ApplyDeviceBtClick() {
  if (!Work || (Work->Act != ActCreateDevice && Work->Act != ActEditDevice)) {
    ProjectModified.store(true);
    return;
  }
  const std::optional<TVertex> loc = ReadPosition(DevPos);
  if (!loc) return;
  ProjectModified.store(true);
  TGlGuard guard(FView);
  const bool edit = Work->Act == ActEditDevice;
  // A new device gets DeviceSize; in edit mode it keeps its own radius.
  double rad = DeviceSize;
  if (edit) {
    PObj obj = Work->FindObjectById(FEditDeviceId);
    // The edited ID may no longer exist, or may belong to an object of another kind.
    if (!obj || obj->Kind != KndDevice) {
      DisplayMsg("Not applied: no device has the ID " + std::to_string(FEditDeviceId), MsgRed);
      return;
    }
    rad = obj->Rad;  // a device keeps its own size
  }
  // One call serves both cases: the edit flag is passed with FEditDeviceId when editing, or with 0
  // for a new device.
  PObj obj = Work->CreateDevice(edit, *loc, ComboIndex(DevColorCombo), rad, Text(DevNameEdit), Text(DevDescEdit),
                                FDevUID, static_cast<uint8_t>(ComboIndex(DevTexRotCombo)), FDevFloor,
                                edit ? FEditDeviceId : 0);
  // Refreshes the floor label from the object. If its floor no longer exists, the panel's floor
  // becomes 0 and shows "<not assigned>".
  if (edit && obj) ShowObjectFloor(ActEditDevice, *obj);
}

void TObjectPanels::ApplyNodeBtClick() {
  if (!Work || (Work->Act != ActCreateNode && Work->Act != ActEditNode)) {
    ProjectModified.store(true);
    return;
  }
  const std::optional<TVertex> loc = ReadPosition(NodePos);
  if (!loc) return;
  ProjectModified.store(true);
  TGlGuard guard(FView);
  const bool edit = Work->Act == ActEditNode;
  // Nodes follow the same rules as devices: NodeSize when new, their own radius when edited.
  double rad = NodeSize;
  if (edit) {
    PObj obj = Work->FindObjectById(FEditNodeId);
    if (!obj || obj->Kind != KndNode) {
      DisplayMsg("Not applied: no node has the ID " + std::to_string(FEditNodeId), MsgRed);
      return;
    }
    rad = obj->Rad;  // a node keeps its own size
  }
  PObj obj = Work->CreateNode(edit, *loc, ComboIndex(NodeColorCombo), rad, Text(NodeLabelEdit),
                              NodeConcealableCheck->isChecked(), FNodeFloor, edit ? FEditNodeId : 0);
  if (edit && obj) ShowObjectFloor(ActEditNode, *obj);
}

void TObjectPanels::ApplyWireBtClick() {
  // Unlike the other Apply handlers, the project is marked modified before the mode check.
  ProjectModified.store(true);
  if (!Work || (Work->Act != ActCreateWire && Work->Act != ActEditWire)) return;
  TGlGuard guard(FView);
  const auto colour = static_cast<uint8_t>(ComboIndex(WireColorCombo));
  const auto type = static_cast<uint8_t>(ComboIndex(WireTypeCombo));
  const bool reverse = ReverseWireCheck->isChecked();
  if (Work->Act == ActCreateWire) {
    Work->FindAndConnectWire(colour, type, reverse);  // the scene reports two missing ports
    return;
  }
  // An edit keeps the wire's two ports and changes only its colour, type and direction.
  PWire w = Work->FindWireById(FEditWireId);
  if (!w) {
    DisplayMsg("Not applied: no wire has the ID " + std::to_string(FEditWireId), MsgRed);
    return;
  }
  Work->CreateWire(true, w->Prt1, w->Prt2, colour, type, reverse, w->Id);
}

// ---- Edit entries ----

void TObjectPanels::EditFloorBtClick() {
  if (!Work) return;
  // The entry acts only when the menu's reference has the matching kind.
  if (Work->MenuInfo.RefKind == KndFloor && Work->MenuInfo.RefData)
    EditFloor(static_cast<PFloor>(Work->MenuInfo.RefData)->Id);
  // The menu reference is cleared whether or not the edit started, so the stored pointer is never
  // used again.
  Work->MenuInfo.RefData = nullptr;
}

void TObjectPanels::EditDeviceBtClick() {
  if (!Work) return;
  if (Work->MenuInfo.RefKind == KndDevice && Work->MenuInfo.RefData)
    EditDevice(static_cast<PObj>(Work->MenuInfo.RefData)->Id);
  Work->MenuInfo.RefData = nullptr;
}

void TObjectPanels::EditNodeBtClick() {
  if (!Work) return;
  if (Work->MenuInfo.RefKind == KndNode && Work->MenuInfo.RefData)
    EditNode(static_cast<PObj>(Work->MenuInfo.RefData)->Id);
  Work->MenuInfo.RefData = nullptr;
}

void TObjectPanels::EditWireBtClick() {
  if (!Work) return;
  // Wires are edited from a port's menu, and only when that port is connected to a wire.
  if (Work->MenuInfo.RefKind == KndPort && Work->MenuInfo.RefData) {
    auto* port = static_cast<PPort>(Work->MenuInfo.RefData);
    if (port->IsConnected && port->Wire) EditWire(port->Wire->Id);
  }
  Work->MenuInfo.RefData = nullptr;
}

bool TObjectPanels::EditWire(uint16_t Id) {
  if (!Work) return false;
  TGlGuard guard(FView);
  if (!Work->FindWireById(Id)) return false;
  // SetEditMode may run scene code, so the wire found above is not reused; it is looked up again
  // on the next line.
  SetEditMode(ActEditWire, Id);
  PWire w = Work->FindWireById(Id);
  if (!w) return false;
  FEditWireId = Id;
  // These overwrite the defaults that SetEditMode just set (colour 1, type 0, not reversed).
  SetComboIndex(WireColorCombo, w->Color.Id);
  SetComboIndex(WireTypeCombo, w->TypeId);
  ReverseWireCheck->setChecked(w->ReversePath);
  return true;
}

bool TObjectPanels::EditFloor(uint16_t Id) {
  if (!Work) return false;
  TGlGuard guard(FView);
  PFloor f = Work->FindFloorById(Id);
  if (!f) return false;
  SetEditMode(ActEditFloor, Id);
  // The mode's entry may have run scene code: the floor is looked up again.
  f = Work->FindFloorById(Id);
  if (!f) return false;
  FEditFloorId = Id;
  ShowPosition(FloorPos, f->Center);
  // Sides are shown as whole numbers, the form ReadFloorSide parses back.
  FloorWEdit->SetPlainText(QString::number(f->Width));
  FloorHEdit->SetPlainText(QString::number(f->Height));
  FloorNameEdit->setText(QString::fromStdString(f->Name));
  FloorDescEdit->setText(QString::fromStdString(f->Description));
  SetComboIndex(FloorTexCombo, f->TextureId);
  SetComboIndex(FloorColorCombo, f->Color.Id);
  return true;
}

bool TObjectPanels::EditDevice(uint16_t Id) {
  if (!Work) return false;
  TGlGuard guard(FView);
  PObj o = Work->FindObjectById(Id);
  if (!o || o->Kind != KndDevice) return false;
  SetEditMode(ActEditDevice, Id);
  o = Work->FindObjectById(Id);
  if (!o) return false;
  FEditDeviceId = Id;
  ShowObjectFloor(ActEditDevice, *o);
  ShowPosition(DevPos, o->Pos);
  // The device keeps its type even when no loaded library has it; the picture says it is unknown.
  FDevUID = o->UID;
  // The device's own UID is kept even when no library has it; ShowDevType then shows the question
  // thumbnail.
  ShowDevType(FDevUID);
  SetComboIndex(DevTexRotCombo, o->TexRot);
  DevNameEdit->setText(QString::fromStdString(o->Name));
  DevDescEdit->setText(QString::fromStdString(o->Description));
  SetComboIndex(DevColorCombo, o->Color.Id);
  return true;
}

bool TObjectPanels::EditNode(uint16_t Id) {
  if (!Work) return false;
  TGlGuard guard(FView);
  PObj o = Work->FindObjectById(Id);
  // Nodes must carry their Mai data, which holds the concealable flag read below.
  if (!o || o->Kind != KndNode || !o->Mai) return false;
  SetEditMode(ActEditNode, Id);
  o = Work->FindObjectById(Id);
  if (!o || !o->Mai) return false;
  FEditNodeId = Id;
  ShowObjectFloor(ActEditNode, *o);
  ShowPosition(NodePos, o->Pos);
  NodeLabelEdit->setText(QString::fromStdString(o->Name));
  NodeConcealableCheck->setChecked(o->Mai->Concealable);
  SetComboIndex(NodeColorCombo, o->Color.Id);
  return true;
}

// ---- Floor labels ----

void TObjectPanels::SetFloorLabel(QLabel* label, uint16_t floorId, const std::string& floorName) {
  // A floor ID of 0 means no floor; a floor with an empty name shows "<no name>".
  if (floorId == 0) label->setText("<not assigned>");
  else label->setText(floorName.empty() ? QString("<no name>") : QString::fromStdString(floorName));
}

void TObjectPanels::ShowObjectFloor(TAct mode, const TObj& o) {
  QLabel* label = FloorLabelOf(mode);
  uint16_t* floor = FloorOf(mode);
  // Floor, wire and link modes have no floor label or floor field, so nothing is shown for them.
  if (!label || !floor) return;
  PFloor f = Work ? Work->FindFloorById(o.FloorId) : nullptr;
  *floor = f ? o.FloorId : 0;
  SetFloorLabel(label, *floor, f ? f->Name : std::string());
}
