/*
 * Edits the action script of one route point through two tables and three radio groups. Open
 * parses the point's Script into rows and ShowRow stores each row in a table item: its texts, plus
 * data roles on column 0. The other table lists the scene's lamps and displays. Selecting a row or
 * an object enables the matching radio groups. Add/Modify, Delete, Up and Down change the items.
 * BuildActionScript then reads them back through Rows and RowOf and writes the rebuilt text into
 * the point. Check keeps the open panel in step with a route or scene that changed under it.
 */
#include "app/main/panels/action_panel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "base/support.h"
#include "engine/model/work.h"
#include "engine/route/route.h"
#include "platform/message_box.h"

namespace {

// These roles on column 0 carry the row's fields that have no visible column, so one item alone
// holds a whole TActionRow.
constexpr int ObjIdRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
constexpr int KeptRole = Qt::UserRole + 2;
constexpr int VerbatimRole = Qt::UserRole + 3;
// Holds "1" when the action runs at the end of the delay and "0" otherwise; the constructor hides
// this column.
constexpr int MomentColumn = 4;  // the row's moment: a sub-item without a column of its own

const char* const SelectItemText = "Please select an item from the list.";
// The position of each text is its radio button's id. ActionListViewSelectItem finds a row's
// action text to check its button, and ActionAddBtClick indexes back, so the order must match the
// radio group's order.
const char* const LightActions[] = {"ON", "OFF"};
const char* const VideoActions[] = {"PLAY", "PAUSE", "CONTINUE", "STOP"};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Gives null when no Work exists; ParseActionRows and KeptRow receive it as their object lookup.
const TObj* FindSceneObject(uint16_t Id) { return Work ? Work->FindObjectById(Id) : nullptr; }

// The "ID" and "Action" columns are centred, in their headers as in their cells.
constexpr int IdColumn = 1;
constexpr int ActionColumn = 3;
constexpr Qt::Alignment Centred = Qt::AlignHCenter | Qt::AlignVCenter;

// Every table is flat, read-only, one row selectable at a time, and 80 pixels per column. Header
// centring applies only to columns that exist, so the three-column object table centres only its
// ID header.
QTreeWidget* MakeTable(QWidget* parent, const char* name, const QStringList& columns) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(name);
  t->setColumnCount(columns.size());
  t->setHeaderLabels(columns);
  t->setRootIsDecorated(false);
  t->setItemsExpandable(false);
  t->setUniformRowHeights(true);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->header()->setSectionsClickable(false);
  t->header()->setStretchLastSection(false);
  t->setCursor(Qt::ArrowCursor);
  for (int c = 0; c < columns.size(); ++c) t->setColumnWidth(c, 80);
  for (int c : {IdColumn, ActionColumn})
    if (c < columns.size()) t->headerItem()->setTextAlignment(c, Centred);
  return t;
}

// The lamps and displays of the scene in list order, as the object table shows them.
struct TObjEntry {
  TKnd Kind;
  uint16_t Id;
  std::string Name;
  // FillObjects compares whole lists with this; because the name is included, a rename alone also
  // triggers a refill.
  bool operator==(const TObjEntry& o) const { return Kind == o.Kind && Id == o.Id && Name == o.Name; }
};

// Only lamps with a Lig and displays with a Dis are listed; with no Work or object list the result
// is empty. The stable sort keeps two objects with the same caption text in object-list order.
std::vector<TObjEntry> SceneObjects() {
  std::vector<TObjEntry> r;
  if (!Work || !Work->ObjList) return r;
  cList& l = *Work->ObjList;
  for (l.First(); !l.Eof(); l.Next()) {
    const auto* o = static_cast<const TObj*>(l.Current());
    if (o && ((o->Kind == KndLight && o->Lig) || (o->Kind == KndDisplay && o->Dis))) r.push_back({o->Kind, o->Id, o->Name});
  }
  // Sorted by the type text, list order within a type.
  std::stable_sort(r.begin(), r.end(), [](const TObjEntry& a, const TObjEntry& b) {
    return std::string(ObjectCaption(a.Kind)) < std::string(ObjectCaption(b.Kind));
  });
  return r;
}

}  // namespace

