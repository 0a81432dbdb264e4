// The library editor on Qt's offscreen platform with real files; the dialogs answer from the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListView>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <deque>
#include <set>

#include "app/library/dev_types.h"
#include "app/library/library_dialogs.h"
#include "app/library/library_editor.h"
#include "app/library/library_file.h"
#include "base/iso8601.h"
#include "platform/message_box.h"
#include "platform/task_dialog.h"
#include "tests/app/library_support.h"
#include "tests/app/panels_fixture.h"
#include "tests/support/toggle_ways.h"

namespace {

// Each test gets a fresh temporary folder, a TDevTypes whose cube base and question mark feed the
// form, and a shown form. The save, open and input dialogs are replaced by lambdas that return the
// answer fields, so a test sets a field before the click that asks.
class LibraryEditor : public testing::Test {
 protected:
  TTempFolder dir;
  TDevTypes types;  // the cube base and the question mark, as the main window has them
  std::unique_ptr<TLibraryForm> form;
  std::string saveAnswer;
  // The two paths are returned as the chosen file. inputAnswer is returned as it stands, so an
  // empty optional reaches the form unchanged.
  std::string openAnswer;
  std::optional<std::string> inputAnswer;

  void SetUp() override {
    EnsureQtApp();
    form = NewForm();
    // The lambdas capture this and read the fields when called, not when SetUp runs.
    LibraryDialogs().SaveFile = [this](QWidget*, const std::string&, const std::string&) { return saveAnswer; };
    LibraryDialogs().OpenFile = [this](QWidget*, const std::string&, const std::string&, const std::string&) {
      return openAnswer;
    };
    LibraryDialogs().InputText = [this](QWidget*, const std::string&, const std::string&) { return inputAnswer; };
    // Take drains whatever an earlier test left, so counts start at zero.
    ScriptedTaskDialogs().Take();  // the save question answers what a test queues; nothing queued: no box
    RecordedMessageBoxes().Take();
  }
  void TearDown() override {
    // unique_ptr is meant to be the only owner. With WA_DeleteOnClose on, a close would let Qt
    // delete the form as well.
    if (form) form->setAttribute(Qt::WA_DeleteOnClose, false);
    form.reset();
    RestoreQtLibraryDialogs();
  }

  std::unique_ptr<TLibraryForm> NewForm() {
    // The generator always returns 4242, so any Auto ID of a library shows 4242.
    auto f = std::make_unique<TLibraryForm>(nullptr, [] { return uint16_t(4242); }, types.CubeBase(),
                                            types.QuestImg());
    f->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
    f->show();
    return f;
  }

  template <typename T>
  T* W(const char* name) const {
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QLineEdit* Edit(const char* name) const { return W<QLineEdit>(name); }
  // Reads isEnabled only; visibility is checked separately where it matters.
  bool On(const char* name) const { return W<QWidget>(name)->isEnabled(); }
  // Clearing and then sending key clicks, unlike setText, passes the text through the edit's
  // validator and its typing signals; the five-digit limit later depends on this.
  void Type(const char* edit, const QString& text) const {
    QLineEdit* e = Edit(edit);
    e->clear();
    QTest::keyClicks(e, text);
  }
  // click() does nothing on a disabled button, which the tests rely on, for example Save before
  // any change.
  void Click(const char* name) const { W<QAbstractButton>(name)->click(); }

  // A new library with a path, then one type per picture given.
  void NewLibrary(const std::string& file) {
    Click("LibNewBt");
    // Set before the click so the save-dialog lambda returns this path; the library name then
    // follows the file name ("lab" for lab.kvl).
    saveAnswer = dir.Path(file);
    Click("SelectPathBt");
  }
  void AddType(const QString& name, const QImage& picture, const QString& file) {
    Click("TypNewBt");
    // The picture goes through a real file and LoadPictureFile, so with no name given the type is
    // named after the file ("wide"). A name typed afterwards overrides that.
    if (!picture.isNull()) {
      const std::string path = dir.Path(file.toStdString());
      ASSERT_TRUE(picture.save(QString::fromStdString(path)));
      ASSERT_TRUE(form->LoadPictureFile(path));
    }
    if (!name.isEmpty()) Type("TypNameEdit", name);
    Click("TypApplyBt");
  }
  // Drains the recorded boxes and joins their texts, one per line, so "" means no box since the
  // last call.
  std::string Boxes() {
    std::string s;
    for (const auto& b : RecordedMessageBoxes().Take()) s += b.Text + "\n";
    return s;
  }
};

// Runs `open`, which shows Qt's own file dialog (not the system's: offscreen there is none), and hands
// each showing of the dialog to the next of `steps`, which ends it.
void DriveFileDialog(const std::function<void()>& open, std::deque<std::function<void(QFileDialog*)>> steps) {
  // open() blocks in the dialog's modal loop. The timer fires inside that loop every 20 ms, finds
  // the visible dialog as the active modal widget and hands it the next step. Ticks before the
  // dialog appears, or after the steps run out, do nothing.
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&steps] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg || !dlg->isVisible() || steps.empty()) return;
    const auto step = std::move(steps.front());
    steps.pop_front();
    step(dlg);
  });
  timer.start();
  open();
  // A step left over means the dialog was shown fewer times than expected.
  EXPECT_TRUE(steps.empty()) << steps.size() << " showings of the dialog did not come";
}

