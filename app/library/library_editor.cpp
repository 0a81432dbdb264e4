/*
 * Implements the library editor window, which edits one library file at a time. Its types are tree
 * items under bold group headers, and each item carries its own PNG bytes. Whether a library is
 * open is read from LibNameEdit being enabled, and whether it has unsaved changes from LibSaveBt
 * being enabled, so the controls' enabled states are the editor's state. Loading runs
 * ReadLibraryFile into items; saving runs items into TLibWriteDoc and then WriteLibraryFile, in
 * the insertion order kept under SeqRole. FInHandler mutes TypeListViewSelectionChanged while code
 * changes the selection.
 */
#include "app/library/library_editor.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/library/dev_types.h"
#include "app/library/library_dialogs.h"
#include "app/library/library_file.h"
#include "app/util/image_qt.h"
#include "app/util/toggle_button.h"
#include "base/bitmap.h"
#include "base/iso8601.h"
#include "base/folders.h"
#include "engine/view/keyboard.h"
#include "platform/message_box.h"
#include "platform/task_dialog.h"

namespace {

constexpr int ColName = 0, ColDesc = 1, ColId = 2, ColGroup = 3;
// The values come from FSeq, one per new item, so moving an item to another group never changes
// its place in the file.
constexpr int SeqRole = Qt::UserRole + 1;  // insertion order: the order types are written in
// Side of the preview label; Preview scales the cube composite down to this size.
constexpr int PreviewSize = 255;
constexpr const char* Caption = "Device type library editor";
constexpr const char* PictureFilter =
    "All (*.gif;*.png;*.jpg;*.jpeg;*.bmp)|*.gif;*.png;*.jpg;*.jpeg;*.bmp|GIF Image (*.gif)|*.gif|Portable Network "
    "Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp";

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Stem only: "dir/lamp.png" gives "lamp".
std::string StemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The number a text stands for, 0 when it is none (as the ID column is read back).
int NumberOf(const QString& text) {
  bool ok = false;
  // Blanks around the number are ignored; an empty text or one that is not a whole number gives 0,
  // as "0" itself does.
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

// A type of the list: its picture as PNG bytes (none for a type read without one).
struct TLibraryForm::TTypeRec : QTreeWidgetItem {
  // Owned by the item, so deleting the item or clearing the tree frees it. Empty means the type
  // has no picture.
  std::vector<uint8_t> Png;
};

std::string EditorLoadMessage(int result, const std::string& path) {
  // EdLibLoaded and any unknown value give an empty message; only the cannot-open message names
  // the file.
  switch (result) {
    case EdLibEmpty: return "Error, cannot load library";
    case EdLibBadXml: return "Error, cannot read XML data";
    case EdLibForeignRoot: return "Error, unknown XML file";
    case EdLibNoInflate: return "Error, cannot decompress data";
    case EdLibCannotOpen: return "Error, cannot open the file \"" + path + "\"";
    default: return "";
  }
}

TLibraryForm::TLibraryForm(QWidget* owner, std::function<uint16_t()> createLibId, const QImage& cubeBase,
                           const QImage& questImg)
    // A window of its own that belongs to the main window: kept above it, so it is never lost behind.
    : QWidget(owner, Qt::Dialog), FCreateLibId(std::move(createLibId)), FCubeBase(cubeBase), FQuestImg(questImg) {
  setObjectName("LibraryForm");
  setWindowTitle(Caption);
  // The form deletes itself once closed, so closeEvent is the last point where OnClosed can run.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(975, 730);
  // Centred on the primary screen; when there is none, the window keeps the place Qt gives it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
  // Fallbacks, so the preview and the no-picture image never work on a null image.
  if (FQuestImg.isNull()) {
    FQuestImg = QImage(PictureSize, PictureSize, QImage::Format_RGB888);
    FQuestImg.fill(Qt::gray);
  }
  // Brought to 24-bit, like every picture the editor shows.
  FQuestImg = ToRgb24(FQuestImg);
  if (FCubeBase.isNull()) {
    FCubeBase = QImage(256, 256, QImage::Format_RGB888);
    FCubeBase.fill(Qt::gray);
  }
  // FormCreate
  DateCreated = TDateTimeZ{};
  // The controls must exist before CloseLibrary, which sets them to the no-library state.
  BuildControls();
  FFinalImg = QImage(PictureSize, PictureSize, QImage::Format_RGB888);
  FFinalImg.fill(Qt::white);
  // Starts with no library open and every library and type field disabled.
  CloseLibrary();
}

TLibraryForm::~TLibraryForm() = default;

// ---- Controls

void TLibraryForm::BuildControls() {
  auto* top = new QHBoxLayout(this);
  top->setContentsMargins(8, 8, 8, 8);
  top->setSpacing(10);
  auto* left = new QVBoxLayout();
  left->setSpacing(4);
  top->addLayout(left);

  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
  };
  auto push = [this](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    return b;
  };
  // Typing takes up to five digits; a longer text read from a file is shown whole (Save refuses it).
  auto digits = [](QLineEdit* e) {
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), e));
  };

  // Library
  auto* libBox = new QFrame(this);
  libBox->setFrameShape(QFrame::StyledPanel);
  auto* lib = new QGridLayout(libBox);
  LibNewBt = push("LibNewBt", "New");
  LibLoadBt = push("LibLoadBt", "Load");
  LibSaveBt = push("LibSaveBt", "Save");
  LibCloseBt = push("LibCloseBt", "Close");
  auto* libButtons = new QHBoxLayout();
  for (QPushButton* b : {LibNewBt, LibLoadBt, LibSaveBt, LibCloseBt}) libButtons->addWidget(b);
  lib->addLayout(libButtons, 0, 0, 1, 3);
  lib->addWidget(new QLabel("File path and name", this), 1, 0, 1, 3);
  LibPathEdit = edit("LibPathEdit");
  SelectPathBt = new QToolButton(this);
  SelectPathBt->setObjectName("SelectPathBt");
  SelectPathBt->setText("...");
  lib->addWidget(LibPathEdit, 2, 0, 1, 2);
  lib->addWidget(SelectPathBt, 2, 2);
  lib->addWidget(new QLabel("Library name", this), 3, 0, 1, 3);
  LibNameEdit = edit("LibNameEdit");
  lib->addWidget(LibNameEdit, 4, 0, 1, 3);
  lib->addWidget(new QLabel("Description", this), 5, 0, 1, 3);
  LibDescEdit = edit("LibDescEdit");
  lib->addWidget(LibDescEdit, 6, 0, 1, 3);
  lib->addWidget(new QLabel("ID", this), 7, 0);
  LibIdEdit = edit("LibIdEdit");
  digits(LibIdEdit);
  lib->addWidget(LibIdEdit, 7, 1);
  LibAutoIdCheck = new QCheckBox("Auto ID", this);
  LibAutoIdCheck->setObjectName("LibAutoIdCheck");
  lib->addWidget(LibAutoIdCheck, 7, 2);
  left->addWidget(libBox);

  // Type
  auto* typBox = new QFrame(this);
  typBox->setFrameShape(QFrame::StyledPanel);
  auto* typ = new QGridLayout(typBox);
  TypImage = new QLabel(this);
  TypImage->setObjectName("TypImage");
  TypImage->setFixedSize(PreviewSize, PreviewSize);
  TypImage->setFrameShape(QFrame::Box);
  // A custom context menu, so the right-click handler below can offer the export.
  TypImage->setContextMenuPolicy(Qt::CustomContextMenu);
  typ->addWidget(TypImage, 0, 0, 1, 3, Qt::AlignHCenter);
  AddIconBt = new QToolButton(this);
  AddIconBt->setObjectName("AddIconBt");
  AddIconBt->setText("Load image");
  AddIconBt->setToolTip("Load image");
  DelIconBt = new QToolButton(this);
  DelIconBt->setObjectName("DelIconBt");
  DelIconBt->setText("Delete image");
  DelIconBt->setToolTip("Delete image");
  auto* iconRow = new QHBoxLayout();
  iconRow->addWidget(AddIconBt);
  iconRow->addWidget(DelIconBt);
  iconRow->addWidget(new QLabel("(best size: 200x200 pixel)", this));
  typ->addLayout(iconRow, 1, 0, 1, 3);
  typ->addWidget(new QLabel("Name", this), 2, 0);
  TypNameEdit = edit("TypNameEdit");
  typ->addWidget(TypNameEdit, 2, 1, 1, 2);
  typ->addWidget(new QLabel("Description", this), 3, 0);
  TypDescEdit = edit("TypDescEdit");
  typ->addWidget(TypDescEdit, 3, 1, 1, 2);
  typ->addWidget(new QLabel("ID", this), 4, 0);
  TypIdEdit = edit("TypIdEdit");
  digits(TypIdEdit);
  typ->addWidget(TypIdEdit, 4, 1);
  TypAutoIdCheck = new QCheckBox("Auto ID", this);
  TypAutoIdCheck->setObjectName("TypAutoIdCheck");
  typ->addWidget(TypAutoIdCheck, 4, 2);
  typ->addWidget(new QLabel("Group", this), 5, 0);
  TypGroupCombo = new QComboBox(this);
  TypGroupCombo->setObjectName("TypGroupCombo");
  typ->addWidget(TypGroupCombo, 5, 1);
  TypGroupEditBt = new QToolButton(this);
  TypGroupEditBt->setObjectName("TypGroupEditBt");
  TypGroupEditBt->setText("Groups");
  TypGroupEditBt->setToolTip("Edit group list");
  // Checkable: its toggled state shows or hides GroupPanel.
  TypGroupEditBt->setCheckable(true);
  typ->addWidget(TypGroupEditBt, 5, 2);
  TypNewBt = push("TypNewBt", "New type");
  TypDelBt = push("TypDelBt", "Delete type");
  TypApplyBt = push("TypApplyBt", "Apply");
  TypCancelBt = push("TypCancelBt", "Cancel");
  auto* typButtons = new QHBoxLayout();
  for (QPushButton* b : {TypNewBt, TypDelBt, TypApplyBt, TypCancelBt}) typButtons->addWidget(b);
  typ->addLayout(typButtons, 6, 0, 1, 3);
  left->addWidget(typBox);
  left->addStretch(1);

  // Types, right side, in groups
  TypeListView = new QTreeWidget(this);
  TypeListView->setObjectName("TypeListView");
  TypeListView->setColumnCount(4);
  TypeListView->setHeaderLabels({"Type name", "Description", "ID", "Group"});
  TypeListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TypeListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  TypeListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TypeListView->setIconSize(QSize(ThumbSize, ThumbSize));
  TypeListView->setRootIsDecorated(true);
  TypeListView->setColumnWidth(ColName, 220);
  TypeListView->setColumnWidth(ColDesc, 150);
  TypeListView->setColumnWidth(ColId, 60);
  top->addWidget(TypeListView, 1);

  // Group list editor, floating, hidden at start
  GroupPanel = new QFrame(this);
  GroupPanel->setObjectName("GroupPanel");
  GroupPanel->setFrameShape(QFrame::Panel);
  GroupPanel->setFrameShadow(QFrame::Raised);
  GroupPanel->setAutoFillBackground(true);
  // Not placed in any layout, so TypGroupEditBtClick can move it over the other controls.
  GroupPanel->setFixedSize(220, 240);
  auto* gl = new QVBoxLayout(GroupPanel);
  GroupList = new QListWidget(GroupPanel);
  GroupList->setObjectName("GroupList");
  GroupList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  gl->addWidget(GroupList);
  auto* gb = new QHBoxLayout();
  GroupAddBt = new QPushButton("Add", GroupPanel);
  GroupAddBt->setObjectName("GroupAddBt");
  GroupDelBt = new QPushButton("Delete", GroupPanel);
  GroupDelBt->setObjectName("GroupDelBt");
  gb->addWidget(GroupAddBt);
  gb->addWidget(GroupDelBt);
  gl->addLayout(gb);
  GroupPanel->hide();

  WaitPanel = new QLabel("Please wait...", this);
  WaitPanel->setObjectName("WaitPanel");
  WaitPanel->setAlignment(Qt::AlignCenter);
  WaitPanel->setStyleSheet("QLabel { color: red; font-weight: bold; background: white; border: 1px solid gray; }");
  WaitPanel->setFixedSize(220, 60);
  // Centred using the form's fixed size: (975 - 220) / 2 = 377 and (730 - 60) / 2 = 335.
  WaitPanel->move((975 - 220) / 2, (730 - 60) / 2);
  WaitPanel->hide();

  // Handlers. Only the user's actions count as changes: textEdited, activated and clicked are not
  // sent for changes made in code.
  connect(LibNewBt, &QPushButton::clicked, this, [this] { LibNewBtClick(); });
  connect(LibLoadBt, &QPushButton::clicked, this, [this] { LibLoadBtClick(); });
  connect(LibSaveBt, &QPushButton::clicked, this, [this] { LibSaveBtClick(); });
  connect(LibCloseBt, &QPushButton::clicked, this, [this] { LibCloseBtClick(); });
  connect(SelectPathBt, &QToolButton::clicked, this, [this] { SelectPathBtClick(); });
  for (QLineEdit* e : {LibPathEdit, LibNameEdit, LibDescEdit, LibIdEdit})
    connect(e, &QLineEdit::textEdited, this, [this, e] { LibEditChange(e); });
  connect(LibAutoIdCheck, &QCheckBox::toggled, this, [this] { LibAutoIdCheckClick(); });
  connect(TypNewBt, &QPushButton::clicked, this, [this] { TypNewBtClick(); });
  connect(TypDelBt, &QPushButton::clicked, this, [this] { TypDelBtClick(); });
  connect(TypApplyBt, &QPushButton::clicked, this, [this] { TypApplyBtClick(); });
  connect(TypCancelBt, &QPushButton::clicked, this, [this] { TypCancelBtClick(); });
  for (QLineEdit* e : {TypNameEdit, TypDescEdit, TypIdEdit})
    connect(e, &QLineEdit::textEdited, this, [this, e] { TypEditChange(e); });
  connect(TypGroupCombo, &QComboBox::activated, this, [this] { TypEditChange(TypGroupCombo); });
  connect(TypAutoIdCheck, &QCheckBox::toggled, this, [this] { TypAutoIdCheckClick(); });
  connect(TypGroupEditBt, &QToolButton::toggled, this, [this] { TypGroupEditBtClick(); });
  connect(GroupList, &QListWidget::itemDoubleClicked, this, [this] { GroupListDblClick(); });
  connect(GroupAddBt, &QPushButton::clicked, this, [this] { GroupAddBtClick(); });
  connect(GroupDelBt, &QPushButton::clicked, this, [this] { GroupDelBtClick(); });
  connect(AddIconBt, &QToolButton::clicked, this, [this] { AddIconBtClick(); });
  connect(DelIconBt, &QToolButton::clicked, this, [this] { DelIconBtClick(); });
  connect(TypeListView, &QTreeWidget::itemSelectionChanged, this, [this] { TypeListViewSelectionChanged(); });
  connect(TypImage, &QLabel::customContextMenuRequested, this, [this](const QPoint& at) {
    // "Export image..." only while there is a picture to export.
    if (!DelIconBt->isEnabled()) return;
    QMenu menu(this);
    QAction* exportAct = menu.addAction("Export image...");
    exportAct->setObjectName("ExportImageBt");
    // exec blocks until the menu closes; only the export action starts the export.
    if (menu.exec(TypImage->mapToGlobal(at)) == exportAct) ExportImageBtClick();
  });
}

void TLibraryForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // FormShow: the scene's keys stay off while the editor is in use.
  if (Keyboard) Keyboard->SetPauseKey(true);
}

bool TLibraryForm::event(QEvent* e) {
  // The pause is set again on every activation, not only on the first show.
  if (e->type() == QEvent::WindowActivate && Keyboard) Keyboard->SetPauseKey(true);
  return QWidget::event(e);
}

void TLibraryForm::closeEvent(QCloseEvent* e) {
  // FClosing lets a later close pass without asking once a close has been accepted.
  if (!FClosing && !ConfirmDiscard()) {
    e->ignore();
    return;
  }
  FClosing = true;
  // The controls are reset before OnClosed runs.
  CloseLibrary();
  e->accept();
  if (OnClosed) {
    // OnClosed is moved out and cleared before it is called, so it runs at most once even if the
    // callback closes the form again.
    auto done = std::move(OnClosed);
    OnClosed = nullptr;
    done();
  }
}

// ---- Library commands

bool TLibraryForm::LibraryOpen() const { return LibNameEdit->isEnabled(); }

// A library counts as changed only while it is open and Save is enabled; the Save button's state
// is the only record of changes.
bool TLibraryForm::Modified() const { return LibraryOpen() && LibSaveBt->isEnabled(); }