// The panel starts hidden and disabled. Every push button starts disabled, and the two action
// groups stay disabled until a selection enables one of them.
TActionPanel::TActionPanel(QWidget* host) : TFloatingPanel(host, PanelWidth, PanelHeight) {
  setObjectName("ActionPanel");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 8);
  layout->setSpacing(4);
  auto* top = new QHBoxLayout();
  auto* heading = new QLabel("Actions to be executed for the selected scene", this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  top->addWidget(heading, 1);
  FCloseBt = new QToolButton(this);
  FCloseBt->setObjectName("CloseActionPanel");
  FCloseBt->setText("X");
  FCloseBt->setToolTip("Close");
  FCloseBt->setCursor(Qt::ArrowCursor);
  top->addWidget(FCloseBt);
  layout->addLayout(top);

  // The fifth, unnamed column is the hidden moment column.
  FActions = MakeTable(this, "ActionListView", {"Object Type", "ID", "Name", "Action", QString()});
  FActions->setColumnHidden(MomentColumn, true);
  layout->addWidget(FActions, 3);

  auto* buttons = new QHBoxLayout();
  // Each button is created disabled; the selection handlers decide when it can be used.
  auto button = [this, buttons](const char* name, const char* text, const char* hint) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    if (hint) b->setToolTip(hint);
    b->setCursor(Qt::ArrowCursor);
    b->setEnabled(false);
    buttons->addWidget(b);
    return b;
  };
  FAddBt = button("ActionAddBt", "Add/Modify", nullptr);
  FDeleteBt = button("ActionDeleteBt", "Delete", nullptr);
  buttons->addStretch(1);
  FUpBt = button("ActionMoveUpBt", "Up", "Move the action up");
  FDownBt = button("ActionMoveDwBt", "Down", "Move the action down");
  layout->addLayout(buttons);

  FObjects = MakeTable(this, "ActionObjectsListView", {"Object Type", "ID", "Name"});
  layout->addWidget(FObjects, 2);

  auto* radios = new QHBoxLayout();
  FLights = AddRadioGroup("ActionLightsRadio", " Actions for Lights ", {LightActions[0], LightActions[1]});
  FVideos = AddRadioGroup("ActionVideosRadio", " Actions for Videos ",
                          {VideoActions[0], VideoActions[1], VideoActions[2], VideoActions[3]});
  // Id 0 is the beginning of the delay and id 1 its end, matching AtDelayEnd.
  FMode = AddRadioGroup("ActionModeRadio", " Execute at... ", {"Beginning of delay", "End of delay"});
  radios->addWidget(FLights);
  radios->addWidget(FVideos);
  layout->addLayout(radios);
  layout->addWidget(FMode);
  FLights->setEnabled(false);
  FVideos->setEnabled(false);

  connect(FCloseBt, &QToolButton::clicked, this, [this] { CloseActionPanelClick(); });
  connect(FAddBt, &QPushButton::clicked, this, [this] { ActionAddBtClick(); });
  connect(FDeleteBt, &QPushButton::clicked, this, [this] { ActionDeleteBtClick(); });
  connect(FUpBt, &QPushButton::clicked, this, [this] { ActionMoveUpBtClick(); });
  connect(FDownBt, &QPushButton::clicked, this, [this] { ActionMoveDwBtClick(); });
  connect(FActions, &QTreeWidget::itemSelectionChanged, this, [this] { ActionListViewSelectItem(); });
  connect(FObjects, &QTreeWidget::itemSelectionChanged, this, [this] { ActionObjectsListViewSelectItem(); });

  hide();
  setEnabled(false);
}

// The QButtonGroup is a child of the box, which lets RadioIndex and SetRadioIndex find it with
// findChild. Button ids are the positions in Items.
QGroupBox* TActionPanel::AddRadioGroup(const char* Name, const char* Caption, const std::vector<const char*>& Items) {
  auto* g = new QGroupBox(Caption, this);
  g->setObjectName(Name);
  g->setCursor(Qt::ArrowCursor);
  auto* l = new QVBoxLayout(g);
  l->setContentsMargins(6, 2, 6, 2);
  l->setSpacing(0);
  auto* group = new QButtonGroup(g);
  group->setObjectName(QString(Name) + "Group");
  for (size_t i = 0; i < Items.size(); ++i) {
    auto* r = new QRadioButton(Items[i], g);
    group->addButton(r, static_cast<int>(i));
    l->addWidget(r);
  }
  return g;
}

