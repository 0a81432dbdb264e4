/*
 * Builds the route list and its button grid, and turns clicks, selection changes and keys into
 * calls on Route, keeping the list in step with the route's points. Each row stores its point's ID
 * under PointIdRole in column 0, and PointOfRow and RowOfPoint translate between rows and points
 * whenever a handler acts. Edits set ProjectModified and, where a point's values change, rebuild
 * the route's curve with CreateRouteBezier. Button enabling follows two rules, each kept in one
 * method: rows in the list (UpdateRouteButtons) and a selected row (RouteListViewSelectItem).
 */
#include "app/main/panels/route_panel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/main/main_form.h"
#include "app/main/panels/action_panel.h"
#include "app/util/toggle_button.h"
#include "base/support.h"
#include "base/text_utils.h"
#include "engine/model/action_script.h"
#include "engine/view/camera.h"
#include "engine/view/keyboard.h"
#include "platform/message_box.h"
#include "platform/qt/save_dialog_qt.h"

namespace {

// The row's point ID is kept as item data under this role in column 0.
constexpr int PointIdRole = Qt::UserRole;
// Column indices in display order; ColumnCount closes the enum, so it sizes the header and the
// width table.
enum TRouteColumn { ColNumber, ColX, ColY, ColZ, ColYaw, ColPitch, ColDelay, ColScript, ColumnCount };

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The keyboard is paused while a dialog is open and then set back to what it was, whichever way
// the dialog ends (an open action panel keeps it paused).
class TKeyPause {
 public:
  // FWas is false when there is no Keyboard, and the destructor then touches nothing.
  TKeyPause() : FWas(Keyboard && Keyboard->PauseKey()) {
    if (Keyboard) Keyboard->SetPauseKey(true);
  }
  ~TKeyPause() {
    if (Keyboard) Keyboard->SetPauseKey(FWas);
  }
  // A copy would restore the keyboard state a second time from its own destructor.
  TKeyPause(const TKeyPause&) = delete;
  TKeyPause& operator=(const TKeyPause&) = delete;