bool TLibraryForm::ConfirmDiscard() {
  if (!Modified()) return true;
  // Yes saves, No discards; Cancel, a box closed without an answer or one that cannot be shown
  // keeps the library open.
  switch (TaskMessageBox(static_cast<QWidget*>(this), "Device type library editor",
                         "The library \"" + S(LibNameEdit->text()) + "\" was changed.",
                         "Would you like to save your changes?", 99, TdButtonYes | TdButtonNo | TdButtonCancel)) {
    // Yes returns the result of the save, so a failed save also keeps the library open.
    case TdResultYes: return SaveLibrary();
    case TdResultNo: return true;
    default: return false;
  }
}

void TLibraryForm::EnableLibraryControls(bool open) {
  // Load and New are the only library buttons used with no library open; all others work on an
  // open one. LibIdEdit is left to callers, because its state depends on Auto ID.
  LibLoadBt->setEnabled(!open);
  LibNewBt->setEnabled(!open);
  for (QWidget* w : std::initializer_list<QWidget*>{LibCloseBt, LibPathEdit, SelectPathBt, LibNameEdit, LibDescEdit,
                                                    LibAutoIdCheck})
    w->setEnabled(open);
}

void TLibraryForm::LibNewBtClick() {
  if (!ConfirmDiscard()) return;
  // ConfirmDiscard has already asked, so the old library is closed without asking again.
  if (LibraryOpen()) CloseLibrary();
  DateCreated = NowZ();
  // The creation time text is fixed here and written unchanged on every save of this library.
  FCreatedText = DateTimeZToIso(DateCreated);
  EnableLibraryControls(true);
  // Auto ID starts on, so the ID field is read-only and filled by FCreateLibId, or with 1 when
  // there is none.
  LibIdEdit->setEnabled(false);
  TypNewBt->setEnabled(true);
  LibPathEdit->clear();
  LibNameEdit->clear();
  LibDescEdit->clear();
  LibIdEdit->setText(QString::number(FCreateLibId ? FCreateLibId() : 1));
  SetDown(LibAutoIdCheck, true);
  GroupList->clear();
  // A new library starts with the single group "Default"; GroupDelBtClick never deletes the first
  // group.
  GroupList->addItem("Default");
  FillGroupCombo();
  TypGroupCombo->setCurrentIndex(-1);
  TypGroupEditBt->setEnabled(true);
  // A new library counts as unchanged until the user edits it, so closing it at once asks nothing.
  LibSaveBt->setEnabled(false);
  LibPathEdit->setFocus();
}