// In the dialog's folder, types a name and presses Save or Open.
std::function<void(QFileDialog*)> TypeName(const std::string& folder, const QString& name) {
  return [folder, name](QFileDialog* dlg) {
    // "fileNameEdit" and "buttonBox" are the object names of the children of Qt's non-native
    // dialog. Clicking the AcceptRole button presses Save or Open.
    dlg->setDirectory(QString::fromStdString(folder));
    QTest::keyClicks(dlg->findChild<QLineEdit*>("fileNameEdit"), name);
    for (QAbstractButton* b : dlg->findChild<QDialogButtonBox*>("buttonBox")->buttons())
      if (dlg->findChild<QDialogButtonBox*>("buttonBox")->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
  };
}

}  // namespace

TEST_F(LibraryEditor, ControlsFollowTheLibraryAndTypeStates) {
  const char* lib[] = {"LibNewBt", "LibLoadBt", "LibSaveBt", "LibCloseBt", "LibPathEdit", "SelectPathBt",
                       "LibNameEdit", "LibDescEdit", "LibIdEdit", "LibAutoIdCheck", "TypNewBt"};
  auto state = [&] {
    std::string s;
    // One character per control in lib's order, '1' when enabled.
    for (const char* n : lib) s += On(n) ? '1' : '0';
    return s;
  };
  EXPECT_EQ(state(), "11000000000") << "no library: New and Load";
  Click("LibNewBt");
  // Close, path, name, description, Auto ID and New type are on; LibIdEdit (ninth) is off while
  // Auto ID is checked.
  EXPECT_EQ(state(), "00011111011") << "a new library: ID by Auto ID";
  EXPECT_EQ(Edit("LibIdEdit")->text(), "4242");
  EXPECT_TRUE(W<QCheckBox>("LibAutoIdCheck")->isChecked());
  ASSERT_EQ(W<QComboBox>("TypGroupCombo")->count(), 1);
  EXPECT_EQ(W<QComboBox>("TypGroupCombo")->itemText(0), "Default");
  Type("LibNameEdit", "Lab");
  // Only the third character changes: typing a name arms Save.
  EXPECT_EQ(state(), "00111111011") << "changed: Save";
  W<QCheckBox>("LibAutoIdCheck")->click();
  // Unchecking Auto ID enables the edit and clears it instead of keeping 4242.
  EXPECT_TRUE(On("LibIdEdit"));
  EXPECT_EQ(Edit("LibIdEdit")->text(), "");

  // Type states.
  const char* typ[] = {"TypNameEdit", "TypDescEdit", "TypIdEdit", "TypAutoIdCheck", "TypGroupCombo",
                       "AddIconBt", "DelIconBt", "TypApplyBt", "TypCancelBt", "TypDelBt"};
  auto tstate = [&] {
    std::string s;
    for (const char* n : typ) s += On(n) ? '1' : '0';
    return s;
  };
  EXPECT_EQ(tstate(), "0000000000");
  Click("TypNewBt");
  // Id edit is off while Auto ID is checked; Delete picture is off with no picture; Apply is off
  // until a name is typed; Delete type is off.
  EXPECT_EQ(tstate(), "1101110010") << "new entry";
  EXPECT_TRUE(W<QCheckBox>("TypAutoIdCheck")->isChecked());
  EXPECT_GT(Edit("TypIdEdit")->text().toInt(), 0);
  Type("TypNameEdit", "router");
  EXPECT_TRUE(On("TypApplyBt"));
  Click("TypApplyBt");
  EXPECT_EQ(form->TypeCount(), 1);
  // The applied type is shown with its Id edit enabled and Apply and Cancel off.
  EXPECT_EQ(tstate(), "1111111001") << "the applied type is the selected one";
  W<QTreeWidget>("TypeListView")->clearSelection();  // the user clicks beside the items
  EXPECT_EQ(tstate(), "0000000001") << "Delete type stays: it deletes whatever is selected";
  Click("TypNewBt");
  Click("TypCancelBt");
  EXPECT_EQ(tstate(), "0000000001");

  // No answer is queued, so the scripted question is recorded and gives no answer; Take both
  // counts it and drains it.
  Click("LibCloseBt");  // unsaved: asked, and no box could be shown: the library stays
  EXPECT_EQ(ScriptedTaskDialogs().Take().size(), 1u);
  EXPECT_TRUE(form->LibraryOpen());
  // No discards the changes: the form is back to New and Load only, with no type.
  ScriptedTaskDialogs().Answer(TdResultNo);
  Click("LibCloseBt");
  EXPECT_EQ(state(), "11000000000");
  EXPECT_EQ(form->TypeCount(), 0);
}