 private:
  bool FWas;
};

// A stop delay: a whole number of milliseconds, 0 .. 4294967295.
std::optional<uint32_t> ParseDelay(const std::string& Text) {
  // After TrimBlanks, at most ten digits pass, so the running value stays below 10000000000 and
  // fits in uint64_t for the UINT32_MAX check. Example: "1500" gives 1500; "4294967296" passes the
  // length test but exceeds UINT32_MAX; "-5" and "1.5" fail at their first non-digit; an empty
  // text fails at once.
  const std::string t = TrimBlanks(Text);
  if (t.empty() || t.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(v);
}

std::string DefaultAskFileName(QWidget* parent, const TRouteFileDialog& d) {
  if (d.Save) return AskSaveFileName(parent, Q(d.Title), "Camera route files (*.rte)", "rte").toStdString();
  // Opening: only an existing file can be chosen, and cancelling or choosing nothing returns an
  // empty string, which callers treat as a cancel.
  QFileDialog dlg(parent, Q(d.Title), QString(), "Camera route files (*.rte)");
  dlg.setAcceptMode(d.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(d.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setDefaultSuffix("rte");  // overwriting a file is confirmed by the dialog
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().front().toStdString();
}

std::optional<std::string> DefaultAskText(QWidget* parent, const std::string& caption, const std::string& prompt,
                                          const std::string& text) {
  bool ok = false;
  // ok stays false when the dialog is cancelled, so a cancel returns nullopt, while an accepted
  // empty text returns an empty string.
  const QString s = QInputDialog::getText(parent, Q(caption), Q(prompt), QLineEdit::Normal, Q(text), &ok);
  if (!ok) return std::nullopt;
  return s.toStdString();
}

// The list: a click below the last row (or Ctrl+click on the selected one) selects nothing, so a
// new point can be added after a row was selected.
class TRouteList : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // A press on empty space clears the selection and is not passed to QTreeWidget at all.
    if (!itemAt(e->position().toPoint())) {
      clearSelection();
      return;
    }
    QTreeWidget::mousePressEvent(e);
  }
};

}  // namespace

TRoutePanel::TRoutePanel(QWidget* parent, QWidget* actionHost)
    : TCategoryPanel("CameraPanel", "Camera Route / Scene", parent) {
  FList = new TRouteList(Body());
  FList->setObjectName("RouteListView");
  FList->setColumnCount(ColumnCount);
  FList->setHeaderLabels({"#", "X", "Y", "Z", "Yaw [°]", "Pitch [°]", "Delay [ms]", "Action script"});
  // Column widths in pixels, in TRouteColumn order.
  const int widths[ColumnCount] = {30, 55, 55, 55, 55, 55, 65, 150};
  for (int c = 0; c < ColumnCount; ++c) FList->setColumnWidth(c, widths[c]);
  // The numeric columns, X through Delay, are right-aligned in the header; FillRouteList aligns
  // their cells the same way.
  for (int c = ColX; c <= ColDelay; ++c) FList->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  FList->setRootIsDecorated(false);
  FList->setItemsExpandable(false);
  FList->setUniformRowHeights(true);
  // One whole row is selected at a time; cells are never edited in place, only through the buttons
  // and dialogs.
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FList->header()->setSectionsClickable(false);
  FList->header()->setStretchLastSection(false);
  // Grid lines between the cells.
  FList->setStyleSheet(
      "QTreeView::item { border-right: 1px solid palette(midlight); border-bottom: 1px solid palette(midlight); }"
      "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }");
  FList->setMinimumHeight(140);
  BodyLayout()->addWidget(FList);

  auto* grid = new QGridLayout();
  grid->setSpacing(2);
  BodyLayout()->addLayout(grid);
  int placed = 0;
  // place counts the buttons it has put: the nth, counted from 0, goes to row n/3 and column n%3.
  // For example, FAddPointBt, the fourth, lands at row 1, column 0.
  auto place = [grid, &placed](QToolButton* b) {
    grid->addWidget(b, placed / 3, placed % 3);
    ++placed;
  };
  // Only Play, Pause, Points and Step are checkable; their check state is what the handlers read.
  FPlayBt = AddButton("RoutePlayBt", "Play", "Play / Stop camera animation", true);
  FPauseBt = AddButton("RoutePauseBt", "Pause", "Pause / Resume camera animation", true);
  FResetBt = AddButton("RouteResetBt", "First", "Reset to the first step", false);
  FShowBt = AddButton("RouteShowBt", "Points", "Show / Hide route points", true);
  FAddPointBt = AddButton("RouteAddPointBt", "Add", "Add new scene or Replace the selected one", false);
  FDelayBt = AddButton("RouteDelayPointBt", "Delay", "Edit stop delay for the selected scene", false);
  FActionBt = AddButton("RouteActionPointBt", "Action", "Edit action script to be executed for the selected scene", false);
  FDeletePointBt = AddButton("RouteDeletePointBt", "Delete", "Delete selected scene", false);
  FShowCamBt = AddButton("ShowCamPositionBt", "View", "Show this scene", false);
  FImportBt = AddButton("RouteImportBt", "Import", "Import route from file...", false);
  FExportBt = AddButton("RouteExportBt", "Export", "Export route to file...", false);
  FStepModeBt = AddButton("RouteStepModeBt", "Step", "Select Step-by-step mode", true);
  FForwardBt = AddButton("RouteForwardBt", "Next", "Step forward", false);
  // Three to a row: playing, editing the list, the selected point, files.
  for (QToolButton* b : {FPlayBt, FPauseBt, FResetBt, FAddPointBt, FDeletePointBt, FShowBt, FDelayBt, FActionBt,
                         FShowCamBt, FImportBt, FExportBt, FStepModeBt, FForwardBt})
    place(b);
  // Step and Next keep their grid cells but are hidden here.
  FStepModeBt->hide();
  FForwardBt->hide();
  // Buttons that need rows or a selected row start disabled; UpdateRouteButtons and
  // RouteListViewSelectItem enable them.
  for (QToolButton* b : {FPlayBt, FPauseBt, FResetBt, FShowCamBt, FExportBt, FDelayBt, FActionBt, FDeletePointBt,
                         FForwardBt})
    b->setEnabled(false);

  // The mode bar's play button; the main window puts it on the bar.
  FPlay2Bt = new QToolButton(this);
  FPlay2Bt->setObjectName("RoutePlay2Bt");
  FPlay2Bt->setText("Play");
  FPlay2Bt->setToolTip("Play / Stop camera animation");
  FPlay2Bt->setCheckable(true);
  // The mode bar's button waits for rows too; UpdateRouteButtons enables it together with Play.
  FPlay2Bt->setEnabled(false);

  // The toggles act on their state, however it was changed.
  connect(FPlayBt, &QToolButton::toggled, this, [this] { RoutePlayBtClick(); });
  // Toggles connect to toggled and plain buttons to clicked; the selection signal covers changes
  // made by clicks and by code alike.
  connect(FPlay2Bt, &QToolButton::toggled, this, [this] { RoutePlay2BtClick(); });
  connect(FPauseBt, &QToolButton::toggled, this, [this] { RoutePauseBtClick(); });
  connect(FShowBt, &QToolButton::toggled, this, [this] { RouteShowBtClick(); });
  connect(FStepModeBt, &QToolButton::toggled, this, [this] { RouteStepModeBtClick(); });
  connect(FForwardBt, &QToolButton::clicked, this, [this] { RouteForwardBtClick(); });
  connect(FResetBt, &QToolButton::clicked, this, [this] { RouteResetBtClick(); });
  connect(FAddPointBt, &QToolButton::clicked, this, [this] { RouteAddPointBtClick(); });
  connect(FDelayBt, &QToolButton::clicked, this, [this] { RouteDelayPointBtClick(); });
  connect(FDeletePointBt, &QToolButton::clicked, this, [this] { RouteDeletePointBtClick(); });
  connect(FActionBt, &QToolButton::clicked, this, [this] { RouteActionPointBtClick(); });
  connect(FShowCamBt, &QToolButton::clicked, this, [this] { ShowCamPositionBtClick(); });
  connect(FImportBt, &QToolButton::clicked, this, [this] { RouteImportBtClick(); });
  connect(FExportBt, &QToolButton::clicked, this, [this] { RouteExportBtClick(); });
  connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { RouteListViewSelectItem(); });
  connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { RouteListViewDblClick(); });

  // With no actionHost the action panel floats over this panel instead.
  FActionPanel = new TActionPanel(actionHost ? actionHost : this);
  // The action panel reports a changed script by point ID, and only that row's script cell is
  // rewritten.
  FActionPanel->OnScriptChanged = [this](uint32_t id) { ScriptChanged(id); };
  // While the panel is open the keyboard stays paused: typing there never moves the camera.
  FActionPanel->OnOpenChanged = [](bool open) {
    if (Keyboard) Keyboard->SetPauseKey(open);
  };

  // The dialogs are replaceable std::function members; these defaults parent the Qt dialogs on the
  // top-level window.
  AskFileName = [this](const TRouteFileDialog& d) { return DefaultAskFileName(window(), d); };
  AskText = [this](const std::string& c, const std::string& p, const std::string& t) {
    return DefaultAskText(window(), c, p, t);
  };
}

