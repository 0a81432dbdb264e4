/*
 * Builds the library list and its buttons, and keeps three views of one library set in step: the
 * tree rows, the picker's library selector and the picker's type list, all filled from FTypes. At
 * start, BeginStartChain arms a one-second timer. Its second tick posts WM_LOADLIBRARIES, and each
 * such message loads one path from FLoadLib and posts the next; an empty list ends the chain,
 * which fills the selector, shows every type, refreshes device textures and runs the caller's
 * callback. Each row keeps its library identifier and path in hidden columns, and identifier 0
 * marks a path that did not load. Load, Reload and Remove end by writing every row's path to the
 * settings file.
 */
#include "app/library/library_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

#include "app/library/library_dialogs.h"
#include "app/library/library_editor.h"
#include "app/library/library_file.h"
#include "app/main/gl_panel.h"
#include "app/main/panels/dev_type_picker.h"
#include "app/settings/settings.h"
#include "app/util/plain_tip.h"
#include "base/support.h"
#include "engine/gl/textures.h"
#include "engine/model/work.h"
#include "engine/view/keyboard.h"
#include "platform/message_box.h"
#include "platform/overlay_sink.h"

namespace {

// The hidden ColId and ColPath columns are where each row stores the identifier and path that
// RowId and RowPath read back.
constexpr int ColName = 0, ColDesc = 1, ColId = 2, ColPath = 3;
// Overlay colours as RGBA: Cyan for the loading notice, Green for success, Red for warnings and
// errors.
constexpr TSinkColor Cyan{0.2f, 1.0f, 1.0f, 1.0f};
constexpr TSinkColor Green{0.2f, 1.0f, 0.2f, 1.0f};
constexpr TSinkColor Red{1.0f, 0.2f, 0.2f, 1.0f};

// The last path component only; a failed row shows it as its name, and start-chain errors show it
// too.
std::string FileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TLibraryPanel::TLibraryPanel(QWidget* parent, QOpenGLWidget* view, TDevTypePanel* picker)
    : TCategoryPanel("LibraryPanel", "Libraries", parent), FView(view), FPicker(picker) {
  FList = new QTreeWidget(Body());
  FList->setObjectName("LibListView");
  FList->setColumnCount(4);
  FList->setHeaderLabels({"Library name", "Description", "ID", "File"});
  FList->setColumnHidden(ColId, true);
  FList->setColumnHidden(ColPath, true);
  FList->setColumnWidth(ColName, 80);
  FList->setColumnWidth(ColDesc, 100);
  FList->setRootIsDecorated(false);
  // Whole rows, one at a time, never edited: SelectedRow relies on at most one selected item.
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setAlternatingRowColors(true);
  FList->setMinimumHeight(110);
  FList->setMaximumHeight(160);
  BodyLayout()->addWidget(FList);

  auto* row = new QHBoxLayout();
  row->setSpacing(2);
  // Each button is parented to Body() and added to the shared row layout; a null hint leaves it
  // without a tooltip.
  auto button = [this, row](const char* name, const char* text, const char* hint) {
    auto* b = new QPushButton(text, Body());
    b->setObjectName(name);
    if (hint) b->setToolTip(hint);
    b->setMinimumWidth(10);
    row->addWidget(b);
    return b;
  };
  FLoadBt = button("LibLoadBt", "Load", "Load library");
  FRefreshBt = button("LibRefreshBt", "Reload", "Reload library");
  FRemoveBt = button("LibRemoveBt", "Remove", "Remove library");
  FEditorBt = button("LibEditorBt", "Editor", "Open device type library editor");
  BodyLayout()->addLayout(row);
  // Reload and Remove wait for a selection; LibListViewSelectItem enables them.
  FRefreshBt->setEnabled(false);
  FRemoveBt->setEnabled(false);

  connect(FLoadBt, &QPushButton::clicked, this, [this] { LibLoadBtClick(); });
  connect(FRefreshBt, &QPushButton::clicked, this, [this] { LibRefreshBtClick(); });
  connect(FRemoveBt, &QPushButton::clicked, this, [this] { LibRemoveBtClick(); });
  connect(FEditorBt, &QPushButton::clicked, this, [this] { LibEditorBtClick(); });
  connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { LibListViewSelectItem(); });
  connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { LibListViewDblClick(); });

  // The picker's library selector: every library first, then one entry per loaded library.
  QComboBox* combo = FPicker->LibCombo();
  combo->clear();
  // This entry carries 0, the identifier that ShowObjListView treats as no filter.
  combo->addItem(">> All libraries <<", QVariant::fromValue<uint>(0));
  combo->setCurrentIndex(0);
  // Only the user's choice refills the list (activated is not sent for changes made in code).
  connect(combo, &QComboBox::activated, this, [this, combo](int index) {
    // The item data is a library identifier, or 0 for all; a negative index is skipped.
    if (index >= 0) ShowObjListView(static_cast<uint16_t>(combo->itemData(index).toUInt()));
  });
}