// Gives -1 when no button is checked or the box holds no button group.
int TActionPanel::RadioIndex(QGroupBox* Group) const {
  auto* g = Group->findChild<QButtonGroup*>();
  return g ? g->checkedId() : -1;
}

// An Index of -1 matches no id, so it unchecks every button.
void TActionPanel::SetRadioIndex(QGroupBox* Group, int Index) {
  auto* g = Group->findChild<QButtonGroup*>();
  if (!g) return;
  // An exclusive group cannot be emptied by unchecking its button.
  g->setExclusive(false);
  for (QAbstractButton* b : g->buttons()) b->setChecked(g->id(b) == Index);
  g->setExclusive(true);
}

// ---- Rows

void TActionPanel::ShowRow(QTreeWidgetItem* Item, const TActionRow& Row) {
  // ShowRow writes every field, so RowOf on the same item returns the row unchanged. New items,
  // modified items and swapped items all go through here.
  Item->setText(0, Q(Row.Caption));
  Item->setText(1, Q(Row.IdText));
  Item->setText(2, Q(Row.Name));
  Item->setText(3, Q(Row.Action));
  Item->setText(MomentColumn, Row.AtDelayEnd ? "1" : "0");
  Item->setTextAlignment(IdColumn, Centred);
  Item->setTextAlignment(ActionColumn, Centred);
  Item->setData(0, ObjIdRole, Row.ObjId);
  Item->setData(0, KindRole, static_cast<int>(Row.Kind));
  Item->setData(0, KeptRole, Row.Kept);
  Item->setData(0, VerbatimRole, Q(Row.Verbatim));
  // A row the panel does not act on is shown grey: it stays in the script as it was written.
  const QBrush text = Row.Kept ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush();
  // Only the four visible columns are recoloured; an empty brush restores the default colour of a
  // row that is no longer kept.
  for (int c = 0; c < 4; ++c) Item->setForeground(c, text);
  Item->setToolTip(0, Row.Kept ? "Kept as written: " + Q(Row.Verbatim) : QString());
}

// RowOf is the inverse of ShowRow. The object id is cut to 16 bits and the kind is cast back from
// its stored int.
TActionRow TActionPanel::RowOf(const QTreeWidgetItem* Item) const {
  TActionRow r;
  r.Caption = Item->text(0).toStdString();
  r.IdText = Item->text(1).toStdString();
  r.Name = Item->text(2).toStdString();
  r.Action = Item->text(3).toStdString();
  r.AtDelayEnd = Item->text(MomentColumn) == "1";
  r.ObjId = static_cast<uint16_t>(Item->data(0, ObjIdRole).toUInt());
  r.Kind = static_cast<TKnd>(Item->data(0, KindRole).toInt());
  r.Kept = Item->data(0, KeptRole).toBool();
  r.Verbatim = Item->data(0, VerbatimRole).toString().toStdString();
  return r;
}

// Rows come back in table order, which becomes the order of the rebuilt script.
std::vector<TActionRow> TActionPanel::Rows() const {
  std::vector<TActionRow> rows;
  for (int i = 0; i < FActions->topLevelItemCount(); ++i) rows.push_back(RowOf(FActions->topLevelItem(i)));
  return rows;
}

// Gives -1 with no selection; single selection mode makes the first selected item the only one.
int TActionPanel::SelectedActionRow() const {
  const QList<QTreeWidgetItem*> sel = FActions->selectedItems();
  return sel.isEmpty() ? -1 : FActions->indexOfTopLevelItem(sel.first());
}

QTreeWidgetItem* TActionPanel::SelectedObjectItem() const {
  const QList<QTreeWidgetItem*> sel = FObjects->selectedItems();
  return sel.isEmpty() ? nullptr : sel.first();
}

// Both id and kind must match, so a lamp and a display with the same id stay distinct.
QTreeWidgetItem* TActionPanel::ObjectItem(uint16_t Id, TKnd Kind) const {
  for (int i = 0; i < FObjects->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = FObjects->topLevelItem(i);
    if (it->data(0, ObjIdRole).toUInt() == Id && it->data(0, KindRole).toInt() == Kind) return it;
  }
  return nullptr;
}

