/*
 * A floating picker that lists device types under bold headings, one per group. Each type item
 * stores its identifier, a has-type flag and its thumbnail in item data roles. The library panel
 * fills it with ClearTypes and AddType and shows the current type with SelectType. Those calls set
 * FSelectingInCode so that ObjListViewSelectItem passes only the user's choices to OnChoose. The
 * close button only runs OnClose.
 */
#include "app/main/panels/dev_type_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Data roles on column 0 of a type item; headings carry none of them.
constexpr int UidRole = Qt::UserRole;
constexpr int HasTypeRole = Qt::UserRole + 1;
constexpr int ThumbRole = Qt::UserRole + 2;
}  // namespace

TDevTypePanel::TDevTypePanel(QWidget* parent) : TFloatingPanel(parent, PanelWidth, PanelHeight) {
  setObjectName("DevTypePanel");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 8);
  auto* top = new QHBoxLayout();
  auto* label = new QLabel("Select library", this);
  label->setCursor(Qt::ArrowCursor);
  top->addWidget(label);
  FLibCombo = new QComboBox(this);
  FLibCombo->setObjectName("LibCombo");
  FLibCombo->setMinimumWidth(300);
  top->addWidget(FLibCombo);
  top->addStretch(1);
  FCloseBt = new QToolButton(this);
  FCloseBt->setObjectName("CloseDevTypePanelBt");
  FCloseBt->setText("X");
  FCloseBt->setToolTip("Close");
  top->addWidget(FCloseBt);
  layout->addLayout(top);

  FList = new QTreeWidget(this);
  FList->setObjectName("ObjListView");
  FList->setHeaderHidden(true);
  FList->setIconSize(QSize(64, 64));
  FList->setRootIsDecorated(false);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setCursor(Qt::ArrowCursor);
  layout->addWidget(FList, 1);

  connect(FCloseBt, &QToolButton::clicked, this, [this] {
    if (OnClose) OnClose();
  });
  connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { ObjListViewSelectItem(); });

  // The panel is created hidden and disabled.
  hide();
  setEnabled(false);
}

void TDevTypePanel::ClearTypes() {
  // Clearing can change the selection and emit itemSelectionChanged; the flag keeps that from
  // reaching OnChoose.
  FSelectingInCode = true;
  FList->clear();
  FSelectingInCode = false;
}

QTreeWidgetItem* TDevTypePanel::GroupItem(const QString& group) {
  // Finds a heading by its text; a new one is appended, so groups appear in the order their first
  // type was added.
  for (int i = 0; i < FList->topLevelItemCount(); ++i)
    if (FList->topLevelItem(i)->text(0) == group) return FList->topLevelItem(i);
  auto* g = new QTreeWidgetItem(FList, QStringList{group});
  // Only enabled, not selectable: clicking a heading selects nothing.
  g->setFlags(Qt::ItemIsEnabled);
  QFont f = g->font(0);
  f.setBold(true);
  g->setFont(0, f);
  g->setExpanded(true);
  return g;
}

void TDevTypePanel::AddType(const QString& group, uint32_t uid, const QString& name, const QImage& thumb) {
  FSelectingInCode = true;
  auto* item = new QTreeWidgetItem(GroupItem(group), QStringList{name});
  item->setData(0, UidRole, QVariant::fromValue<uint32_t>(uid));
  item->setData(0, HasTypeRole, true);
  item->setData(0, ThumbRole, thumb);
  // A null thumbnail gives no icon but is still stored, so Thumbnail returns it as a null image.
  if (!thumb.isNull()) item->setIcon(0, QIcon(QPixmap::fromImage(thumb)));
  FSelectingInCode = false;
}

int TDevTypePanel::TypeCount() const {
  int n = 0;
  // Counts only the items under headings; headings themselves are not types.
  for (int i = 0; i < FList->topLevelItemCount(); ++i) n += FList->topLevelItem(i)->childCount();
  return n;
}

QImage TDevTypePanel::Thumbnail(uint32_t uid) const {
  for (int i = 0; i < FList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* g = FList->topLevelItem(i);
    // The first item with that identifier in list order supplies the thumbnail.
    for (int j = 0; j < g->childCount(); ++j)
      if (g->child(j)->data(0, UidRole).toUInt() == uid) return g->child(j)->data(0, ThumbRole).value<QImage>();
  }
  return QImage();
}

void TDevTypePanel::SelectType(uint32_t uid) {
  FSelectingInCode = true;
  FList->clearSelection();
  // The current item is dropped as well, so no earlier item stays marked when nothing matches or
  // uid is 0.
  FList->setCurrentItem(nullptr);
  QTreeWidgetItem* first = nullptr;
  if (uid != 0) {
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
      QTreeWidgetItem* g = FList->topLevelItem(i);
      for (int j = 0; j < g->childCount(); ++j) {
        QTreeWidgetItem* it = g->child(j);
        if (it->data(0, UidRole).toUInt() != uid) continue;
        // Every item with that identifier is selected, not just the first.
        it->setSelected(true);
        if (!first) first = it;
      }
    }
  }
  if (first) {
    // NoUpdate makes the first match current and scrolls to it without altering the selection made
    // above.
    FList->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    FList->scrollToItem(first);
  }
  FSelectingInCode = false;
}

void TDevTypePanel::ObjListViewSelectItem() {
  // Only the user's choice counts; selections made by the program to show the chosen type do not.
  if (FSelectingInCode || !isVisible()) return;
  const QList<QTreeWidgetItem*> sel = FList->selectedItems();
  // A selection that became empty is not reported.
  if (sel.isEmpty()) return;
  QTreeWidgetItem* item = sel.first();
  const bool hasType = item->data(0, HasTypeRole).toBool();
  // An item lacking the has-type flag reports identifier 0 and a null image.
  const uint32_t uid = hasType ? item->data(0, UidRole).toUInt() : 0;
  const QImage thumb = hasType ? item->data(0, ThumbRole).value<QImage>() : QImage();
  if (OnChoose) OnChoose(uid, thumb);
}