// CloseEditor deletes the form without running its close callback, so the panel is never called
// back while it is being destroyed.
TLibraryPanel::~TLibraryPanel() { CloseEditor(); }

int TLibraryPanel::SelectedRow() const {
  const QList<QTreeWidgetItem*> sel = FList->selectedItems();
  // -1 when nothing is selected; each command checks this before it uses a row.
  return sel.isEmpty() ? -1 : FList->indexOfTopLevelItem(sel.first());
}

uint16_t TLibraryPanel::RowId(int row) const {
  const QTreeWidgetItem* item = FList->topLevelItem(row);
  // A row that does not exist gives 0, the same value a failed row holds; ID text that is not a
  // number also reads as 0.
  return item ? static_cast<uint16_t>(item->text(ColId).toUInt()) : 0;
}

std::string TLibraryPanel::RowPath(int row) const {
  const QTreeWidgetItem* item = FList->topLevelItem(row);
  return item ? item->text(ColPath).toStdString() : std::string();
}

// ---- Start chain

void TLibraryPanel::BeginStartChain(std::vector<std::string> paths, std::function<void()> onEnd) {
  // Load stays disabled and the pause key stays set for the whole chain; EndStartChain undoes
  // both.
  FLoadLib = std::move(paths);
  FOnEnd = std::move(onEnd);
  FLoading = true;
  FLoadBt->setEnabled(false);
  if (Keyboard) Keyboard->SetPauseKey(true);
  // An earlier timer is deleted first, so at most one countdown runs.
  delete FTimer;
  FTimer = new QTimer(this);
  FTimer->setInterval(1000);
  // The mutable lambda holds its own copy of tick. The first timeout (after one second) shows the
  // notice; the second (after two) stops the timer and posts the first load.
  int tick = 0;
  connect(FTimer, &QTimer::timeout, this, [this, tick]() mutable {
    if (++tick == 1) {
      OverlayMessage("Loading libraries, please wait...", Cyan);
      return;
    }
    FTimer->stop();
    // deleteLater because this code runs inside the timer's own timeout signal; FTimer is cleared
    // so the next BeginStartChain does not delete it a second time.
    FTimer->deleteLater();
    FTimer = nullptr;
    Post(WM_LOADLIBRARIES, 0, 0);
  });
  FTimer->start();
}

void TLibraryPanel::HandleMessage(uint32_t msg, intptr_t, intptr_t) {
  // Any other message is ignored, and so are both parameters.
  if (msg == WM_LOADLIBRARIES) WMLoadLibraries();
}

