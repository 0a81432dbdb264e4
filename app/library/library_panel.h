#pragma once
// The library panel of the main window: the loaded device-type libraries with Load, Reload, Remove
// and Editor, the start chain that loads the settings file's libraries one per posted message, the
// device-type picker's list and library selector, and the texture source of the scene's devices.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/library/dev_types.h"
#include "app/main/panels/category_panel.h"
#include "platform/window_messages.h"

class QOpenGLWidget;
class QPushButton;
class QTimer;
class QTreeWidget;
class TDevTypePanel;
class TLibraryForm;

constexpr uint32_t WM_LOADLIBRARIES = WM_USER + 8;

// The application's title: the caption of the library panel's message boxes.
inline constexpr const char* AppTitle = "Vexolumen";

class TLibraryPanel : public TCategoryPanel, public TMessageTarget {
  Q_OBJECT
 public:
  // `view` is the 3D view whose context texture and scene calls need; `picker` the device-type picker.
  TLibraryPanel(QWidget* parent, QOpenGLWidget* view, TDevTypePanel* picker);
  ~TLibraryPanel() override;

  TDevTypes& DevTypes() { return FTypes; }

  // ---- Start chain: after one second the loading message, after another the first library; one
  // library per message. `onEnd` runs when the list is done (the panels may then be used).
  void BeginStartChain(std::vector<std::string> paths, std::function<void()> onEnd);
  bool Loading() const { return FLoading; }
  void HandleMessage(uint32_t msg, intptr_t wparam, intptr_t lparam) override;

  // ---- Commands
  void LibLoadBtClick();
  void LibRefreshBtClick();
  void LibRemoveBtClick();
  void LibEditorBtClick();
  void LibListViewDblClick();
  // Loads one library the way Load does: its message for a failure, the picker refreshed on success.
  int LoadLibraryFile(const std::string& path);

  // The picker's list: the types of one library, or of all when LibId is 0.
  void ShowObjListView(uint16_t LibId);
  // The scene's texture source (its context is current when it asks).
  uint32_t LoadDevTexture(uint32_t UID) { return FTypes.LoadDevTexture(UID); }
  // The [Libraries] section from the library list.
  void SaveIniLibraries();

  // The library editor while it is open, else nullptr; closed (without asking) at shutdown.
  TLibraryForm* Editor() const;
  void CloseEditor();
  // Asks the open editor about its unsaved changes; true when the main window may close.
  bool QueryCloseEditor();

  QTreeWidget* LibListView() const { return FList; }
  QPushButton* LibLoadBt() const { return FLoadBt; }
  QPushButton* LibRefreshBt() const { return FRefreshBt; }
  QPushButton* LibRemoveBt() const { return FRemoveBt; }
  QPushButton* LibEditorBt() const { return FEditorBt; }
  int SelectedRow() const;
  // A row's library identifier (0 for a library of the start list that did not load) and file.
  uint16_t RowId(int row) const;
  std::string RowPath(int row) const;

 private:
  void WMLoadLibraries();
  void EndStartChain();
  void AddRowItem(const TLibraryRow& row);
  void AddFailedRow(const std::string& path, int result);
  void FillLibCombo();
  void SelectFirstLibComboEntry();
  void LibListViewSelectItem();
  void ShowLoadError(int result, const std::string& path, bool inChain);
  void ShowWarnings();
  // Devices show their type's current picture after the library list changed.
  void RefreshDeviceTextures();
  TLibraryForm* OpenEditor();

  QOpenGLWidget* FView;
  TDevTypePanel* FPicker;
  TDevTypes FTypes;
  QTreeWidget* FList = nullptr;
  QPushButton *FLoadBt = nullptr, *FRefreshBt = nullptr, *FRemoveBt = nullptr, *FEditorBt = nullptr;
  QPointer<TLibraryForm> FEditor;

  std::vector<std::string> FLoadLib;  // the start list still to load
  std::function<void()> FOnEnd;
  QTimer* FTimer = nullptr;
  bool FLoading = false;
};