TEST_F(LibraryEditor, AutoIdAndGroupsActOnTheirStateHoweverItWasChanged) {
  Click("LibNewBt");
  Click("TypNewBt");
  // Each way toggles every control twice, so each pair ends where it began. The first change of a
  // checked Auto ID clears the edit; the second brings the generated Id back.
  for (TToggleWay way : AllToggleWays) {
    SCOPED_TRACE(ToggleWayName(way));
    ASSERT_TRUE(ChangeToggle(W<QCheckBox>("LibAutoIdCheck"), way));
    EXPECT_TRUE(On("LibIdEdit"));
    EXPECT_EQ(Edit("LibIdEdit")->text(), "");
    ASSERT_TRUE(ChangeToggle(W<QCheckBox>("LibAutoIdCheck"), way));
    EXPECT_FALSE(On("LibIdEdit"));
    EXPECT_EQ(Edit("LibIdEdit")->text(), "4242");
    ASSERT_TRUE(ChangeToggle(W<QCheckBox>("TypAutoIdCheck"), way));
    EXPECT_TRUE(On("TypIdEdit"));
    EXPECT_EQ(Edit("TypIdEdit")->text(), "");
    ASSERT_TRUE(ChangeToggle(W<QCheckBox>("TypAutoIdCheck"), way));
    EXPECT_FALSE(On("TypIdEdit"));
    EXPECT_GT(Edit("TypIdEdit")->text().toInt(), 0);
    ASSERT_TRUE(ChangeToggle(W<QToolButton>("TypGroupEditBt"), way));
    EXPECT_TRUE(W<QWidget>("GroupPanel")->isVisible());
    EXPECT_FALSE(On("TypGroupCombo"));
    ASSERT_TRUE(ChangeToggle(W<QToolButton>("TypGroupEditBt"), way));
    EXPECT_FALSE(W<QWidget>("GroupPanel")->isVisible());
    EXPECT_TRUE(On("TypGroupCombo"));
  }
}

TEST_F(LibraryEditor, PicturesAreFittedIntoTheSquare) {
  Click("LibNewBt");
  struct Case { int w, h; QRect picture; };
  // The longer side becomes 200, the shorter is scaled in proportion and centred. 400 x 100 gives
  // 200 x 50 with top (200 - 50) / 2 = 75. 1 x 400 gives half a pixel, kept at 1, left 99. 50 x 25
  // is enlarged to 200 x 100, top 50.
  const Case cases[] = {
      {400, 100, QRect(0, 75, 200, 50)},
      {100, 400, QRect(75, 0, 50, 200)},
      {1, 400, QRect(99, 0, 1, 200)},    // never a side of 0 pixels
      {400, 1, QRect(0, 99, 200, 1)},
      {200, 200, QRect(0, 0, 200, 200)},  // taken as it is
      {50, 25, QRect(0, 50, 200, 100)},
  };
  for (const Case& c : cases) {
    // A single opaque colour, so any pixel that is not white must be exactly the picture's colour,
    // and the bounding box of those pixels is where the picture was placed.
    QImage img(c.w, c.h, QImage::Format_RGB888);
    img.fill(QColor(200, 0, 0));
    // A fresh entry for each picture.
    Click("TypNewBt");
    form->DrawTypeImage(img);
    const QImage& f = form->FinalImg();
    ASSERT_EQ(f.size(), QSize(200, 200));
    int left = 200, top = 200, right = -1, bottom = -1;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const QColor p = f.pixelColor(x, y);
        if (p == QColor(255, 255, 255)) continue;
        EXPECT_EQ(p, QColor(200, 0, 0)) << c.w << "x" << c.h;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    EXPECT_EQ(QRect(QPoint(left, top), QPoint(right, bottom)), c.picture) << c.w << "x" << c.h;
  }
  // A picture file that does not load changes nothing but is reported.
  const QImage before = form->FinalImg();
  WriteBytes(dir.Path("broken.png"), "not a picture");
  EXPECT_FALSE(form->LoadPictureFile(dir.Path("broken.png")));
  EXPECT_EQ(form->FinalImg(), before);
  EXPECT_FALSE(Boxes().empty());
  // The preview: the picture on the cube base, stretched to 255 pixels.
  EXPECT_EQ(form->Preview().size(), QSize(255, 255));
}