void TLibraryForm::LibLoadBtClick() {
  if (!ConfirmDiscard()) return;
  // Disabled while the dialog is open. On cancel it comes back only when no library is open.
  LibLoadBt->setEnabled(false);
  const std::string file = LibraryDialogs().OpenFile(this, "", "kvl", LibraryFileFilter);
  if (file.empty()) {
    LibLoadBt->setEnabled(!LibraryOpen());
    return;
  }
  const int result = LoadLibrary(file);
  // LoadLibrary has already closed any open library, so a failed load leaves the editor empty.
  if (result != EdLibLoaded) ShowMessageBox(EditorLoadMessage(result, file), Caption);
}

void TLibraryForm::LibSaveBtClick() {
  // Disabled first; on a failure SaveLibrary turns it on again through ArmSave.
  LibSaveBt->setEnabled(false);
  SaveLibrary();
}

void TLibraryForm::LibCloseBtClick() {
  if (!ConfirmDiscard()) return;
  CloseLibrary();
}

void TLibraryForm::CloseLibrary() {
  // FInHandler keeps the selection handler quiet while the list and the fields are cleared.
  FInHandler = true;
  EnableLibraryControls(false);
  LibIdEdit->setEnabled(false);
  // Clears and disables the type fields. TypNewBt ends up disabled, because no library is open any
  // more.
  TypCancelBtClick();
  TypNewBt->setEnabled(false);
  TypDelBt->setEnabled(false);
  LibPathEdit->clear();
  LibNameEdit->clear();
  LibDescEdit->clear();
  LibIdEdit->clear();
  SetDown(LibAutoIdCheck, false);
  LibSaveBt->setEnabled(false);
  ClearTypes();
  GroupList->clear();
  TypGroupCombo->clear();
  SetDown(TypGroupEditBt, false);
  GroupPanel->hide();
  TypGroupEditBt->setEnabled(false);
  FCreatedText.clear();
  FInHandler = false;
}

void TLibraryForm::SelectPathBtClick() {
  // A save dialog, so an existing file can be picked or a new name typed; only the path is taken
  // here and nothing is written.
  const std::string file = LibraryDialogs().SaveFile(this, "kvl", LibraryFileFilter);
  if (file.empty()) return;
  LibPathEdit->setText(Q(file));
  // A library without a name takes the file's stem: "dir/lamps.kvl" gives "lamps".
  if (LibNameEdit->text().isEmpty()) LibNameEdit->setText(Q(StemOf(file)));
  ArmSave();
}

void TLibraryForm::LibEditChange(QLineEdit*) {
  // Any user edit to a library field marks the library changed.
  if (LibraryOpen() && !LibSaveBt->isEnabled()) LibSaveBt->setEnabled(true);
}

void TLibraryForm::LibAutoIdCheckClick() {
  if (LibAutoIdCheck->isChecked()) {
    LibIdEdit->setEnabled(false);
    // Switching Auto ID on draws a fresh identifier each time; switching it off empties the field
    // for typing.
    LibIdEdit->setText(QString::number(FCreateLibId ? FCreateLibId() : 1));
  } else {
    LibIdEdit->clear();
    LibIdEdit->setEnabled(true);
    LibIdEdit->setFocus();
  }
  // The identifier changed: that is a change of the library.
  ArmSave();
}

void TLibraryForm::ArmSave() {
  // Does nothing when no library is open, so a closed editor is never marked as changed.
  if (LibraryOpen() && !LibSaveBt->isEnabled()) LibSaveBt->setEnabled(true);
}

int TLibraryForm::LoadLibrary(const std::string& FileName) {
  // An open library is closed without asking; LibLoadBtClick has asked already.
  if (LibraryOpen()) CloseLibrary();
  LibLoadBt->setEnabled(false);
  ShowWait(true);
  // Stays false until the file proves it has a creation time.
  DateCreated.Exists = false;
  TLibXml lib;
  int result = EdLibLoaded;
  switch (ReadLibraryFile(FileName, lib)) {
    case TLibReadStatus::Ok: break;
    case TLibReadStatus::Missing:
    // A missing file and an unreadable file share one result, whose message names the path.
    case TLibReadStatus::CannotOpen: result = EdLibCannotOpen; break;
    case TLibReadStatus::NoInflate: result = EdLibNoInflate; break;
    case TLibReadStatus::BadXml: result = EdLibBadXml; break;
    case TLibReadStatus::ForeignRoot: result = EdLibForeignRoot; break;
  }
  // A root without child elements counts as an empty library.
  if (result == EdLibLoaded && !lib.RootHasChildElements) result = EdLibEmpty;
  if (result != EdLibLoaded) {
    ShowWait(false);
    LibLoadBt->setEnabled(true);
    return result;
  }

  // FInHandler and the paused updates stop the view from handling selection or repainting for each
  // item added.
  FInHandler = true;
  TypeListView->setUpdatesEnabled(false);
  // The creation time is kept as written, so a save keeps it exactly.
  FCreatedText = lib.HasCreated ? lib.Created : std::string();
  DateCreated.Exists = lib.HasCreated && !lib.Created.empty();
  LibPathEdit->setText(Q(FileName));
  LibNameEdit->setText(Q(lib.Name));
  LibDescEdit->setText(Q(lib.Description));
  // The ID is shown as written, even beyond five digits, because setText bypasses the validator.
  LibIdEdit->setText(Q(lib.IdText));
  for (const std::string& g : lib.Groups) GroupList->addItem(Q(g));
  for (TLibXmlType& t : lib.Types) {
    // Types without an ID or without child elements are dropped, and so are types whose ID parses
    // as 0.
    if (!t.HasId || !t.HasChildElements) continue;
    uint16_t id = 0;
    const bool number = ParseLibraryId(t.IdText, id);
    if (number && id == 0) continue;
    // An identifier beyond 16 bits (or no number) is shown as written; Save asks for a valid one.
    const QString idText = number ? QString::number(id) : Q(t.IdText);
    auto* item = new TTypeRec();
    item->setText(ColName, Q(t.HasName ? t.Name : "no name"));
    item->setText(ColDesc, Q(t.Description));
    item->setText(ColId, idText);
    const QString group = Q(t.HasGroup ? t.Group : "Default");
    item->setText(ColGroup, group);
    // Each item gets the next FSeq value, so the file's order is kept.
    item->setData(ColName, SeqRole, FSeq++);
    if (!t.Image.empty() && DecodeLibraryPicture(t.Image, item->Png)) {
      const QImage picture = DecodePng(item->Png);
      if (picture.isNull()) {
        item->Png.clear();
      } else {
        // FFinalImg is borrowed as the source for Thumbnail, which reads only FFinalImg; it is set
        // back to the question mark after the loop.
        FFinalImg = ToRgb24(picture);
        item->setIcon(ColName, QIcon(QPixmap::fromImage(Thumbnail())));
      }
    }
    // The Base64 text is freed once the picture is decoded, leaving only the PNG bytes.
    std::string().swap(t.Image);
    // Items go under the header of their group; a group missing from GroupList still gets a
    // header.
    GroupItem(group)->addChild(item);
  }
  // Also hides the Default header that ClearTypes made, when no type uses it.
  HideEmptyGroups();
  TypeListView->setUpdatesEnabled(true);
  FFinalImg = FQuestImg.copy();

  EnableLibraryControls(true);
  // Unlike a new library, a loaded one starts with Auto ID off and the ID editable.
  LibIdEdit->setEnabled(true);
  SetDown(LibAutoIdCheck, false);
  // Loading is not a change: Save stays off until the user edits something.
  LibSaveBt->setEnabled(false);
  TypNewBt->setEnabled(true);
  TypGroupEditBt->setEnabled(true);
  FillGroupCombo();
  TypGroupCombo->setCurrentIndex(-1);
  LibPathEdit->setFocus();
  FInHandler = false;
  ShowWait(false);
  return EdLibLoaded;
}

