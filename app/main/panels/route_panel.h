#pragma once
// The route panel ("Camera Route / Scene"): the list of the camera route's way points ("scenes")
// with their position, view angles, stop delay and action script, and the buttons that edit, play,
// pause, show, import and export the route. Also the mode bar's play button and the action panel,
// on which a point's script is edited.
//
// The list mirrors the route's points: each row holds its point's ID, never a pointer, and looks
// the point up when it acts. Everything runs on the window thread; the route plays on the timer
// thread from its steps, which each edit here rebuilds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/main/panels/category_panel.h"
#include "engine/route/route.h"

class QTreeWidget;
class QToolButton;
class TActionPanel;

// What a route file dialog asks for.
struct TRouteFileDialog {
  bool Save = false;
  std::string Title;
};

class TRoutePanel : public TCategoryPanel {
  Q_OBJECT
 public:
  // `actionHost`: the widget over which the action panel floats (the window's client area).
  TRoutePanel(QWidget* parent, QWidget* actionHost);

  // ---- Playing
  void RoutePlayBtClick();
  void RoutePlay2BtClick();
  void RoutePauseBtClick();
  void RouteShowBtClick();
  void RouteStepModeBtClick();
  void RouteForwardBtClick();
  void RouteResetBtClick();
  // Space in the view: plays a stopped (or stepping) route, else pauses or resumes it, through the
  // buttons; nothing while the play button is disabled (no way points).
  void RoutePlayKey();
  // F3: the route's points shown or hidden, and the show button with them.
  void ToggleShowPoints();

  // ---- Editing
  void RouteAddPointBtClick();
  void RouteDelayPointBtClick();
  void RouteDeletePointBtClick();
  void RouteActionPointBtClick();
  void ShowCamPositionBtClick();
  void RouteImportBtClick();
  void RouteExportBtClick();
  void RouteListViewDblClick();

  // One row of the list: Row -1 appends a row for Point, any other row is rewritten with Point's
  // values (for the project reader too).
  void FillRouteList(PPnt Point, int Row);
  // Every point and row goes; a playing route stops (for a new project, before one is read).
  void ClearRoute();
  // The list anew from the route's points (after a project or a route file was read).
  void ListRoute();
  // The play, pause, step, reset and export buttons are usable exactly while the list has rows.
  void UpdateRouteButtons();
  // Once per frame: the action panel checks that its point and objects still exist.
  void CheckActionPanel();

  QTreeWidget* RouteListView() const { return FList; }
  QToolButton* RoutePlay2Bt() const { return FPlay2Bt; }
  TActionPanel* ActionPanel() const { return FActionPanel; }
  bool ActionPanelOpen() const;

  // Told by UpdateRouteButtons whether the list has rows (the recording button follows it).
  std::function<void(bool Rows)> OnRouteButtons;

  // The file dialogs and the input box; an empty or missing answer is a cancel. By default Qt's.
  std::function<std::string(const TRouteFileDialog&)> AskFileName;
  std::function<std::optional<std::string>(const std::string& Caption, const std::string& Prompt,
                                           const std::string& Text)>
      AskText;

 private:
  QToolButton* AddButton(const char* Name, const char* Text, const char* Hint, bool Toggle);
  void RouteListViewSelectItem();
  int SelectedRow() const;
  PPnt PointOfRow(int Row) const;
  int RowOfPoint(uint32_t PointId) const;
  void Renumber();
  void ScriptChanged(uint32_t PointId);

  QTreeWidget* FList = nullptr;
  QToolButton *FPlayBt = nullptr, *FPauseBt = nullptr, *FResetBt = nullptr, *FShowCamBt = nullptr,
              *FAddPointBt = nullptr, *FExportBt = nullptr, *FShowBt = nullptr, *FDelayBt = nullptr,
              *FActionBt = nullptr, *FDeletePointBt = nullptr, *FImportBt = nullptr, *FStepModeBt = nullptr,
              *FForwardBt = nullptr, *FPlay2Bt = nullptr;
  TActionPanel* FActionPanel = nullptr;
};
