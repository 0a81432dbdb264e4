#pragma once
// The device-type picker: a floating panel over the 3D view that lists the device types of the
// loaded libraries in groups. Items carry the type's identifier (library id * 65536 + type id),
// never a pointer, so unloading a library cannot leave the picker pointing at freed types.
#include <QFrame>
#include <QImage>
#include <cstdint>
#include <functional>
#include "app/main/panels/floating_panel.h"

class QComboBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TDevTypePanel : public TFloatingPanel {
  Q_OBJECT
 public:
  static constexpr int PanelWidth = 676;
  static constexpr int PanelHeight = 631;

  explicit TDevTypePanel(QWidget* parent);

  QComboBox* LibCombo() const { return FLibCombo; }
  QTreeWidget* ObjListView() const { return FList; }
  QToolButton* CloseDevTypePanelBt() const { return FCloseBt; }

  // The list, filled by the library panel: a group per category, an item per type.
  void ClearTypes();
  void AddType(const QString& group, uint32_t uid, const QString& name, const QImage& thumb);
  // The thumbnail of the listed type `uid`; a null image when no listed type has it.
  QImage Thumbnail(uint32_t uid) const;
  // Selects (in code) every item of type `uid` and scrolls the first into view; 0 clears the selection.
  void SelectType(uint32_t uid);
  int TypeCount() const;

  // A type chosen by the user in the list (identifier, thumbnail); 0 and a null image for an item
  // without a type.
  std::function<void(uint32_t uid, const QImage& thumb)> OnChoose;
  std::function<void()> OnClose;  // the close button

 private:
  void ObjListViewSelectItem();
  QTreeWidgetItem* GroupItem(const QString& group);

  QComboBox* FLibCombo;
  QToolButton* FCloseBt;
  QTreeWidget* FList;
  bool FSelectingInCode = false;
};