bool TLibraryForm::CheckBeforeSave(std::string& problem) const {
  if (LibPathEdit->text().trimmed().isEmpty()) {
    problem = "Error, please give the file path and name of the library";
    return false;
  }
  uint16_t libId = 0;
  // 0, 65535 and text that does not parse are all refused, so the accepted range is 1..65534, the
  // range CreateLibId draws from.
  if (!ParseLibraryId(S(LibIdEdit->text()), libId) || libId == 0 || libId == 65535) {
    problem = "Error, the library ID must be a number from 1 to 65534";
    return false;
  }
  std::set<uint16_t> seen;
  // Types are checked in file order, and the first bad or repeated one is named. Example: IDs 3,
  // 8, 3 report the third type as used by another type.
  for (QTreeWidgetItem* item : AllTypeItems()) {
    uint16_t id = 0;
    if (!ParseLibraryId(S(item->text(ColId)), id) || id == 0 || id == 65535) {
      problem = "Error, the ID of type \"" + S(item->text(ColName)) + "\" must be a number from 1 to 65534";
      return false;
    }
    if (!seen.insert(id).second) {
      problem = "Error, the ID " + std::to_string(id) + " of type \"" + S(item->text(ColName)) +
                "\" is used by another type";
      return false;
    }
  }
  return true;
}

bool TLibraryForm::SaveLibrary() {
  std::string problem;
  if (!CheckBeforeSave(problem)) {
    ShowMessageBox(problem, Caption);
    ArmSave();  // nothing was written: the changes are still unsaved
    return false;
  }
  ShowWait(true);
  TLibWriteDoc doc;
  // The creation text goes back exactly as it was read or set by New; only Modified is stamped
  // now.
  doc.Created = FCreatedText;
  doc.Modified = DateTimeZToIso(NowZ());
  doc.Name = S(LibNameEdit->text());
  doc.Description = S(LibDescEdit->text());
  // IdText is written trimmed, as are the type IDs below.
  doc.IdText = S(LibIdEdit->text().trimmed());
  for (int i = 0; i < GroupList->count(); ++i) doc.Groups.push_back(S(GroupList->item(i)->text()));
  // Types go out in insertion order, each with its PNG bytes as stored, so a picture the user
  // never touched is written byte for byte.
  for (QTreeWidgetItem* item : AllTypeItems())
    doc.Types.push_back({S(item->text(ColId).trimmed()), S(item->text(ColName)), S(item->text(ColDesc)),
                         S(item->text(ColGroup)), RecOf(item)->Png});
  std::string error;
  const std::string path = S(LibPathEdit->text().trimmed());
  const bool ok = WriteLibraryFile(path, doc, error);
  ShowWait(false);
  if (!ok) {
    ShowMessageBox("Error, cannot save library \"" + path + "\": " + error, Caption);
    ArmSave();  // the old file is untouched and Save can be tried again
    return false;
  }
  // Only a successful write clears the changed state.
  LibSaveBt->setEnabled(false);
  return true;
}

void TLibraryForm::ShowWait(bool on) {
  if (on) {
    WaitPanel->show();
    WaitPanel->raise();
    // repaint rather than update, so the panel is drawn before the work that follows holds up the
    // event loop.
    WaitPanel->repaint();
  } else {
    // Hidden once the application is idle again, after the list has repainted.
    QTimer::singleShot(0, WaitPanel, [w = WaitPanel] { w->hide(); });
  }
}

// ---- Types

TLibraryForm::TTypeRec* TLibraryForm::RecOf(QTreeWidgetItem* item) const {
  // Only items with a parent are types. Top-level items are group headers, which are plain
  // QTreeWidgetItems and must not be cast.
  return item && item->parent() ? static_cast<TTypeRec*>(item) : nullptr;
}

// Collects the children of every header and sorts them by SeqRole, so the order is insertion order
// whatever the groups; a type moved to another group keeps its place.
std::vector<QTreeWidgetItem*> TLibraryForm::AllTypeItems() const {
  std::vector<QTreeWidgetItem*> items;
  for (int g = 0; g < TypeListView->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = TypeListView->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i) items.push_back(group->child(i));
  }
  std::sort(items.begin(), items.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return a->data(ColName, SeqRole).toLongLong() < b->data(ColName, SeqRole).toLongLong();
  });
  return items;
}

// Builds and sorts the whole list just to count it.
int TLibraryForm::TypeCount() const { return static_cast<int>(AllTypeItems().size()); }