TEST_F(LibraryEditor, WrittenLibraryReadsBackAndUntouchedPicturesKeepTheirBytes) {
  NewLibrary("lab.kvl");
  // The library is named after the chosen file without its extension.
  EXPECT_EQ(Edit("LibNameEdit")->text(), "lab");
  Type("LibDescEdit", "rack room");
  AddType("", SolidPicture(400, 100, QColor(0, 120, 255)), "wide.png");
  AddType("tall one", SolidPicture(100, 400, QColor(0, 200, 0)), "tall.png");
  // A null image skips loading a picture, so the type is named by the typed name only.
  AddType("plain", QImage(), "");
  ASSERT_EQ(form->TypeCount(), 3);
  EXPECT_EQ(form->TypeItem(0)->text(0), "wide") << "the name comes from the picture's file";
  std::set<QString> ids;
  // Column 2 holds the identifier, column 3 the group and column 0 the name.
  for (int i = 0; i < 3; ++i) ids.insert(form->TypeItem(i)->text(2));
  EXPECT_EQ(ids.size(), 3u) << "Auto ID gives every type its own identifier";
  ASSERT_TRUE(On("LibSaveBt"));
  Click("LibSaveBt");
  // A good save shows no box and disarms Save.
  EXPECT_EQ(Boxes(), "");
  EXPECT_FALSE(On("LibSaveBt"));

  TLibXml first;
  ASSERT_EQ(ReadLibraryFile(dir.Path("lab.kvl"), first), TLibReadStatus::Ok);
  EXPECT_EQ(first.Name, "lab");
  EXPECT_EQ(first.Description, "rack room");
  EXPECT_EQ(first.IdText, "4242");
  EXPECT_EQ(first.Groups, std::vector<std::string>{"Default"});
  ASSERT_EQ(first.Types.size(), 3u);
  EXPECT_EQ(first.Types[1].Name, "tall one");
  // Created is an ISO 8601 time with its zone, as the project files write them.
  TDateTimeZ created;
  // Parsing and formatting again must give the very same text.
  IsoToDateTimeZ(first.Created, created);
  EXPECT_TRUE(created.Exists) << first.Created;
  EXPECT_EQ(DateTimeZToIso(created), first.Created);
  std::vector<uint8_t> png;
  ASSERT_TRUE(DecodeLibraryPicture(first.Types[0].Image, png));
  const QImage wide = DecodePng(png);
  // Pictures are stored as the fitted 200 x 200 square: the 400 x 100 one covers rows 75..124, so
  // (100,100) is blue and (100,10) is white.
  EXPECT_EQ(wide.size(), QSize(200, 200));
  EXPECT_EQ(wide.pixelColor(100, 100), QColor(0, 120, 255));
  EXPECT_EQ(wide.pixelColor(100, 10), QColor(255, 255, 255));

  // Loaded again, only a description changed: every picture keeps its bytes, Created stays.
  form = NewForm();
  ASSERT_EQ(form->LoadLibrary(dir.Path("lab.kvl")), EdLibLoaded);
  EXPECT_FALSE(On("LibSaveBt"));
  W<QTreeWidget>("TypeListView")->setCurrentItem(form->TypeItem(1));
  EXPECT_EQ(Edit("TypNameEdit")->text(), "tall one");
  Type("TypDescEdit", "new text");
  Click("TypApplyBt");
  Click("LibSaveBt");
  TLibXml second;
  ASSERT_EQ(ReadLibraryFile(dir.Path("lab.kvl"), second), TLibReadStatus::Ok);
  EXPECT_EQ(second.Created, first.Created);
  ASSERT_EQ(second.Types.size(), 3u);
  EXPECT_EQ(second.Types[1].Description, "new text");
  // Types 0 and 2 were untouched and type 1 changed only its description, yet every Image text and
  // IdText must match the first write, so no picture is encoded again.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(second.Types[i].Image, first.Types[i].Image) << i;
    EXPECT_EQ(second.Types[i].IdText, first.Types[i].IdText) << i;
  }
  // The list shows each thumbnail whole, at 64 pixels.
  EXPECT_EQ(W<QTreeWidget>("TypeListView")->iconSize(), QSize(64, 64));
  // A single available size means the icon holds just one pixmap, at 64 x 64.
  EXPECT_EQ(form->TypeItem(0)->icon(0).availableSizes(), QList<QSize>{QSize(64, 64)});
}

