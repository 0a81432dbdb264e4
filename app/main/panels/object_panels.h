#pragma once
// The object panels of the left column (floor, device, node, wire, link, light, display) and the
// editing modes they switch: each panel creates new objects and changes an existing one, and what
// a click in the 3D view does follows the panel that is open. Also the pick-a-position buttons and
// the device-type picker.
//
// Panels hold identifiers of the floor, object or wire under edit and of the chosen device type,
// never pointers: they look the record up when they act. Every scene call made here runs with the
// view's context current (TGlGuard).
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/gl/types.h"
#include "engine/model/create_params.h"
#include "engine/model/records.h"
#include "app/main/panels/number_edit.h"
#include "app/util/toggle_button.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QOpenGLWidget;
class QPushButton;
class QSlider;
class QToolButton;
class TCategoryPanel;
class TDevTypePanel;

class TObjectPanels : public QWidget {
  Q_OBJECT
 public:
  // `view` is the 3D view whose context scene calls need; `pickerHost` the widget over which the
  // device-type picker floats (the window's client area).
  TObjectPanels(QWidget* parent, QOpenGLWidget* view, QWidget* pickerHost);

  // ---- Editing modes
  // Mode 0..14 as TAct: 0 none, odd numbers create, even numbers change the object `Id`.
  void SetEditMode(uint8_t Mode, uint16_t Id);
  void CollapseAllPanels();
  // The values a click on a floor creates with, as the panels show them now.
  TCreateParams CreateParams() const;

  // ---- Apply buttons
  void ApplyFloorBtClick();
  void ApplyDeviceBtClick();
  void ApplyNodeBtClick();
  // Create mode: joins the two selected free ports; edit mode: re-colours, re-styles and reverses
  // the wire under edit in place.
  void ApplyWireBtClick();
  // Links the two selected objects, or restyles their link (create and edit mode alike).
  void ApplyLinkBtClick();
  void DeleteLinkBtClick();
  // Create mode: a new lamp from the panel; edit mode: the lamp under edit rebuilt in place.
  void ApplyLightBtClick();

  // ---- Edit entries: the popup menu's record in Work->MenuInfo, or a record by identifier.
  void EditFloorBtClick();
  void EditDeviceBtClick();
  void EditNodeBtClick();
  void EditWireBtClick();  // the popup menu's port, when it carries a wire
  void EditLightBtClick();
  bool EditFloor(uint16_t Id);
  bool EditDevice(uint16_t Id);
  bool EditNode(uint16_t Id);
  bool EditWire(uint16_t Id);
  bool EditLight(uint16_t Id);

  // ---- Display panel and its media (object_panels_display.cpp)
  // The content kind chosen by the user: which file fields and play options apply.
  void DisKindComboChange();
  void DisSelPictureBtClick();
  void DisSelVideoBtClick();
  void ApplyDisplayBtClick();
  void EditDisplayBtClick();
  bool EditDisplay(uint16_t Id);
  // The popup menu's "Play/Stop video" on the display in Work->MenuInfo.
  void VideoPlayBtClick();
  // Asks for a file to open: the chosen path, or empty when the user cancels. A file dialog unless
  // replaced (tests answer without one).
  std::function<std::string(const std::string& Title, const std::string& Filter)> AskOpenFile;

  // ---- Position picking
  void PickPosBtClick(QToolButton* Sender);
  // The scene's OnPickPos.
  void WorkPickPos(TAct RefAct, const TVertex& Loc, const std::string& FloorName, uint16_t FloorId, bool Active);
  const TVertex& BakTemp() const { return FBakTemp; }

  // ---- Device-type picker
  void ShowDevPanelBtClick();
  void CloseDevTypePanelBtClick();
  TDevTypePanel* DevTypePanel() const { return FPicker; }
  uint32_t ChosenDevType() const { return FDevUID; }
  // The thumbnail shown for a device without a (known) type.
  const QImage& QuestImgThumb() const { return FQuestThumb; }

  // ---- Nodes button of the main panel
  void ShowNodesBtClick(bool down);

  // The identifier under edit of each panel (0 when none).
  uint16_t EditedId(TAct EditMode) const;
  TCategoryPanel* Panel(TAct Mode) const;  // the panel of a create or edit mode

  // Shows the scene's action on the main panel's Move and Delete buttons (they own ActMoveObj and
  // ActDeleteObj), without their handlers; run whenever the panels change the action. May be empty.
  std::function<void()> ShowActButtons;

 private:
  struct TPanelDef {
    TCategoryPanel* Panel = nullptr;
    TAct Create = ActNone;
    const char* CreateCaption = "";
    const char* EditCaption = "";
  };
  struct TPosEdits {
    TNumberEdit* X = nullptr;
    TNumberEdit* Y = nullptr;
    TNumberEdit* Z = nullptr;
  };

  void BuildFloorPanel();
  void BuildDevicePanel();
  void BuildNodePanel();
  void BuildWirePanel();
  void BuildLinkPanel();
  void BuildLightPanel();
  void BuildDisplayPanel();
  // Lets every control shrink to what it shows, so each panel fits the column.
  void FitToColumn();
  void ConnectDisplayPanel();
  void EnableDisplayMedia(int kind);
  TCategoryPanel* AddPanel(const char* name, TAct createMode, const char* createCaption, const char* editCaption);
  TPosEdits AddPosEdits(TCategoryPanel* p, const QString& prefix, const QString& label);
  QToolButton* AddPickButton(TCategoryPanel* p, const char* name);
  QPushButton* AddApplyButton(TCategoryPanel* p, const char* name, const char* caption = "Apply");
  QComboBox* AddColorCombo(TCategoryPanel* p, const char* name, const char* label);
  QLineEdit* AddLineEdit(TCategoryPanel* p, const char* name, const char* label);