// ---- Opening and closing

void TActionPanel::ClearTables() {
  FActions->clear();
  FObjects->clear();
  // Emptied tables select nothing: the buttons and groups follow.
  ActionListViewSelectItem();
  ActionObjectsListViewSelectItem();
}

// The tables are emptied before the lookup. When there is no route, PointId is 0 or the point is
// missing, the panel keeps its shown state and point id but has empty tables.
void TActionPanel::Open(uint32_t PointId) {
  ClearTables();
  const PPnt p = Route && PointId ? Route->FindPoint(PointId) : nullptr;
  if (!p) return;
  for (const TActionRow& row : ParseActionRows(p->Script, FindSceneObject)) ShowRow(new QTreeWidgetItem(FActions), row);
  FillObjects();
  // Read before FPointId changes. The panel is placed only on its first opening while still at
  // (0,0). Example: a 1000-wide host and a 400-wide panel give x = 530; a host narrower than width
  // + 70 gives 0.
  const bool wasOpen = IsOpen();
  FPointId = PointId;
  if (!wasOpen) {
    // Over the right side of the view, below the mode bar; where the user left it after that.
    if (QWidget* host = parentWidget(); host && pos() == QPoint(0, 0))
      move(std::max(0, host->width() - width() - 70), 40);
  }
  setEnabled(true);
  show();
  raise();
  // Reported on every successful Open, including one that reloads an already open panel.
  if (OnOpenChanged) OnOpenChanged(true);
}

// Every group is unchecked and disabled, the tables are emptied, and the point id is reset to 0.
void TActionPanel::CloseActionPanelClick() {
  for (QGroupBox* g : {FLights, FVideos, FMode}) {
    SetRadioIndex(g, -1);
    g->setEnabled(false);
  }
  ClearTables();
  // The groups stay as closing leaves them, whatever emptying the tables enabled.
  for (QGroupBox* g : {FLights, FVideos, FMode}) g->setEnabled(false);
  const bool wasOpen = IsOpen();
  FPointId = 0;
  setEnabled(false);
  hide();
  // Closing a panel that was not open reports nothing.
  if (wasOpen && OnOpenChanged) OnOpenChanged(false);
}

// The table is rebuilt only when the scene's (kind, id, name) list differs from the one shown.
// Signals are blocked while rebuilding, so clearing does not run the selection handler. The
// previous selection is restored by id and kind, and NoUpdate makes the item current without
// touching the selection.
void TActionPanel::FillObjects() {
  const std::vector<TObjEntry> now = SceneObjects();
  std::vector<TObjEntry> shown;
  for (int i = 0; i < FObjects->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = FObjects->topLevelItem(i);
    shown.push_back({static_cast<TKnd>(it->data(0, KindRole).toInt()),
                     static_cast<uint16_t>(it->data(0, ObjIdRole).toUInt()), it->text(2).toStdString()});
  }
  if (now == shown) return;

  QTreeWidgetItem* sel = SelectedObjectItem();
  const bool hadSelection = sel != nullptr;
  const uint16_t selId = sel ? static_cast<uint16_t>(sel->data(0, ObjIdRole).toUInt()) : 0;
  const int selKind = sel ? sel->data(0, KindRole).toInt() : 0;
  {
    const QSignalBlocker block(FObjects);
    FObjects->clear();
    for (const TObjEntry& e : now) {
      auto* it = new QTreeWidgetItem(FObjects, QStringList{ObjectCaption(e.Kind), QString::number(e.Id), Q(e.Name)});
      it->setTextAlignment(IdColumn, Centred);
      it->setData(0, ObjIdRole, e.Id);
      it->setData(0, KindRole, static_cast<int>(e.Kind));
    }
    if (QTreeWidgetItem* again = hadSelection ? ObjectItem(selId, static_cast<TKnd>(selKind)) : nullptr) {
      again->setSelected(true);
      FObjects->setCurrentItem(again, 0, QItemSelectionModel::NoUpdate);
    }
  }
  // The chosen object went: the panel shows that nothing is chosen.
  if (hadSelection && !SelectedObjectItem()) ActionObjectsListViewSelectItem();
}