TEST_F(LibraryEditor, IdentifiersFromAFileAreShownWholeAndRefusedWhenOutOfRange) {
  struct Case { const char* libId; const char* typeId; const char* says; };
  // Texts are kept as written, leading zeros included. "0100000" is 100000, over 65534, and is
  // refused. "012345" is 12345 and "0065534" is 65534, the highest allowed; both pass and are
  // written back unchanged.
  const Case cases[] = {
      {"0100000", "7", "the library ID must be a number from 1 to 65534"},
      {"12", "100000", "the ID of type \"t\" must be a number from 1 to 65534"},
      {"012345", "0065534", nullptr},  // long texts of good numbers: saved as written
  };
  for (const Case& c : cases) {
    const std::string file = dir.Path("ids.kvl");
    WriteLibrary(file, std::string("Id=\"") + c.libId + "\"", "<Types>" + TypeXml(c.typeId, "t", "Default", "") + "</Types>");
    // The bytes before saving, to show that a refused save writes nothing.
    const std::vector<uint8_t> before = ReadBytes(file);
    form = NewForm();
    ASSERT_EQ(form->LoadLibrary(file), EdLibLoaded);
    EXPECT_EQ(Edit("LibIdEdit")->text(), c.libId);
    W<QTreeWidget>("TypeListView")->setCurrentItem(form->TypeItem(0));
    Type("TypDescEdit", "d");  // a change of the type, its identifier untouched
    Click("TypApplyBt");
    // Compared as numbers, so the zeros do not matter, but 100000 must stay 100000 and not be cut
    // to 16 bits.
    EXPECT_EQ(form->TypeItem(0)->text(2).toInt(), QString(c.typeId).toInt()) << "the identifier is kept whole";
    Click("LibSaveBt");
    const std::string boxes = Boxes();
    TLibXml back;
    ASSERT_EQ(ReadLibraryFile(file, back), TLibReadStatus::Ok);
    if (c.says) {
      // Exactly one box, its text prefixed with "Error, ".
      EXPECT_EQ(boxes, std::string("Error, ") + c.says + "\n");
      EXPECT_EQ(ReadBytes(file), before) << "nothing is written";
    } else {
      EXPECT_EQ(boxes, "");
      EXPECT_EQ(back.IdText, c.libId);
      ASSERT_EQ(back.Types.size(), 1u);
      EXPECT_EQ(back.Types[0].Description, "d");
    }
  }
  // Typing takes five digits at most.
  W<QTreeWidget>("TypeListView")->setCurrentItem(form->TypeItem(0));
  // The edit accepts five digits, so longer texts such as "0065534" come only from files.
  Type("TypIdEdit", "1234567");
  EXPECT_EQ(Edit("TypIdEdit")->text(), "12345");
}