QTreeWidgetItem* TLibraryForm::TypeItem(int index) const {
  const auto items = AllTypeItems();
  // The index counts in insertion order; an index out of range gives nullptr.
  return index >= 0 && index < static_cast<int>(items.size()) ? items[size_t(index)] : nullptr;
}

QTreeWidgetItem* TLibraryForm::FindTypeItem(int Id) const {
  for (QTreeWidgetItem* item : AllTypeItems())
    if (NumberOf(item->text(ColId)) == Id) return item;
  return nullptr;
}

uint16_t TLibraryForm::CreateTypeId() const {
  for (int tries = 0; tries < 1000; ++tries) {
    // Same scheme as for library IDs: 1..65534, random draws first, then a scan.
    const uint16_t id = static_cast<uint16_t>(std::rand() % 65534 + 1);
    if (!FindTypeItem(id)) return id;
  }
  for (int id = 1; id <= 65534; ++id)
    if (!FindTypeItem(id)) return static_cast<uint16_t>(id);
  // 0 only when every identifier is taken.
  return 0;
}

QTreeWidgetItem* TLibraryForm::GroupItem(const QString& name) {
  // An empty group name files the type under "Default".
  const QString header = name.isEmpty() ? QString("Default") : name;
  for (int i = 0; i < TypeListView->topLevelItemCount(); ++i)
    if (TypeListView->topLevelItem(i)->text(ColName) == header) return TypeListView->topLevelItem(i);
  auto* g = new QTreeWidgetItem(TypeListView, QStringList{header});
  // Headers are enabled but not selectable, so selectedItems holds only types.
  g->setFlags(Qt::ItemIsEnabled);
  QFont f = g->font(ColName);
  f.setBold(true);
  g->setFont(ColName, f);
  g->setFirstColumnSpanned(true);
  g->setExpanded(true);
  return g;
}

void TLibraryForm::SetItemGroup(QTreeWidgetItem* item, const QString& group) {
  // The group column is updated even when the item stays under the same header.
  item->setText(ColGroup, group);
  QTreeWidgetItem* target = GroupItem(group);
  if (item->parent() == target) return;
  const bool wasSelected = item->isSelected();
  // Without FInHandler, moving a selected item between parents would run the selection handler and
  // reload the fields partway through the change.
  FInHandler = true;
  QTreeWidgetItem* old = item->parent();
  old->removeChild(item);
  target->addChild(item);
  // The item's selection state is put back after the move.
  item->setSelected(wasSelected);
  HideEmptyGroups();  // a group header without types is not shown
  FInHandler = false;
}

void TLibraryForm::HideEmptyGroups() {
  for (int i = 0; i < TypeListView->topLevelItemCount(); ++i) {
    QTreeWidgetItem* g = TypeListView->topLevelItem(i);
    // Headers are hidden, never deleted, so an emptied group shows again once a type joins it.
    g->setHidden(g->childCount() == 0);
  }
}

void TLibraryForm::ClearTypes() {
  FInHandler = true;
  TypeListView->clear();  // the records are the items: they go with them
  // The Default header always exists after a clear, hidden until a type uses it.
  GroupItem("Default");
  HideEmptyGroups();
  FInHandler = false;
}

void TLibraryForm::FillGroupCombo() {
  // The combo copies GroupList; callers set its selection afterwards.
  TypGroupCombo->clear();
  for (int i = 0; i < GroupList->count(); ++i) TypGroupCombo->addItem(GroupList->item(i)->text());
}

void TLibraryForm::TypNewBtClick() {
  FInHandler = true;
  // With nothing selected, Apply creates a new item instead of changing a selected one.
  TypeListView->clearSelection();
  TypeListView->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
  FInHandler = false;
  TypApplyBt->setEnabled(false);
  TypCancelBt->setEnabled(true);
  TypNameEdit->setEnabled(true);
  TypDescEdit->setEnabled(true);
  TypNameEdit->clear();
  TypDescEdit->clear();
  TypIdEdit->setEnabled(false);
  // Starts with Auto ID on and an identifier no listed type uses.
  TypIdEdit->setText(QString::number(CreateTypeId()));
  TypAutoIdCheck->setEnabled(true);
  SetDown(TypAutoIdCheck, true);
  // The group combo stays off while the group panel is open.
  TypGroupCombo->setEnabled(!GroupPanel->isVisible());
  TypGroupCombo->setCurrentIndex(TypGroupCombo->count() > 0 ? 0 : -1);
  AddIconBt->setEnabled(true);
  DelIconBt->setEnabled(false);
  // A new type starts from the no-picture image, which Apply encodes as its PNG when no picture is
  // loaded.
  SetFinalImg(FQuestImg.copy());
  FPictureChanged = false;
  TypNameEdit->setFocus();
}

void TLibraryForm::TypEditChange(QWidget*) {
  // Apply lights up only while the type fields are in use.
  if (TypNameEdit->isEnabled()) TypApplyBt->setEnabled(true);
}

void TLibraryForm::TypAutoIdCheckClick() {
  if (TypAutoIdCheck->isChecked()) {
    TypIdEdit->setEnabled(false);
    TypIdEdit->setText(QString::number(CreateTypeId()));
  } else {
    TypIdEdit->clear();
    TypIdEdit->setEnabled(true);
    TypIdEdit->setFocus();
  }
  TypApplyBt->setEnabled(true);  // the identifier changed
}

QImage TLibraryForm::Thumbnail() const {
  TBitmap24 thumb;
  // Bilinear scale of all of FFinalImg to a ThumbSize square.
  ResizeBitmapBilinear(ToBitmap24(FFinalImg), thumb, ThumbSize, ThumbSize);
  return FromBitmap24(thumb);
}