// Closes the panel when the point is gone, then refreshes the object table. A row whose object
// vanished or changed kind becomes a kept row; a renamed object only updates the Name column. Kept
// rows are skipped and never become active again here.
void TActionPanel::Check() {
  if (!IsOpen()) return;
  if (!Route || !Route->FindPoint(FPointId)) {
    CloseActionPanelClick();
    return;
  }
  FillObjects();
  bool selectedChanged = false;
  const int selected = SelectedActionRow();
  for (int i = 0; i < FActions->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = FActions->topLevelItem(i);
    TActionRow row = RowOf(it);
    if (row.Kept) continue;
    const TObj* obj = FindSceneObject(row.ObjId);
    if (!obj || obj->Kind != row.Kind) {
      // Its object went: the row says what it said, and is no longer acted on by the panel.
      ShowRow(it, KeptRow(row, FindSceneObject));
      // When the selected row turns kept, the selection handler runs again so the action groups no
      // longer offer that object.
      selectedChanged |= i == selected;
    } else if (obj->Name != row.Name) {
      it->setText(2, Q(obj->Name));
    }
  }
  // Only a change to the selected row needs this; other rows carry no panel state.
  if (selectedChanged) ActionListViewSelectItem();
}

// ---- Selecting

void TActionPanel::ActionListViewSelectItem() {
  // All groups are reset first. A kept row therefore leaves only the moment group enabled, with
  // nothing checked. Up is disabled on the first row and Down on the last: with 3 rows, selecting
  // row 2 disables Down.
  SetRadioIndex(FLights, -1);
  FLights->setEnabled(false);
  SetRadioIndex(FVideos, -1);
  FVideos->setEnabled(false);
  SetRadioIndex(FMode, -1);
  const int r = SelectedActionRow();
  if (r >= 0) {
    FUpBt->setEnabled(r > 0);
    FDownBt->setEnabled(r < FActions->topLevelItemCount() - 1);
    const TActionRow row = RowOf(FActions->topLevelItem(r));
    if (!row.Kept) {
      if (QTreeWidgetItem* o = ObjectItem(row.ObjId, row.Kind)) {
        FObjects->scrollToItem(o);
        FObjects->setCurrentItem(o);  // its selection handler runs at once
      }
      // The object handler, run by setCurrentItem above, resets both action groups and checks
      // moment 0. That is why the row's action and moment are applied after it.
      if (row.Kind == KndLight) {
        FLights->setEnabled(true);
        // An action text not in the list gives -1, so no button is checked.
        const auto* a = std::find(std::begin(LightActions), std::end(LightActions), row.Action);
        SetRadioIndex(FLights, a == std::end(LightActions) ? -1 : int(a - std::begin(LightActions)));
      } else if (row.Kind == KndDisplay) {
        FVideos->setEnabled(true);
        const auto* a = std::find(std::begin(VideoActions), std::end(VideoActions), row.Action);
        SetRadioIndex(FVideos, a == std::end(VideoActions) ? -1 : int(a - std::begin(VideoActions)));
      }
      SetRadioIndex(FMode, row.AtDelayEnd ? 1 : 0);
    }
    FMode->setEnabled(true);
    FAddBt->setText("Modify");
    FAddBt->setEnabled(true);
    FDeleteBt->setEnabled(true);
  } else {
    FUpBt->setEnabled(false);
    FDownBt->setEnabled(false);
    FAddBt->setText("Add/Modify");
    FAddBt->setEnabled(false);
    FDeleteBt->setEnabled(false);
    FMode->setEnabled(false);
    // Clearing the object selection runs the object handler, which empties the moment group.
    FObjects->clearSelection();
    FActions->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

// The button reads Add when no action row is selected and Modify when one is. A new choice
// defaults to the beginning of the delay.
void TActionPanel::ActionObjectsListViewSelectItem() {
  SetRadioIndex(FLights, -1);
  FLights->setEnabled(false);
  SetRadioIndex(FVideos, -1);
  FVideos->setEnabled(false);
  if (QTreeWidgetItem* o = SelectedObjectItem()) {
    FAddBt->setEnabled(true);
    FAddBt->setText(SelectedActionRow() < 0 ? "Add" : "Modify");
    FDeleteBt->setEnabled(false);
    const int kind = o->data(0, KindRole).toInt();
    if (kind == KndLight) FLights->setEnabled(true);
    if (kind == KndDisplay) FVideos->setEnabled(true);
    SetRadioIndex(FMode, 0);
    FMode->setEnabled(true);
  } else {
    SetRadioIndex(FMode, -1);
    FMode->setEnabled(false);
    FAddBt->setEnabled(false);
    FAddBt->setText("Add/Modify");
    FDeleteBt->setEnabled(false);
    FObjects->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

// ---- Changing the actions

void TActionPanel::ActionAddBtClick() {
  // A selected action row is overwritten; otherwise a row is appended. With no action button
  // checked, the first one is used: ON for a lamp, PLAY for a display.
  QTreeWidgetItem* o = SelectedObjectItem();
  if (!o) return;
  const auto id = static_cast<uint16_t>(o->data(0, ObjIdRole).toUInt());
  const auto kind = static_cast<TKnd>(o->data(0, KindRole).toInt());
  const TObj* obj = FindSceneObject(id);
  if (!obj || obj->Kind != kind) {
    // The object went since the table was filled.
    FillObjects();
    return;
  }
  // Every kind that is not a lamp uses the video group; the object table lists only lamps and
  // displays.
  QGroupBox* group = kind == KndLight ? FLights : FVideos;
  if (RadioIndex(group) < 0) SetRadioIndex(group, 0);
  const int a = RadioIndex(group);
  const std::string action = kind == KndLight ? LightActions[a] : VideoActions[a];
  const TActionRow row = ObjectRow(*obj, action, RadioIndex(FMode) == 1);
  const int r = SelectedActionRow();
  ShowRow(r >= 0 ? FActions->topLevelItem(r) : new QTreeWidgetItem(FActions), row);
  BuildActionScript();
  // This runs the object handler, which disables the action groups until the next selection.
  FObjects->clearSelection();
}

// Signals are blocked while the item is removed, so the selection handler runs once, after the
// table is settled.
void TActionPanel::ActionDeleteBtClick() {
  const int r = SelectedActionRow();
  if (r < 0) {
    ShowMessageBox(SelectItemText, "Vexolumen");
    return;
  }
  {
    const QSignalBlocker block(FActions);
    delete FActions->takeTopLevelItem(r);
    FActions->clearSelection();
    FActions->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  ActionListViewSelectItem();
  BuildActionScript();
}

// A move past either end is silently ignored: row 0 with Delta -1 gives to = -1 and returns.
void TActionPanel::MoveSelected(int Delta) {
  const int r = SelectedActionRow();
  if (r < 0) {
    ShowMessageBox(SelectItemText, "Vexolumen");
    return;
  }
  const int to = r + Delta;
  if (to < 0 || to >= FActions->topLevelItemCount()) return;
  MoveActionItem(r, to);
  // Selection follows the moved contents to their new position and runs the selection handler
  // again for it.
  FActions->setCurrentItem(FActions->topLevelItem(to));
  BuildActionScript();
}

void TActionPanel::ActionMoveUpBtClick() { MoveSelected(-1); }

void TActionPanel::ActionMoveDwBtClick() { MoveSelected(1); }

// Swaps the two rows' contents rather than the items themselves, and turns updates off so no
// half-swapped table is painted.
void TActionPanel::MoveActionItem(int From, int To) {
  QTreeWidgetItem* a = FActions->topLevelItem(From);
  QTreeWidgetItem* b = FActions->topLevelItem(To);
  if (!a || !b) return;
  FActions->setUpdatesEnabled(false);
  const TActionRow ra = RowOf(a), rb = RowOf(b);
  ShowRow(a, rb);
  ShowRow(b, ra);
  FActions->setUpdatesEnabled(true);
}

// Does nothing while the panel is closed, and closes the panel if its point disappeared.
void TActionPanel::BuildActionScript() {
  if (!IsOpen()) return;
  const PPnt p = Route ? Route->FindPoint(FPointId) : nullptr;
  if (!p) {
    CloseActionPanelClick();
    return;
  }
  // Marks the project as changed; the flag is atomic, so it is written with store.
  ProjectModified.store(true);
  p->Script = BuildActionScriptText(Rows());
  // Playback takes its scripts from the steps.
  Route->CreateRouteBezier();
  if (OnScriptChanged) OnScriptChanged(FPointId);
}
