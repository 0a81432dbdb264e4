#pragma once
// The action panel: a floating panel over the 3D view on which the action script of one way point
// is edited as a table of actions (object, command, moment), beside a table of the scene's lamps and
// displays to choose from. Every change writes the table back into the point's script at once.
//
// The panel holds the way point's ID and the objects' identifiers, never pointers. Once per frame
// (Check) it looks them up: when the point is gone the panel closes; a row whose object is gone is
// marked and kept as the text it was; the object table follows the scene.
#include <QFrame>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/main/panels/action_rows.h"
#include "app/main/panels/floating_panel.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TActionPanel : public TFloatingPanel {
  Q_OBJECT
 public:
  static constexpr int PanelWidth = 360;
  static constexpr int PanelHeight = 560;

  // `host`: the widget the panel floats over (the window's client area).
  explicit TActionPanel(QWidget* host);

  // Opens the panel for the way point with that ID: its script as rows, the scene's lamps and
  // displays in the object table. Nothing when no such point exists.
  void Open(uint32_t PointId);
  bool IsOpen() const { return FPointId != 0; }
  uint32_t PointId() const { return FPointId; }

  void CloseActionPanelClick();
  void ActionAddBtClick();
  void ActionDeleteBtClick();
  void ActionMoveUpBtClick();
  void ActionMoveDwBtClick();
  // Writes the action table back into the point's script and rebuilds the route.
  void BuildActionScript();
  // Once per frame while open: the point and the objects still exist.
  void Check();

  // The rows of the action table as they stand.
  std::vector<TActionRow> Rows() const;

  QTreeWidget* ActionListView() const { return FActions; }
  QTreeWidget* ActionObjectsListView() const { return FObjects; }
  QGroupBox* ActionLightsRadio() const { return FLights; }
  QGroupBox* ActionVideosRadio() const { return FVideos; }
  QGroupBox* ActionModeRadio() const { return FMode; }
  // The chosen item of a radio group, -1 for none.
  int RadioIndex(QGroupBox* Group) const;
  void SetRadioIndex(QGroupBox* Group, int Index);

  // The point's script changed: the route list shows it.
  std::function<void(uint32_t PointId)> OnScriptChanged;
  // The panel opened or closed (the keyboard pause follows it).
  std::function<void(bool Open)> OnOpenChanged;

 private:
  void ActionListViewSelectItem();
  void ActionObjectsListViewSelectItem();
  // Moves the contents of two rows of the action table.
  void MoveActionItem(int From, int To);
  void MoveSelected(int Delta);
  void ClearTables();
  // The scene's lamps and displays, sorted by their type text; the selection kept by identifier.
  void FillObjects();
  QTreeWidgetItem* ObjectItem(uint16_t Id, TKnd Kind) const;
  int SelectedActionRow() const;
  QTreeWidgetItem* SelectedObjectItem() const;
  void ShowRow(QTreeWidgetItem* Item, const TActionRow& Row);
  TActionRow RowOf(const QTreeWidgetItem* Item) const;
  QGroupBox* AddRadioGroup(const char* Name, const char* Caption, const std::vector<const char*>& Items);

  uint32_t FPointId = 0;
  QTreeWidget* FActions;
  QTreeWidget* FObjects;
  QPushButton *FAddBt, *FDeleteBt, *FUpBt, *FDownBt;
  QToolButton* FCloseBt;
  QGroupBox *FLights, *FVideos, *FMode;
};
