#pragma once
// The popup menu of the 3D view and its object commands. A right click on a floor, device, node,
// port or lamp in the editing mode leaves a request in the scene's MenuInfo; after the frame the
// scene fires OnMenu, and WorkMenu chooses the items for the clicked kind and opens the menu once
// the frame is over (a popup, never a nested event loop inside a frame).
//
// The menu remembers the clicked record by identifiers (a floor's or object's Id; a port as its
// object's Id and its socket), never by pointer: each command looks it up again when it runs, so a
// record deleted while the menu was open is never touched.
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/records.h"

class QMenu;
class QOpenGLWidget;
class QWidget;
class TObjectPanels;
class cWork;

// The menu's items, in menu order.
enum class TMenuItem : uint8_t {
  SelectFloorBt,
  SelectLightBt,
  SelectDisplayBt,
  SelectFaceBt,
  SelectPortBt,
  EditFloorBt,
  EditDeviceBt,
  EditNodeBt,
  EditLightBt,
  EditDisplayBt,
  EditWireBt,
  ClampToFloorBt,
  ClampToPortBt,
  ReversePathBt,
  ExchangePortsBt,
  ShowArrowBt,
  PortLabelBt,
  DeleteFloorBt,
  DeleteObjBt2,
  DeletePortBt,
  DeleteWireBt,
  VideoPlayBt,
};
inline constexpr int MenuItemCount = 22;

const char* MenuItemName(TMenuItem Item);     // "SelectFloorBt"
const char* MenuItemCaption(TMenuItem Item);  // "Select floor"
// Items that carry a tick, which a click toggles before the command runs.
bool MenuItemCheckable(TMenuItem Item);

// One shown item and its tick.
struct TMenuEntry {
  TMenuItem Item;
  bool Checked = false;
  bool operator==(const TMenuEntry&) const = default;
};

// The clicked record by identifiers.
struct TMenuTarget {
  TKnd Kind = KndNone;
  uint16_t Id = 0;      // the floor or object; for a port, its object
  uint8_t FaceId = 0;   // a port's socket
  uint8_t PosId = 0;
};

// The number of the object's ports that are real ports, not socket placeholders; 0 for no object or
// one without port data.
int CountRealPorts(const TObj* Obj);
// The items shown for a clicked record, in menu order, with their ticks; none for a kind without a
// menu, a missing record or a socket placeholder.
std::vector<TMenuEntry> MenuItemsFor(const void* RefData, TKnd RefKind);
TMenuTarget MenuTargetOf(const void* RefData, TKnd RefKind);
// The record the target names now, nullptr when it has gone (or a port's socket holds only a
// placeholder).
void* FindMenuTarget(const cWork& W, const TMenuTarget& T);
// A port label as typed: control characters removed, then the blanks at both ends.
std::string CleanPortLabel(const QString& Typed);

class TWorkMenu : public QObject {
  Q_OBJECT
 public:
  // `view` is the 3D view (its context for scene calls, the menu's position, the focus after a
  // command); `panels` give the edit entries.
  TWorkMenu(QWidget* owner, QOpenGLWidget* view, TObjectPanels* panels);
  ~TWorkMenu() override;

  // The scene's OnMenu: in the editing mode and with no editing action running, the items of the
  // clicked record; the menu opens after the frame.
  void WorkMenu();
  // Runs an item of the menu opened last, as a click on it does (a ticked item's tick toggles
  // first). An item the menu does not show does nothing.
  void Choose(TMenuItem Item);
  // The items of the menu opened last, empty once one has been chosen.
  const std::vector<TMenuEntry>& Items() const { return FItems; }
  QMenu* Menu() const { return FMenu; }

  // Whether the panel column shows (the editing mode); without it the menu never opens.
  std::function<bool()> EditingMode;
  // Shows the items at a point of the screen; the program's default is a Qt popup menu whose items
  // call Choose. Tests replace it.
  std::function<void(const std::vector<TMenuEntry>& Items, const QPoint& Global)> OpenMenu;
  // The port-label dialog: the text entered, nothing on Cancel. Tests replace it.
  std::function<std::optional<QString>(const QString& Caption, const QString& Prompt, const QString& Text)> InputText;

 private:
  void Popup(const std::vector<TMenuEntry>& Items, const QPoint& Global);
  void Open();  // the deferred opening

  // Item commands; each reads the scene's MenuInfo.
  void SelectFloorBtClick();
  void SelectLightBtClick();
  void SelectDisplayBtClick();
  void SelectFaceBtClick(bool Tick);
  void SelectPortBtClick(bool Tick);
  void ClampToFloorBtClick();
  void ClampToPortBtClick();
  void ReversePathBtClick();
  void ExchangePortsBtClick();
  void ShowArrowBtClick();
  void PortLabelBtClick();
  void DeleteFloorBtClick();
  void DeleteObjBt2Click();
  void DeletePortBtClick();
  void DeleteWireBtClick();
  void ToggleObjectSelection(TKnd Kind);
  PPort MenuPort() const;
  PObj MenuPortObject() const;  // a device or node with port data
  void FocusView();

  QWidget* FOwner;
  QOpenGLWidget* FView;
  TObjectPanels* FPanels;
  QMenu* FMenu = nullptr;
  std::vector<TMenuEntry> FItems;
  TMenuTarget FTarget;
  QPoint FAt;
  bool FOpenPending = false;
};