void TLibraryForm::TypApplyBtClick() {
  // A type needs a name; Apply with an empty name does nothing.
  if (TypNameEdit->text().isEmpty()) return;
  TypApplyBt->setEnabled(false);
  ArmSave();
  const QIcon icon(QPixmap::fromImage(Thumbnail()));
  const QString group = TypGroupCombo->currentText().isEmpty() ? QString("Default") : TypGroupCombo->currentText();
  QList<QTreeWidgetItem*> sel = TypeListView->selectedItems();
  QTreeWidgetItem* current = TypeListView->currentItem();
  // The type being changed is the current item when it is selected, otherwise the first selected
  // one; when neither exists, a new type is made.
  TTypeRec* item = RecOf(current && current->isSelected() ? current : (sel.isEmpty() ? nullptr : sel.first()));
  if (!item) {
    item = new TTypeRec();
    item->setData(ColName, SeqRole, FSeq++);
    // A new type always stores FFinalImg, which is the no-picture image when no picture was
    // loaded.
    item->Png = EncodePng(FFinalImg);
    item->setText(ColGroup, group);
    GroupItem(group)->addChild(item);
    HideEmptyGroups();
  } else if (!item->Png.empty() || FPictureChanged) {
    // A picture the user did not touch keeps its bytes.
    if (FPictureChanged) item->Png = EncodePng(FFinalImg);
  }
  // The ID column takes the text as typed; CheckBeforeSave checks it only at save time.
  item->setText(ColName, TypNameEdit->text());
  item->setText(ColDesc, TypDescEdit->text());
  item->setText(ColId, TypIdEdit->text());
  item->setIcon(ColName, icon);
  // Handles a changed group for existing items; a new item is already under the right header, so
  // only the column is set.
  SetItemGroup(item, group);
  FPictureChanged = false;
  // A new item is selected in code with the handler muted, and then SelectItem loads it into the
  // fields and turns Apply off.
  if (!item->isSelected()) {
    FInHandler = true;
    TypeListView->clearSelection();
    item->setSelected(true);
    TypeListView->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    FInHandler = false;
    SelectItem(item);
  }
  TypeListView->scrollToItem(item);
}

void TLibraryForm::TypCancelBtClick() {
  // New type is available whenever a library is open.
  TypNewBt->setEnabled(LibraryOpen());
  FInHandler = true;
  TypeListView->clearSelection();
  TypeListView->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
  FInHandler = false;
  for (QWidget* w : std::initializer_list<QWidget*>{TypApplyBt, TypCancelBt, TypNameEdit, TypDescEdit, TypIdEdit,
                                                    TypAutoIdCheck, TypGroupCombo, AddIconBt, DelIconBt})
    w->setEnabled(false);
  TypNameEdit->clear();
  TypDescEdit->clear();
  TypIdEdit->clear();
  SetDown(TypAutoIdCheck, false);
  TypGroupCombo->setCurrentIndex(-1);
  TypImage->clear();
  FPictureChanged = false;
}

void TLibraryForm::TypeListViewSelectionChanged() {
  // Ignored while code changes the selection.
  if (FInHandler) return;
  QList<QTreeWidgetItem*> sel = TypeListView->selectedItems();
  if (sel.isEmpty()) {
    // Deselected: the type fields go as by Cancel; Delete type stays (it deletes whatever is selected).
    const bool del = TypDelBt->isEnabled();
    TypCancelBtClick();
    TypDelBt->setEnabled(del);
    return;
  }
  QTreeWidgetItem* current = TypeListView->currentItem();
  // With several types selected, the current item is shown when it is selected, otherwise the
  // first selected one.
  SelectItem(current && current->isSelected() ? current : sel.first());
}

void TLibraryForm::SelectItem(QTreeWidgetItem* item) {
  TTypeRec* rec = RecOf(item);
  // A group header gives no record and leaves the fields unchanged.
  if (!rec) return;
  // A pending new type entry is dropped: the fields now show the selected type.
  for (QWidget* w : std::initializer_list<QWidget*>{TypDelBt, TypNameEdit, TypDescEdit, TypIdEdit, TypAutoIdCheck,
                                                    AddIconBt, DelIconBt})
    w->setEnabled(true);
  TypGroupCombo->setEnabled(!GroupPanel->isVisible());
  TypApplyBt->setEnabled(false);
  TypCancelBt->setEnabled(false);
  TypNameEdit->setText(rec->text(ColName));
  TypDescEdit->setText(rec->text(ColDesc));
  TypIdEdit->setText(rec->text(ColId));
  SetDown(TypAutoIdCheck, false);
  // A group missing from the combo gives index -1, which leaves the combo empty.
  TypGroupCombo->setCurrentIndex(TypGroupCombo->findText(rec->text(ColGroup)));
  const QImage picture = DecodePng(rec->Png);
  // A type without picture shows the no-picture image.
  SetFinalImg(picture.isNull() ? FQuestImg.copy() : ToRgb24(picture));
  FPictureChanged = false;
}

void TLibraryForm::TypDelBtClick() {
  QList<QTreeWidgetItem*> sel = TypeListView->selectedItems();
  // The records are collected before any deletion, because deleting items changes the selection.
  std::vector<TTypeRec*> gone;
  for (QTreeWidgetItem* i : sel)
    if (TTypeRec* r = RecOf(i)) gone.push_back(r);
  if (gone.empty()) return;
  FInHandler = true;
  // Each item is deleted together with its PNG bytes; FInHandler keeps the selection handler quiet
  // during the deletes.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) delete *it;
  HideEmptyGroups();
  FInHandler = false;
  // The fields are then cleared and Delete type turned off, since nothing is selected any more.
  TypCancelBtClick();
  TypDelBt->setEnabled(false);
  ArmSave();
}

// ---- Groups

void TLibraryForm::TypGroupEditBtClick() {
  if (TypGroupEditBt->isChecked()) {
    // The panel is placed 5 pixels right of the Groups button and 5 pixels above it, then clamped
    // inside the form. Example: a button at (300, 200), 40 wide, gives (345, -45), and the top is
    // clamped to 0.
    const QPoint at = TypGroupEditBt->mapTo(this, QPoint(0, 0));
    int left = at.x() + TypGroupEditBt->width() + 5;
    int top = at.y() - GroupPanel->height() - 5;
    left = std::clamp(left, 0, std::max(0, width() - GroupPanel->width()));
    top = std::clamp(top, 0, std::max(0, height() - GroupPanel->height()));
    GroupPanel->move(left, top);
    GroupPanel->show();
    GroupPanel->raise();
    GroupList->setFocus();
  } else {
    // On close the combo is rebuilt from the edited list and keeps its choice if that group still
    // exists; a group that was deleted leaves the combo empty.
    const QString keep = TypGroupCombo->currentText();
    GroupPanel->hide();
    FillGroupCombo();
    TypGroupCombo->setCurrentIndex(TypGroupCombo->findText(keep));
  }
  // The combo is usable only while a type is being edited and the panel is hidden.
  if (TypNameEdit->isEnabled()) {
    TypGroupCombo->setEnabled(GroupPanel->isHidden());
  } else {
    TypGroupCombo->setEnabled(false);
    TypGroupCombo->setCurrentIndex(-1);
  }
}