  void PanelExpand(TAct createMode);
  void PanelCollapse();
  void ClosePicker();
  void SetFloorLabel(QLabel* label, uint16_t floorId, const std::string& floorName);
  // The floor label and floor of the mode's panel show the object's floor.
  void ShowObjectFloor(TAct mode, const TObj& o);
  void ShowDevType(uint32_t uid);
  // The panel's X, Y, Z as numbers; a field that holds no number is marked and reported in red, and
  // nothing is returned.
  std::optional<TVertex> ReadPosition(const TPosEdits& e);
  void ReportNoNumber(TNumberEdit* edit);
  // A digits-only field refused what was typed or pasted.
  void ReportRefusedInput(TNumberEdit* edit);
  std::optional<int> ReadFloorSide(TNumberEdit* edit);
  std::optional<double> ReadLightHeight();
  void ShowPosition(const TPosEdits& e, const TVertex& v);
  void ClearPosition(const TPosEdits& e);
  void SetPosText(const TPosEdits& e, const QString& text);
  TPosEdits* PosEditsOf(TAct mode);
  QLabel* FloorLabelOf(TAct mode);
  uint16_t* FloorOf(TAct mode);
  QToolButton* PickButtonOf(TAct mode);
  void RaiseAllPickButtons();
  // Back to the saved action after a pick; the create and edit modes of objects again hide
  // everything but the floors.
  void EndPick();

  QOpenGLWidget* FView;
  TDevTypePanel* FPicker = nullptr;
  std::array<TPanelDef, 7> FPanels{};
  int FPanelCount = 0;
  bool FInCollapseAll = false;

  // Floor
  TPosEdits FloorPos;
  TNumberEdit *FloorWEdit = nullptr, *FloorHEdit = nullptr;
  QLineEdit *FloorNameEdit = nullptr, *FloorDescEdit = nullptr;
  QComboBox *FloorTexCombo = nullptr, *FloorColorCombo = nullptr;
  QToolButton *FloorPickPosBt = nullptr, *BroadcastFloorPosBt = nullptr;
  QPushButton* ApplyFloorBt = nullptr;
  // Device
  TPosEdits DevPos;
  QLabel *DevFloorLabel = nullptr, *DevImage = nullptr;
  QToolButton *ShowDevPanelBt = nullptr, *DevicePickPosBt = nullptr;
  QComboBox *DevTexRotCombo = nullptr, *DevColorCombo = nullptr;
  QLineEdit *DevNameEdit = nullptr, *DevDescEdit = nullptr;
  QPushButton* ApplyDeviceBt = nullptr;
  // Node
  TPosEdits NodePos;
  QLabel* NodeFloorLabel = nullptr;
  QLineEdit* NodeLabelEdit = nullptr;
  QComboBox* NodeColorCombo = nullptr;
  QCheckBox* NodeConcealableCheck = nullptr;
  QToolButton* NodePickPosBt = nullptr;
  QPushButton* ApplyNodeBt = nullptr;
  // Wire
  QComboBox *WireColorCombo = nullptr, *WireTypeCombo = nullptr;
  QCheckBox* ReverseWireCheck = nullptr;
  QPushButton* ApplyWireBt = nullptr;
  // Link
  QComboBox *LinkColorCombo = nullptr, *LinkTypeCombo = nullptr;
  QPushButton *ApplyLinkBt = nullptr, *DeleteLinkBt = nullptr;
  // Light
  TPosEdits LightPos;
  QLabel* LightFloorLabel = nullptr;
  TNumberEdit* LightHeightEdit = nullptr;
  QCheckBox* LightActiveCheck = nullptr;
  QComboBox* LightColorCombo = nullptr;
  QSlider* LightLevelTrack = nullptr;
  QToolButton* LightPickPosBt = nullptr;
  QPushButton* ApplyLightBt = nullptr;
  // Display
  TPosEdits DisPos;
  QLabel* DisFloorLabel = nullptr;
  QLineEdit *DisNameEdit = nullptr, *DisDescEdit = nullptr;
  QComboBox* DisKindCombo = nullptr;
  QCheckBox *DisAutoPlayCheck = nullptr, *DisLoopPlayCheck = nullptr, *DisSelfIllumCheck = nullptr;
  QLineEdit *DisPictureEdit = nullptr, *DisVideoEdit = nullptr;
  QToolButton *DisSelPictureBt = nullptr, *DisSelVideoBt = nullptr;
  TNumberEdit* DisRotationEdit = nullptr;
  QToolButton* DisplayPickPosBt = nullptr;
  QPushButton *ApplyDisplayBt = nullptr, *VidConverterBt = nullptr;

  // State: identifiers under edit, floors of the new positions, the chosen device type.
  uint16_t FEditFloorId = 0, FEditDeviceId = 0, FEditNodeId = 0, FEditWireId = 0, FEditLightId = 0,
           FEditDisplayId = 0;
  uint16_t FDevFloor = 0, FNodeFloor = 0, FLightFloor = 0, FDisFloor = 0;
  uint32_t FDevUID = 0;
  TVertex FBakTemp;        // the X, Y, Z as numbers when the pick began
  TNumberEditState FBakPos[3];  // and the fields exactly as they were, restored when it is cancelled
  QImage FQuestThumb;
  // The intensity of the lamp under edit as it was loaded, used while the level track shows it
  // unmoved: the track's whole percent must not change a lamp that Apply leaves alone.
  struct {
    uint16_t Id = 0;
    int Level = -1;
    float Intensity = 0.0f;
  } FLightLoaded;
};