TEST_F(LibraryEditor, QtsOwnFileDialogsShowThePicturesAndAskBeforeReplacingALibrary) {
  // From here the file dialogs are the ones DriveFileDialog steers, not the fixture's lambdas.
  RestoreQtLibraryDialogs();
  // The filters as Qt reads them: patterns separated by blanks inside the parentheses.
  EXPECT_EQ(QtFilter("All (*.gif;*.png)|*.gif;*.png|Bitmaps (*.bmp)|*.bmp"), "All (*.gif *.png);;Bitmaps (*.bmp)");
  EXPECT_EQ(QtFilter(LibraryFileFilter), "Library files (*.kvl);;All files (*.*)");

  // "Load image": the first filter, "All", lists the pictures of every kind and nothing else.
  ASSERT_TRUE(SolidPicture(30, 30, QColor(0, 0, 255)).save(QString::fromStdString(dir.Path("blue.gif")), "PNG"));
  ASSERT_TRUE(SolidPicture(30, 30, QColor(0, 0, 255)).save(QString::fromStdString(dir.Path("tile.bmp"))));
  WriteBytes(dir.Path("notes.txt"), "not a picture");
  Click("LibNewBt");
  Click("TypNewBt");
  QStringList shown;
  DriveFileDialog([this] { Click("AddIconBt"); },
                  {[this, &shown](QFileDialog* dlg) {
                    dlg->setDirectory(QString::fromStdString(dir.Dir()));
                    EXPECT_TRUE(dlg->selectedNameFilter().startsWith("All ("));
                    QListView* view = dlg->findChild<QListView*>("listView");
                    (void)QTest::qWaitFor([&] {
                      shown.clear();
                      for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                        shown << view->model()->index(r, 0, view->rootIndex()).data().toString();
                      return shown.size() >= 2;
                    }, 3000);
                    // The same showing then picks tile.bmp, which loads and names the type "tile".
                    TypeName(dir.Dir(), "tile.bmp")(dlg);
                  }});
  shown.sort();
  EXPECT_EQ(shown, (QStringList{"blue.gif", "tile.bmp"}));
  EXPECT_EQ(Edit("TypNameEdit")->text(), "tile") << "the chosen picture was loaded";

  // "...": a name typed without its extension gets it before the dialog looks for the file, so a
  // library of that name is not replaced without the question.
  WriteBytes(dir.Path("mylib.kvl"), "five types");
  struct Case { QString typed; int answer; std::string path; int questions; };
  // "mylib" gets its extension before the existence check, so the question comes. No shows the
  // dialog again, where the second step cancels it, and the path stays empty. Yes takes the path.
  // "fresh" does not exist, so no question is asked and the queued Yes goes unused.
  const Case cases[] = {
      {"mylib", TdResultNo, "", 1},  // No: the dialog again, then cancelled
      {"mylib", TdResultYes, dir.Path("mylib.kvl"), 1},
      {"fresh", TdResultYes, dir.Path("fresh.kvl"), 0},
  };
  for (const Case& c : cases) {
    Edit("LibPathEdit")->clear();
    // Drains the answer a previous case left unused.
    ScriptedTaskDialogs().Take();
    ScriptedTaskDialogs().Answer(c.answer);
    std::deque<std::function<void(QFileDialog*)>> steps{TypeName(dir.Dir(), c.typed)};
    // The second step handles the dialog shown again after No.
    if (c.answer == TdResultNo) steps.push_back([](QFileDialog* dlg) { dlg->reject(); });
    DriveFileDialog([this] { Click("SelectPathBt"); }, steps);
    const auto asked = ScriptedTaskDialogs().Take();
    ASSERT_EQ(int(asked.size()), c.questions) << c.typed.toStdString();
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].Instruction, "mylib.kvl already exists.");
      EXPECT_EQ(asked[0].Content, "Do you want to replace it?");
      EXPECT_EQ(asked[0].Buttons, TdButtonYes | TdButtonNo);
    }
    EXPECT_EQ(Edit("LibPathEdit")->text().toStdString(), c.path) << c.typed.toStdString();
  }
  EXPECT_EQ(ReadBytes(dir.Path("mylib.kvl")).size(), 10u);
}

TEST_F(LibraryEditor, UnsavedChangesAreSavedDiscardedOrKeptOnClose) {
  struct Case { int answer; bool closed; bool written; };
  // Cancel, and no box at all, keep the form open. No closes without writing. Yes writes x.kvl and
  // closes.
  const Case cases[] = {{TdResultCancel, false, false},
                        {TdResultNone, false, false},  // no box could be shown
                        {TdResultNo, true, false},
                        {TdResultYes, true, true}};
  for (const Case& c : cases) {
    form = NewForm();
    // The previous case may have written x.kvl, so it is removed for "written" to reflect this
    // case.
    std::filesystem::remove(dir.Path("x.kvl"));
    NewLibrary("x.kvl");
    AddType("t", QImage(), "");
    // Nothing queued for TdResultNone, so the question is recorded but gets no answer.
    if (c.answer != TdResultNone) ScriptedTaskDialogs().Answer(c.answer);
    form->close();
    const auto shown = ScriptedTaskDialogs().Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, "Device type library editor");
    EXPECT_EQ(shown[0].Instruction, "The library \"x\" was changed.");
    EXPECT_EQ(shown[0].Content, "Would you like to save your changes?");
    EXPECT_EQ(shown[0].Icon, 99);
    EXPECT_EQ(shown[0].Buttons, TdButtonYes | TdButtonNo | TdButtonCancel);
    EXPECT_EQ(form->isVisible(), !c.closed) << c.answer;
    EXPECT_EQ(std::filesystem::exists(dir.Path("x.kvl")), c.written) << c.answer;
  }
  // Nothing changed: no question.
  form = NewForm();
  // A library that is new but unchanged closes without a question.
  Click("LibNewBt");
  form->close();
  EXPECT_TRUE(ScriptedTaskDialogs().Take().empty());
  EXPECT_FALSE(form->isVisible());
}