void TLibraryForm::GroupListDblClick() {
  QListWidgetItem* item = GroupList->currentItem();
  if (!item) return;
  const QString name = item->text();
  // A double-click picks a group: the panel closes as if the button were released, and the combo
  // then shows the group.
  SetDown(TypGroupEditBt, false);
  TypGroupEditBtClick();
  TypGroupCombo->setCurrentIndex(TypGroupCombo->findText(name));
  // Choosing a group counts as an edit of the type.
  if (TypNameEdit->isEnabled()) TypApplyBt->setEnabled(true);
}

void TLibraryForm::GroupAddBtClick() {
  const std::optional<std::string> text =
      LibraryDialogs().InputText(this, "Add group", "Please enter a new group name:");
  if (!text) return;
  // Names are trimmed, and a blank input adds nothing.
  const QString name = Q(*text).trimmed();
  if (name.isEmpty()) return;
  GroupList->addItem(name);
  GroupList->clearSelection();
  GroupList->setCurrentRow(GroupList->count() - 1);
  ArmSave();
}

void TLibraryForm::GroupDelBtClick() {
  if (GroupList->count() == 0) return;
  GroupList->item(0)->setSelected(false);  // the first group is never deleted
  const QList<QListWidgetItem*> sel = GroupList->selectedItems();
  if (sel.isEmpty()) return;
  // The types of each deleted group move to "Default" first, so no type keeps the name of a group
  // that is gone.
  for (QListWidgetItem* g : sel) {
    const QString name = g->text();
    for (QTreeWidgetItem* item : AllTypeItems())
      if (item->text(ColGroup) == name) SetItemGroup(item, "Default");
  }
  // Deleting a QListWidgetItem removes it from the list.
  for (QListWidgetItem* g : sel) delete g;
  ArmSave();
}

// ---- Pictures

void TLibraryForm::AddIconBtClick() {
  // Disabled while the dialog is open, and enabled again only if the type fields are in use.
  AddIconBt->setEnabled(false);
  const std::string file = LibraryDialogs().OpenFile(this, "", "", PictureFilter);
  if (!file.empty()) {
    // LoadPictureFile shows its own message when the picture cannot be loaded.
    LoadPictureFile(file);
    DelIconBt->setEnabled(true);
    TypApplyBt->setEnabled(true);
  }
  AddIconBt->setEnabled(TypNameEdit->isEnabled());
}

bool TLibraryForm::LoadPictureFile(const std::string& FileName) {
  QImage picture;
  if (!LoadImageFile(FileName, picture)) {
    ShowMessageBox("Error, cannot load the picture \"" + FileName + "\"", Caption);
    return false;
  }
  DrawTypeImage(picture);
  RefreshPreview();
  // Marks the picture as changed, so Apply encodes it into the type's PNG.
  FPictureChanged = true;
  // A type without a name takes the file's stem.
  if (TypNameEdit->text().isEmpty()) TypNameEdit->setText(Q(StemOf(FileName)));
  DelIconBt->setEnabled(true);
  TypApplyBt->setEnabled(true);
  return true;
}

void TLibraryForm::DrawTypeImage(const QImage& Picture) {
  if (Picture.isNull()) return;
  const int w = Picture.width(), h = Picture.height();
  // The longer side becomes 200; the shorter in proportion, halves to even, never below one pixel.
  const bool portrait = h > w;
  const int longer = portrait ? h : w, shorter = portrait ? w : h;
  // Example: a 400 x 300 picture gives 200 * 300 / 400 = 150, so it is drawn 200 x 150 at (0, 25)
  // on a 200 x 200 image. A 400 x 1 strip gives 0.5, which rounds to 0 and is raised to 1.
  const int scaled = std::max(1, static_cast<int>(std::nearbyint(double(PictureSize) * shorter / longer)));
  const int sw = portrait ? scaled : PictureSize, sh = portrait ? PictureSize : scaled;
  QImage fitted;
  // A picture already at the target size is only converted, not resampled.
  if (w == sw && h == sh) {
    fitted = ToRgb24(Picture);
  } else {
    TBitmap24 out;
    ResizeBitmapBilinear(ToBitmap24(Picture), out, sw, sh);
    fitted = FromBitmap24(out);
  }
  // FFinalImg keeps its current size; the white fill clears whatever the previous picture left
  // around the new one.
  if (FFinalImg.isNull()) FFinalImg = QImage(PictureSize, PictureSize, QImage::Format_RGB888);
  FFinalImg.fill(Qt::white);
  QPainter p(&FFinalImg);
  p.drawImage((FFinalImg.width() - sw) / 2, (FFinalImg.height() - sh) / 2, fitted);
}

void TLibraryForm::SetFinalImg(const QImage& img) {
  FFinalImg = img.convertToFormat(QImage::Format_RGB888);
  RefreshPreview();
}

QImage TLibraryForm::Preview() const {
  // The picture is centred on the cube base and then scaled smoothly to a 255 square, ignoring the
  // aspect ratio.
  QImage copy = DrawCentred(FCubeBase, FFinalImg);
  return copy.scaled(PreviewSize, PreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TLibraryForm::RefreshPreview() { TypImage->setPixmap(QPixmap::fromImage(Preview())); }

void TLibraryForm::DelIconBtClick() {
  // With FPictureChanged set, Apply encodes this no-picture image as the type's PNG.
  SetFinalImg(FQuestImg.copy());
  FPictureChanged = true;
  DelIconBt->setEnabled(false);
  TypApplyBt->setEnabled(true);
}

void TLibraryForm::ExportImageBtClick() {
  const std::string file = LibraryDialogs().SaveFile(this, "bmp", "Bitmaps (*.bmp)|*.bmp");
  if (file.empty()) return;
  QByteArray data;
  QBuffer buf(&data);
  // Encodes into memory first, so the file is written only with complete BMP bytes.
  buf.open(QIODevice::WriteOnly);
  std::string why;
  if (!FFinalImg.save(&buf, "BMP"))
    why = "the picture cannot be encoded";
  else
    WriteFileAtomic(file, std::string(data.constData(), size_t(data.size())), &why);
  // One message covers both the encoding failure and the write failure.
  if (!why.empty()) ShowMessageBox("Error, cannot write the picture \"" + file + "\": " + why, Caption);
}