// Created under Body() but not laid out; the constructor places the buttons in the grid.
QToolButton* TRoutePanel::AddButton(const char* Name, const char* Text, const char* Hint, bool Toggle) {
  auto* b = new QToolButton(Body());
  b->setObjectName(Name);
  b->setText(Text);
  b->setToolTip(Hint);
  b->setCheckable(Toggle);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return b;
}

bool TRoutePanel::ActionPanelOpen() const { return FActionPanel->IsOpen(); }

// ---- Playing

void TRoutePanel::RoutePlayBtClick() {
  // In step mode Play does not stay down: it calls PlayRoute(true) and both play buttons go back
  // up, so each press continues the stepping. Otherwise playing follows Play's check state, and
  // the mode bar's button is set to match. In both cases Pause is released.
  if (FStepModeBt->isChecked()) {
    // A running step-mode playback goes on.
    if (Route) Route->PlayRoute(true);
    SetDown(FPlayBt, false);
    SetDown(FPlay2Bt, false);
  } else {
    if (Route) Route->PlayRoute(FPlayBt->isChecked());
    SetDown(FPlay2Bt, FPlayBt->isChecked());
  }
  SetDown(FPauseBt, false);
}

// The same as RoutePlayBtClick, with the two play buttons swapped.
void TRoutePanel::RoutePlay2BtClick() {
  if (FStepModeBt->isChecked()) {
    if (Route) Route->PlayRoute(true);
    SetDown(FPlayBt, false);
    SetDown(FPlay2Bt, false);
  } else {
    if (Route) Route->PlayRoute(FPlay2Bt->isChecked());
    SetDown(FPlayBt, FPlay2Bt->isChecked());
  }
  SetDown(FPauseBt, false);
}