void TLibraryPanel::WMLoadLibraries() {
  // A load message that arrives after the chain has ended does nothing.
  if (!FLoading) return;
  if (FLoadLib.empty()) {
    EndStartChain();
    return;
  }
  const std::string path = FLoadLib.front();
  FLoadLib.erase(FLoadLib.begin());
  const int result = FTypes.LoadLibrary(path);
  if (result == LibLoaded) {
    // A successful load appends its row to FTypes, so the new row is Rows().back(); AddRowItem
    // also refills the selector.
    AddRowItem(FTypes.Rows().back());
    ShowWarnings();
  } else {
    // Kept in the list (and so in the settings file): a library on a drive that is not there at
    // start loads again next time; the user may remove it.
    AddFailedRow(path, result);
    ShowLoadError(result, path, true);
  }
  // Paths load front first, in the order they were given. After the last one, the next message
  // finds the list empty and ends the chain.
  Post(WM_LOADLIBRARIES, 1, 0);
}

void TLibraryPanel::EndStartChain() {
  FLoadLib.clear();
  FLoading = false;
  FLoadBt->setEnabled(true);
  if (Keyboard) Keyboard->SetPauseKey(false);
  // The success notice appears whenever FTypes holds any row, even if other paths failed.
  if (!FTypes.Rows().empty()) OverlayMessage("Libraries successfully loaded", Green);
  FillLibCombo();
  SelectFirstLibComboEntry();
  // The selector is refilled and set to "all", so the picker lists every loaded type.
  ShowObjListView(0);
  RefreshDeviceTextures();
  bool gl3 = true;
  {
    TGlGuard guard(FView);  // without a view (tests) the caller's context is current
    gl3 = GlVersionAtLeast3();
  }
  if (!gl3)
    OverlayMessage(
        "WARNING, the minimum required OpenGL version is 3.0, some features may be unavailable for the current "
        "environment.",
        Red);
  Expand();
  // The callback runs last, after the list, picker and textures are ready.
  if (FOnEnd) FOnEnd();
}

// ---- Rows, selector and picker

void TLibraryPanel::AddRowItem(const TLibraryRow& row) {
  auto* item = new QTreeWidgetItem(FList);
  item->setText(ColName, Q(row.Name));
  item->setText(ColDesc, Q(row.Description));
  item->setText(ColId, QString::number(row.Id));
  item->setText(ColPath, Q(row.Path));
  // The full path appears only in the tooltip.
  item->setToolTip(ColName, PlainToolTip(Q(row.Path)));
  FillLibCombo();
}

// A failed row exists only in the tree, not in FTypes, so it never gets a selector entry.
// SaveIniLibraries still saves its path.
void TLibraryPanel::AddFailedRow(const std::string& path, int result) {
  auto* item = new QTreeWidgetItem(FList);
  item->setText(ColName, Q(FileNameOnly(path)));
  item->setText(ColDesc, Q(std::string("not loaded: ") + LibResultReason(result)));
  item->setText(ColId, "0");
  item->setText(ColPath, Q(path));
  item->setToolTip(ColName, Q(path));
  item->setForeground(ColName, FList->palette().brush(QPalette::Disabled, QPalette::Text));
}

void TLibraryPanel::FillLibCombo() {
  QComboBox* combo = FPicker->LibCombo();
  // keep is the chosen entry's library identifier, or -1 when nothing is chosen. After the refill,
  // findData finds that identifier again. If its library is gone, findData gives -1 and max turns
  // it into 0, the "all" entry; for example, removing library 7 while 7 is shown selects "all".
  // When nothing was chosen, nothing is chosen afterwards.
  const int keep = combo->currentIndex() >= 0 ? static_cast<int>(combo->currentData().toUInt()) : -1;
  combo->clear();
  combo->addItem(">> All libraries <<", QVariant::fromValue<uint>(0));
  for (const TLibraryRow& row : FTypes.Rows()) combo->addItem(Q(row.Name), QVariant::fromValue<uint>(row.Id));
  combo->setCurrentIndex(keep < 0 ? -1 : std::max(0, combo->findData(QVariant::fromValue<uint>(uint(keep)))));
}