TEST_F(LibraryEditor, AFailedSaveKeepsTheOldFileAndCanBeTriedAgain) {
  WriteBytes(dir.Path("keep.kvl"), "the old file");
  NewLibrary("keep.kvl");
  AddType("a", QImage(), "");
  AddType("b", QImage(), "");
  // Two types with one identifier: nothing is written, Save stays armed.
  W<QTreeWidget>("TypeListView")->setCurrentItem(form->TypeItem(1));
  // Item 0's identifier is copied into item 1, giving two types one identifier.
  Type("TypIdEdit", form->TypeItem(0)->text(2));
  Click("TypApplyBt");
  Click("LibSaveBt");
  EXPECT_NE(Boxes().find("is used by another type"), std::string::npos);
  EXPECT_TRUE(On("LibSaveBt"));
  EXPECT_EQ(ReadBytes(dir.Path("keep.kvl")), std::vector<uint8_t>({'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'}));

  // Bad identifiers of the library and of types, each refused.
  struct Case { const char* libId; const char* typeId; const char* says; };
  // Library Ids "", 0 and 65535 are refused, the last being one above 65534; type Ids 0, "" and
  // 70000 are refused too. Each message must contain the case's text.
  const Case cases[] = {{"", "7", "library ID"},        {"0", "7", "library ID"},   {"65535", "7", "library ID"},
                        {"12", "0", "must be a number"}, {"12", "", "must be a number"}, {"12", "70000", "must be a number"}};
  // With Auto ID off the typed library Id is the one saved.
  W<QCheckBox>("LibAutoIdCheck")->click();  // off: the ID may be typed
  for (const Case& c : cases) {
    Type("LibIdEdit", c.libId);
    W<QTreeWidget>("TypeListView")->setCurrentItem(form->TypeItem(1));
    Type("TypIdEdit", c.typeId);
    Click("TypApplyBt");
    Click("LibSaveBt");
    EXPECT_NE(Boxes().find(c.says), std::string::npos) << c.libId << " " << c.typeId;
    // 12 bytes is the length of "the old file", so nothing was written.
    EXPECT_EQ(ReadBytes(dir.Path("keep.kvl")).size(), 12u);
  }

  // A folder that cannot be written: the platform's reason, Save stays armed; a good path then works.
  Type("LibIdEdit", "12");
  Type("TypIdEdit", "99");
  Click("TypApplyBt");
  // The folder does not exist, so the save fails with a box and the library stays modified.
  Edit("LibPathEdit")->setText(QString::fromStdString(dir.Path("no/such/folder/x.kvl")));
  Click("LibSaveBt");
  EXPECT_NE(Boxes().find("Error, cannot save library"), std::string::npos);
  EXPECT_TRUE(On("LibSaveBt"));
  EXPECT_TRUE(form->Modified());
  // The same library saved to a good path succeeds, clears Modified and reads back.
  Edit("LibPathEdit")->setText(QString::fromStdString(dir.Path("keep.kvl")));
  Click("LibSaveBt");
  EXPECT_EQ(Boxes(), "");
  EXPECT_FALSE(form->Modified());
  TLibXml back;
  EXPECT_EQ(ReadLibraryFile(dir.Path("keep.kvl"), back), TLibReadStatus::Ok);
}

TEST_F(LibraryEditor, GroupsAddAndDeleteMovingTypesToDefault) {
  Click("LibNewBt");
  W<QToolButton>("TypGroupEditBt")->click();
  EXPECT_TRUE(W<QWidget>("GroupPanel")->isVisible());
  // Blanks are trimmed, so "Racks" is added; an answer of blanks only adds nothing.
  inputAnswer = "  Racks  ";
  Click("GroupAddBt");
  inputAnswer = "   ";
  Click("GroupAddBt");  // blank: nothing added
  QListWidget* groups = W<QListWidget>("GroupList");
  ASSERT_EQ(groups->count(), 2);
  EXPECT_EQ(groups->item(1)->text(), "Racks");
  // The group selector takes the list only when the panel closes.
  W<QToolButton>("TypGroupEditBt")->click();  // closed: the selector takes the list
  EXPECT_FALSE(W<QWidget>("GroupPanel")->isVisible());
  QComboBox* combo = W<QComboBox>("TypGroupCombo");
  ASSERT_EQ(combo->count(), 2);

  Click("TypNewBt");
  Type("TypNameEdit", "rack");
  combo->setCurrentIndex(1);
  Click("TypApplyBt");
  ASSERT_EQ(form->TypeCount(), 1);
  EXPECT_EQ(form->TypeItem(0)->text(3), "Racks");
  // The tree puts each type under a parent item named after its group.
  EXPECT_EQ(form->TypeItem(0)->parent()->text(0), "Racks");

  // Deleting every group: the first stays, the type moves to "Default".
  W<QToolButton>("TypGroupEditBt")->click();
  // Default is selected too but survives. Racks goes, and its type moves to Default, under a
  // Default parent; this counts as a change.
  groups->selectAll();
  Click("GroupDelBt");
  ASSERT_EQ(groups->count(), 1);
  EXPECT_EQ(groups->item(0)->text(), "Default");
  EXPECT_EQ(form->TypeItem(0)->text(3), "Default");
  EXPECT_EQ(form->TypeItem(0)->parent()->text(0), "Default");
  EXPECT_TRUE(form->Modified());
}