void TRoutePanel::RoutePauseBtClick() {
  // The route's pause follows the button's check state, whether a click or RoutePlayKey set it.
  if (Route) Route->PauseRoute(FPauseBt->isChecked());
}

void TRoutePanel::RouteShowBtClick() {
  if (Route) Route->SetShowPoints(FShowBt->isChecked());
}

void TRoutePanel::RouteStepModeBtClick() {
  if (Route) Route->SetStepMode(FStepModeBt->isChecked());
}

void TRoutePanel::RouteForwardBtClick() {
  if (Route) Route->StepForward();
}

void TRoutePanel::RouteResetBtClick() {
  if (Route) Route->StepReset();
}

void TRoutePanel::RoutePlayKey() {
  // Example: with the route playing outside step mode, Space flips Pause; with the route stopped
  // or stepping, Space presses Play.
  if (!FPlayBt->isEnabled()) return;
  if (!Route || !Route->State().Playing || Route->StepMode()) {
    SetDown(FPlayBt, true);
    RoutePlayBtClick();
  } else {
    SetDown(FPauseBt, !FPauseBt->isChecked());
    RoutePauseBtClick();
  }
}

void TRoutePanel::ToggleShowPoints() {
  if (!Route) return;
  // The route's flag is flipped first, and the button is then set to what the route reports.
  Route->SetShowPoints(!Route->ShowPoints());
  SetDown(FShowBt, Route->ShowPoints());
}

void TRoutePanel::UpdateRouteButtons() {
  const bool rows = FList->topLevelItemCount() > 0;
  // FForwardBt is hidden but still follows the rows.
  for (QToolButton* b : {FPlayBt, FPlay2Bt, FPauseBt, FForwardBt, FResetBt, FExportBt}) b->setEnabled(rows);
  // OnRouteButtons is optional; when it is unset, nobody is told.
  if (OnRouteButtons) OnRouteButtons(rows);
}

// ---- The list

int TRoutePanel::SelectedRow() const {
  const QList<QTreeWidgetItem*> sel = FList->selectedItems();
  // With single selection at most one item is selected; -1 means nothing is.
  return sel.isEmpty() ? -1 : FList->indexOfTopLevelItem(sel.first());
}

PPnt TRoutePanel::PointOfRow(int Row) const {
  // Row -1, a row past the end (topLevelItem returns null) or no Route all give nullptr; an ID
  // that names no point is left to FindPoint.
  const QTreeWidgetItem* it = Row >= 0 ? FList->topLevelItem(Row) : nullptr;
  return it && Route ? Route->FindPoint(it->data(0, PointIdRole).toUInt()) : nullptr;
}

int TRoutePanel::RowOfPoint(uint32_t PointId) const {
  // Linear search by ID; -1 when no row holds it.
  for (int i = 0; i < FList->topLevelItemCount(); ++i)
    if (FList->topLevelItem(i)->data(0, PointIdRole).toUInt() == PointId) return i;
  return -1;
}

void TRoutePanel::FillRouteList(PPnt Point, int Row) {
  if (!Point) return;
  QTreeWidgetItem* it = nullptr;
  // When appending, the item is already in the list when the count is read, so the first row is
  // numbered 1 and the nth row n. Only new rows get the ID and the alignment; rewriting a row
  // keeps both.
  if (Row == -1) {
    it = new QTreeWidgetItem(FList);
    it->setText(ColNumber, QString::number(FList->topLevelItemCount()));
    it->setData(0, PointIdRole, Point->ID);
    for (int c = ColX; c <= ColDelay; ++c) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  } else {
    // A row index with no item is ignored.
    it = FList->topLevelItem(Row);
    if (!it) return;
  }
  it->setText(ColX, Q(FloatToText1(Point->Src.X)));
  it->setText(ColY, Q(FloatToText1(Point->Src.Y)));
  it->setText(ColZ, Q(FloatToText1(Point->Src.Z)));
  // Yaw goes through HeadingToText; the position and pitch go through FloatToText1.
  it->setText(ColYaw, Q(HeadingToText(Point->AngH)));
  it->setText(ColPitch, Q(FloatToText1(Point->AngV)));
  it->setText(ColDelay, QString::number(Point->Delay));
  it->setText(ColScript, Q(Point->Script));
}