void TLibraryPanel::SelectFirstLibComboEntry() { FPicker->LibCombo()->setCurrentIndex(0); }

void TLibraryPanel::ShowObjListView(uint16_t LibId) {
  FPicker->ClearTypes();
  // "Default" leads; the other groups follow in the order of their first type.
  auto groupOf = [](const TDevType& t) { return t.Group.empty() ? std::string("Default") : t.Group; };
  // Pass 0 adds only Default types and pass 1 all the others, each in FTypes order. Types
  // A(Default), B(Tools), C(Default) are added as A, C, B.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& t : FTypes.Types()) {
      if (LibId != 0 && t->LibId != LibId) continue;
      if ((groupOf(*t) == "Default") != (pass == 0)) continue;
      FPicker->AddType(Q(groupOf(*t)), t->UID(), Q(t->Name), t->Thumb);
    }
}

void TLibraryPanel::LibListViewSelectItem() {
  // The commands also call this after changing the list, to bring the buttons back in step. With
  // no selection, the current item is cleared too, without changing the selection.
  const bool selected = SelectedRow() >= 0;
  FRemoveBt->setEnabled(selected);
  FRefreshBt->setEnabled(selected);
  if (!selected) FList->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

void TLibraryPanel::SaveIniLibraries() {
  // With no settings file nothing is written. Every row's path is saved in list order, failed rows
  // included.
  if (SettingsFile.empty()) return;
  std::vector<std::string> paths;
  for (int i = 0; i < FList->topLevelItemCount(); ++i) paths.push_back(RowPath(i));
  ::SaveIniLibraries(SettingsFile, paths);
}

void TLibraryPanel::ShowLoadError(int result, const std::string& path, bool inChain) {
  // Errors during the chain name the file; errors from a command give only the reason.
  if (inChain)
    ShowMessageBox("Error library \"" + FileNameOnly(path) + "\", " + LibResultReason(result), AppTitle);
  else
    ShowMessageBox(std::string("Error, ") + LibResultReason(result), AppTitle);
}

void TLibraryPanel::ShowWarnings() {
  for (const std::string& w : FTypes.Warnings()) OverlayMessage(w, Red);
}

void TLibraryPanel::RefreshDeviceTextures() {
  // Without Work there is no scene to refresh.
  if (!Work) return;
  TGlGuard guard(FView);  // without a view (tests) the caller's context is current
  Work->RefreshDeviceTextures();
}

// ---- Commands

int TLibraryPanel::LoadLibraryFile(const std::string& path) {
  const int result = FTypes.LoadLibrary(path);
  if (result == LibLoaded) {
    // The file is there now: the entry kept for it when it did not load gives way to the library.
    for (int i = FList->topLevelItemCount() - 1; i >= 0; --i)
      if (RowId(i) == 0 && RowPath(i) == path) delete FList->takeTopLevelItem(i);
    AddRowItem(FTypes.Rows().back());
    ShowWarnings();
    // The picker goes back to every type, so the new library's types show at once.
    SelectFirstLibComboEntry();
    ShowObjListView(0);
    RefreshDeviceTextures();
  } else {
    ShowLoadError(result, path, false);
  }
  return result;
}

void TLibraryPanel::LibLoadBtClick() {
  // Load and the pause key are held while the file dialog is open and restored whatever it
  // returns. The settings are written even when the dialog is cancelled.
  FLoadBt->setEnabled(false);
  if (Keyboard) Keyboard->SetPauseKey(true);
  const std::string file = LibraryDialogs().OpenFile(window(), "Open library...", "kvl", LibraryFileFilter);
  if (!file.empty()) LoadLibraryFile(file);
  if (Keyboard) Keyboard->SetPauseKey(false);
  FLoadBt->setEnabled(true);
  SaveIniLibraries();
}

void TLibraryPanel::LibRefreshBtClick() {
  FRefreshBt->setEnabled(false);
  const int row = SelectedRow();
  // lib is the FTypes index of the selected library; it is -1 for a failed row or for an
  // identifier FTypes does not find.
  const int lib = row >= 0 && RowId(row) != 0 ? FTypes.FindLibById(RowId(row)) : -1;
  if (row >= 0 && lib < 0) {
    // An entry that did not load: tried again, and it stays when it still does not.
    LoadLibraryFile(RowPath(row));
  } else if (lib >= 0) {
    // The path is copied before its item is deleted. The library and its row go first, so the
    // picker no longer shows its types.
    const std::string path = RowPath(row);
    FTypes.RemoveRow(lib);
    delete FList->takeTopLevelItem(row);
    FillLibCombo();
    SelectFirstLibComboEntry();
    ShowObjListView(0);
    // On success the library is back, at the end of the list; on failure it is gone.
    if (LoadLibraryFile(path) != LibLoaded) RefreshDeviceTextures();
  }
  // Reload was disabled on entry, and the selected item may be gone, so the buttons are set again
  // from the selection.
  LibListViewSelectItem();
  SaveIniLibraries();
}

void TLibraryPanel::LibRemoveBtClick() {
  const int row = SelectedRow();
  if (row >= 0) {
    // A failed row has no library in FTypes, so only its list item is removed.
    if (RowId(row) != 0) FTypes.RemoveRow(FTypes.FindLibById(RowId(row)));
    delete FList->takeTopLevelItem(row);
    FillLibCombo();
    SelectFirstLibComboEntry();
    ShowObjListView(0);
    RefreshDeviceTextures();
  }
  LibListViewSelectItem();
  SaveIniLibraries();
}

TLibraryForm* TLibraryPanel::OpenEditor() {
  // The form gets a callback that asks FTypes for a new library identifier, along with FTypes'
  // cube base and QuestImg. FEditor is a QPointer, so it becomes null once the form is destroyed.
  auto* form = new TLibraryForm(window(), [this] { return FTypes.CreateLibId(); }, FTypes.CubeBase(),
                                FTypes.QuestImg());
  FEditor = form;
  FEditorBt->setEnabled(false);
  // Closing the form enables the Editor button again and releases the pause key.
  form->OnClosed = [this] {
    FEditorBt->setEnabled(true);
    if (Keyboard) Keyboard->SetPauseKey(false);
  };
  form->show();
  return form;
}

void TLibraryPanel::LibEditorBtClick() {
  // An open editor is brought to the front rather than opening a second one.
  if (FEditor) {
    FEditor->raise();
    FEditor->activateWindow();
    return;
  }
  OpenEditor();
}

void TLibraryPanel::LibListViewDblClick() {
  const int row = SelectedRow();
  // Ignored when an editor is open or the Editor button is disabled.
  if (row < 0 || !FEditorBt->isEnabled() || FEditor) return;
  const std::string path = RowPath(row);
  TLibraryForm* form = OpenEditor();
  // The editor loads the row's file itself; only on success does the picker go back to all types.
  const int result = form->LoadLibrary(path);
  if (result == EdLibLoaded) {
    SelectFirstLibComboEntry();
    ShowObjListView(0);
  } else {
    ShowMessageBox(EditorLoadMessage(result, path), AppTitle);
  }
}

void TLibraryPanel::CloseEditor() {
  if (!FEditor) return;
  // FEditor and OnClosed are cleared before the delete, so the close callback does not run during
  // it. The button check covers a panel that is tearing down.
  TLibraryForm* form = FEditor;
  FEditor = nullptr;
  form->OnClosed = nullptr;
  delete form;
  if (FEditorBt) FEditorBt->setEnabled(true);
}

// With no editor the main window may close; otherwise the editor's discard prompt decides.
bool TLibraryPanel::QueryCloseEditor() { return !FEditor || FEditor->ConfirmDiscard(); }

TLibraryForm* TLibraryPanel::Editor() const { return FEditor.data(); }