TEST_F(LibraryEditor, ReaderResultsAndWhatItTakesFromAFile) {
  struct Case { const char* name; std::string bytes; int result; };
  const Case cases[] = {
      {"plain XML", "<?xml version=\"1.0\"?><Kvolib Id=\"1\"><Types/></Kvolib>", EdLibNoInflate},
      {"zlib of non-XML", Deflated("no XML here"), EdLibBadXml},
      {"foreign root", Deflated("<Other><Types/></Other>"), EdLibForeignRoot},
      {"root without child elements", Deflated("<Kvolib Id=\"1\" Name=\"n\">text</Kvolib>"), EdLibEmpty},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.Path("f.kvl"), c.bytes);
    EXPECT_EQ(form->LoadLibrary(dir.Path("f.kvl")), c.result) << c.name;
    // After every failure no library is open and Load is enabled again.
    EXPECT_FALSE(form->LibraryOpen()) << c.name;
    EXPECT_TRUE(On("LibLoadBt")) << c.name;
  }
  // A missing file is EdLibCannotOpen here, while the dev-type reader reports LibMissing.
  EXPECT_EQ(form->LoadLibrary(dir.Path("none.kvl")), EdLibCannotOpen);
  EXPECT_EQ(EditorLoadMessage(EdLibNoInflate, ""), "Error, cannot decompress data");
  EXPECT_EQ(EditorLoadMessage(EdLibForeignRoot, ""), "Error, unknown XML file");

  // A picture with transparency, as no 24-bit re-encoding would give it back.
  const std::string picture = Base64Text(SolidPng(30, 20, QColor(0, 90, 0)));
  // Of the types, "big" (65537) and type 4 stay. The zero Id and the childless type 3 are dropped.
  // Type 4 has no name or group, so it becomes "no name" in "Default". The second Group has no
  // Name and shows as an empty entry.
  WriteLibrary(dir.Path("f.kvl"), "Id=\"5\" Name=\"N\" Created=\"2014-03-07T09:05:03+0100\"",
               "<Groups><Group Name=\"Default\"/><Group/></Groups><Types>" + TypeXml("65537", "big", "G", "") +
                   TypeXml("0", "zero", "G", "") + "<Type Id=\"3\"/>" +                    "<Type Id=\"4\"><Description>d</Description><Image>" + picture + "</Image></Type></Types>");
  ASSERT_EQ(form->LoadLibrary(dir.Path("f.kvl")), EdLibLoaded);
  ASSERT_EQ(form->TypeCount(), 2);
  EXPECT_EQ(form->TypeItem(0)->text(2), "65537") << "shown as written, not cut to 16 bits";
  EXPECT_EQ(form->TypeItem(1)->text(0), "no name");
  EXPECT_EQ(form->TypeItem(1)->text(3), "Default");
  ASSERT_EQ(W<QListWidget>("GroupList")->count(), 2);
  EXPECT_EQ(W<QListWidget>("GroupList")->item(1)->text(), "");
  // Saving asks for a valid identifier first; the creation time is kept as it was written.
  Click("LibSaveBt");  // not armed: nothing happens
  Type("LibDescEdit", "d");
  Click("LibSaveBt");
  // The save is refused until "big" gets an identifier in range.
  EXPECT_NE(Boxes().find("\"big\" must be a number"), std::string::npos);
  W<QTreeWidget>("TypeListView")->setCurrentItem(form->TypeItem(0));
  W<QCheckBox>("TypAutoIdCheck")->click();
  W<QCheckBox>("TypAutoIdCheck")->click();
  Type("TypIdEdit", "1");
  Click("TypApplyBt");
  W<QTreeWidget>("TypeListView")->setCurrentItem(form->TypeItem(1));
  Type("TypDescEdit", "changed");
  Click("TypApplyBt");
  Click("LibSaveBt");
  EXPECT_EQ(Boxes(), "");
  TLibXml back;
  ASSERT_EQ(ReadLibraryFile(dir.Path("f.kvl"), back), TLibReadStatus::Ok);
  // The creation time is kept verbatim, not reformatted.
  EXPECT_EQ(back.Created, "2014-03-07T09:05:03+0100");
  ASSERT_EQ(back.Types.size(), 2u);
  EXPECT_EQ(back.Types[0].IdText, "1");
  EXPECT_TRUE(back.Types[0].Image.empty()) << "a type without picture stays without";
  EXPECT_EQ(back.Types[1].Description, "changed");
  std::vector<uint8_t> written, original;
  // The decoded bytes of the written picture must equal those of the original base64 text.
  ASSERT_TRUE(DecodeLibraryPicture(back.Types[1].Image, written));
  ASSERT_TRUE(DecodeLibraryPicture(picture, original));
  EXPECT_EQ(written, original) << "the picture's bytes come back unchanged";
}