void TRoutePanel::Renumber() {
  // After a deletion the numbers close up: deleting row 2 of 4 turns 1, 3, 4 into 1, 2, 3.
  for (int i = 0; i < FList->topLevelItemCount(); ++i) FList->topLevelItem(i)->setText(ColNumber, QString::number(i + 1));
}

void TRoutePanel::ClearRoute() {
  ProjectModified.store(true);
  // Closed first, so the panel does not stay open on a point that is about to vanish.
  FActionPanel->CloseActionPanelClick();
  if (Route) {
    // The route it played is gone: nothing plays on into points added later.
    Route->PlayRoute(false);
    Route->DeleteAllPoints();
  }
  // Play, the mode bar's play button and Pause are released to match the stopped route.
  for (QToolButton* b : {FPlayBt, FPlay2Bt, FPauseBt}) SetDown(b, false);
  FList->clear();
  // Called directly, so Delay, Delete, Action and View are disabled for the empty list.
  RouteListViewSelectItem();
  UpdateRouteButtons();
}

void TRoutePanel::RouteListViewSelectItem() {
  const bool selected = SelectedRow() >= 0;
  for (QToolButton* b : {FDelayBt, FDeletePointBt, FActionBt, FShowCamBt}) b->setEnabled(selected);
  // With nothing selected, the current index is cleared as well, so no row stays current.
  if (!selected) FList->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TRoutePanel::RouteListViewDblClick() {
  // A double click does what View does, and only while a row is selected.
  if (FShowCamBt->isEnabled()) FShowCamBt->click();
}

// ---- Editing

void TRoutePanel::RouteAddPointBtClick() {
  if (!Route) return;
  ProjectModified.store(true);
  const int row = SelectedRow();
  // Without a selection, AddThisPoint makes a new point and the list gains a row for it;
  // FillRouteList ignores a null result. With a row selected, that row's point is given the
  // camera's pose instead.
  if (row < 0) {
    FillRouteList(Route->AddThisPoint(), -1);
  } else if (PPnt p = PointOfRow(row); p && Camera) {
    // The selected point takes the camera's pose; its delay and script stay.
    {
      // PoseLock is held while the four pose values are copied, so they all come from one camera
      // pose.
      std::lock_guard<std::recursive_mutex> pose(Camera->PoseLock);
      p->Src = Camera->Src;
      p->Dst = Camera->Dst;
      p->AngH = Camera->AngH;
      p->AngV = Camera->AngV;
    }
    FillRouteList(p, row);
    // The curve is rebuilt after the row shows the new pose.
    Route->CreateRouteBezier();
  }
  UpdateRouteButtons();
}

void TRoutePanel::RouteDelayPointBtClick() {
  const PPnt p = PointOfRow(SelectedRow());
  if (!p) return;
  // Only the ID is carried past the dialog, because the point may be gone when the dialog returns.
  const uint32_t id = p->ID;
  std::optional<std::string> answer;
  {
    // TKeyPause ends with this block, before the answer is handled.
    TKeyPause pause;
    answer = AskText ? AskText("Stop delay...", "Enter stop delay in milliseconds (0 for no delay):",
                               std::to_string(p->Delay))
                     : std::nullopt;
  }
  if (!answer) return;
  // The point is looked up again: the dialog ran the window's events.
  const PPnt point = Route ? Route->FindPoint(id) : nullptr;
  // A point deleted while the dialog was open ends the edit silently.
  if (!point) return;
  // Example: "250" sets a 250 ms stop and "0" sets no stop; "2.5" or "-1" leaves the delay as it
  // was and shows a red message.
  const std::optional<uint32_t> delay = ParseDelay(*answer);
  if (!delay) {
    DisplayMsg("Stop delay not changed: \"" + *answer + "\" is not a whole number of milliseconds", MsgRed);
    return;
  }
  point->Delay = *delay;
  FillRouteList(point, RowOfPoint(id));
  Route->CreateRouteBezier();
  // The project counts as changed only once a delay has actually been set.
  ProjectModified.store(true);
}

void TRoutePanel::RouteDeletePointBtClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  // The project is marked changed and the row is removed even when no point is found for it.
  ProjectModified.store(true);
  if (const PPnt p = PointOfRow(row)) {
    // An action panel open on this point closes with it.
    if (FActionPanel->PointId() == p->ID) FActionPanel->CloseActionPanelClick();
    if (Route) Route->DeletePoint(p->ID);
  }
  {
    // Signals are blocked while the row is removed and the selection cleared; the one update the
    // selection buttons need is made just below.
    const QSignalBlocker block(FList);
    delete FList->takeTopLevelItem(row);
    FList->clearSelection();
  }
  RouteListViewSelectItem();
  UpdateRouteButtons();
  // Renumbered last, so the remaining rows read 1 to n.
  Renumber();
}

void TRoutePanel::RouteActionPointBtClick() {
  const PPnt p = PointOfRow(SelectedRow());
  if (!p) return;
  // The action panel is opened on the point's ID, not on the pointer.
  FActionPanel->Open(p->ID);
}

void TRoutePanel::ShowCamPositionBtClick() {
  // Looking at a point changes nothing of the project.
  const PPnt p = PointOfRow(SelectedRow());
  // The camera is written under PoseLock, CalcUserDest included, and ProjectModified is left
  // alone.
  if (!p || !Camera) return;
  std::lock_guard<std::recursive_mutex> pose(Camera->PoseLock);
  Camera->Src = p->Src;
  Camera->AngV = p->AngV;
  Camera->AngH = p->AngH;
  Camera->CalcUserDest();
}

void TRoutePanel::RouteImportBtClick() {
  if (!Route) return;
  std::string path;
  {
    TKeyPause pause;
    path = AskFileName ? AskFileName(TRouteFileDialog{false, "Open route..."}) : std::string();
  }
  if (path.empty()) return;
  // The file is read whole before anything changes: a damaged file leaves the route and the list.
  std::string error;
  // On failure only the error box appears: the list, the action panel and the play buttons stay as
  // they were.
  if (!Route->LoadRoute(path, error)) {
    ShowMessageBox(error, "Vexolumen", TMsgIcon::Error);
    return;
  }
  // The points are the file's now: the list, the panel and the buttons start over with them.
  FActionPanel->CloseActionPanelClick();
  // Stopped and released, because the old playback belonged to points that are now replaced.
  Route->PlayRoute(false);
  for (QToolButton* b : {FPlayBt, FPlay2Bt, FPauseBt}) SetDown(b, false);
  ListRoute();
  // The imported points are now part of the project, so it counts as changed.
  ProjectModified.store(true);
}

void TRoutePanel::ListRoute() {
  FList->clear();
  // Points are listed in route order through GetPoint; a null point adds no row.
  if (Route)
    for (int i = 0; i < Route->Count(); ++i) FillRouteList(Route->GetPoint(i), -1);
  RouteListViewSelectItem();
  UpdateRouteButtons();
}

void TRoutePanel::RouteExportBtClick() {
  if (!Route) return;
  std::string path;
  {
    TKeyPause pause;
    path = AskFileName ? AskFileName(TRouteFileDialog{true, "Save route..."}) : std::string();
  }
  if (path.empty()) return;
  std::string error;
  // Export only writes a file and does not change the project's modified state.
  if (!Route->SaveRoute(path, error)) ShowMessageBox(error, "Vexolumen", TMsgIcon::Error);
}

void TRoutePanel::ScriptChanged(uint32_t PointId) {
  const int row = RowOfPoint(PointId);
  const PPnt p = Route ? Route->FindPoint(PointId) : nullptr;
  // Only the script cell changes; an ID that has no row or no point is ignored.
  if (row >= 0 && p) FList->topLevelItem(row)->setText(ColScript, Q(p->Script));
}

void TRoutePanel::CheckActionPanel() { FActionPanel->Check(); }
