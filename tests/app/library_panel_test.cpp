// The library panel over a real scene and real files: the start chain, the panel's commands, the
// device-type picker's list and the settings file's [Libraries] section.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include "app/library/library_dialogs.h"
#include "app/library/library_editor.h"
#include "app/library/library_panel.h"
#include "app/settings/settings.h"
#include "engine/view/keyboard.h"
#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "tests/app/library_support.h"
#include "tests/app/panels_fixture.h"

namespace {

class LibraryPanel : public PanelsFixture {
 protected:
  TTempFolder dir;
  TLibraryPanel* lib = nullptr;
  std::unique_ptr<cKeyboard> keyboard;
  std::string openAnswer;
  int textures = 0;

  void SetUp() override {
    PanelsFixture::SetUp();
    keyboard = std::make_unique<cKeyboard>();
    Keyboard = keyboard.get();
    lib = new TLibraryPanel(host.get(), nullptr, panels->DevTypePanel());
    lib->Expand();
    SettingsFile = dir.Path("settings.ini");
    work->Shell.LoadDevTexture = [this](uint32_t uid) {
      ++textures;
      return lib->LoadDevTexture(uid);
    };
    LibraryDialogs().OpenFile = [this](QWidget*, const std::string&, const std::string&, const std::string&) {
      return openAnswer;
    };
    RecordedMessageBoxes().Take();
  }
  void TearDown() override {
    RestoreQtLibraryDialogs();
    lib->CloseEditor();
    Keyboard = nullptr;
    SettingsFile.clear();
    PanelsFixture::TearDown();
  }

  // A library of `types` types "<name>1", "<name>2", ... in the groups given in turn.
  std::string MakeLib(const std::string& file, int id, const std::string& name, int types,
                      std::vector<std::string> groups = {"Default"}) {
    std::string body = "<Types>";
    for (int i = 1; i <= types; ++i)
      body += TypeXml(std::to_string(i), (name + std::to_string(i)).c_str(),
                      groups[size_t(i - 1) % groups.size()].c_str(),
                      Base64Text(SolidPng(8, 8, QColor(30 * i, 90, 200))));
    WriteLibrary(dir.Path(file), "Id=\"" + std::to_string(id) + "\" Name=\"" + name + "\"", body + "</Types>");
    return dir.Path(file);
  }

  void RunChain(const std::vector<std::string>& paths, bool& ended) {
    ended = false;
    lib->BeginStartChain(paths, [&ended] { ended = true; });
    EXPECT_TRUE(lib->Loading());
    EXPECT_TRUE(Keyboard->PauseKey());
    EXPECT_FALSE(lib->LibLoadBt()->isEnabled());
    // One second for the message, one more for the first library; then one message per library.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      DeliverPostedMessages();
      return !lib->Loading();
    }, 10000));
  }

  std::vector<std::string> PickerNames() const {
    std::vector<std::string> names;
    QTreeWidget* list = panels->DevTypePanel()->ObjListView();
    for (int g = 0; g < list->topLevelItemCount(); ++g) {
      names.push_back("[" + list->topLevelItem(g)->text(0).toStdString() + "]");
      for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i)
        names.push_back(list->topLevelItem(g)->child(i)->text(0).toStdString());
    }
    return names;
  }
  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < lib->LibListView()->topLevelItemCount(); ++i)
      names.push_back(lib->LibListView()->topLevelItem(i)->text(0).toStdString());
    return names;
  }
  std::vector<std::string> IniLibraries() const { return ReadStartSettings(SettingsFile).Libraries; }
  void SelectRow(int row) const {
    lib->LibListView()->clearSelection();
    if (row >= 0) lib->LibListView()->topLevelItem(row)->setSelected(true);
  }
};

}  // namespace

TEST_F(LibraryPanel, StartChainLoadsEachLibraryAndKeepsTheOnesThatFailed) {
  const std::string a = MakeLib("a.kvl", 10, "A", 2, {"Racks", "Default"});
  const std::string c = MakeLib("c.kvl", 30, "C", 1);
  const std::string missing = dir.Path("missing.kvl");
  const std::string last = dir.Path("last.kvl");
  WriteBytes(SettingsFile, "[General]\r\nVersion=020000\r\n[Libraries]\r\n1=" + a + "\r\n2=" + missing + "\r\n3=" + c +
                               "\r\n4=" + last + "\r\n");
  const std::vector<uint8_t> settings = ReadBytes(SettingsFile);
  bool ended = false;
  RunChain({a, missing, c, last}, ended);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(Keyboard->PauseKey());
  EXPECT_TRUE(lib->LibLoadBt()->isEnabled());
  // Failed entries stay in their places, whether in the middle or last, marked as not loaded.
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "missing.kvl", "C", "last.kvl"}));
  EXPECT_EQ(lib->LibListView()->topLevelItem(1)->text(1), "not loaded: library doesn't exists");
  EXPECT_EQ(lib->DevTypes().Rows().size(), 2u);

  const auto boxes = RecordedMessageBoxes().Take();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, "Error library \"missing.kvl\", library doesn't exists");
  EXPECT_EQ(boxes[0].Caption, "Vexolumen");
  EXPECT_EQ(boxes[1].Text, "Error library \"last.kvl\", library doesn't exists");
  std::vector<std::string> texts;
  for (const auto& m : TakeRecordedOverlayMessages()) texts.push_back(m.Text);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.front(), "Loading libraries, please wait...");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Libraries successfully loaded"), texts.end());

  // The settings file keeps every library of the list, so a library that is missing at one start
  // (a drive not mounted) loads at the next.
  EXPECT_EQ(ReadBytes(SettingsFile), settings);

  // The picker lists every type, "Default" first, then the groups in the order of first use.
  EXPECT_EQ(PickerNames(), (std::vector<std::string>{"[Default]", "A2", "C1", "[Racks]", "A1"}));
  QComboBox* combo = panels->DevTypePanel()->LibCombo();
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), ">> All libraries <<");
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->itemData(2).toUInt(), 30u);

  // The file is back: Reload loads it, at the end of the list; an entry that still fails stays where
  // it is, and Remove takes it out of the list and the settings file.
  MakeLib("missing.kvl", 20, "B", 1);
  SelectRow(1);
  lib->LibRefreshBt()->click();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "C", "last.kvl", "B"}));
  EXPECT_EQ(IniLibraries(), (std::vector<std::string>{a, c, last, missing}));
  EXPECT_EQ(panels->DevTypePanel()->TypeCount(), 4);
  SelectRow(2);
  lib->LibRefreshBt()->click();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "C", "last.kvl", "B"}));
  EXPECT_EQ(RecordedMessageBoxes().Take().size(), 1u);
  SelectRow(2);
  lib->LibRemoveBt()->click();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(IniLibraries(), (std::vector<std::string>{a, c, missing}));
  EXPECT_EQ(lib->DevTypes().Rows().size(), 3u);

  // A chain where everything loads leaves the settings file alone.
  const std::vector<uint8_t> before = ReadBytes(SettingsFile);
  lib->DevTypes().ClearDevTypeList(0);
  while (!lib->DevTypes().Rows().empty()) lib->DevTypes().RemoveRow(0);
  lib->LibListView()->clear();
  RunChain({MakeLib("d.kvl", 40, "D", 1)}, ended);
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty());
  EXPECT_EQ(ReadBytes(SettingsFile), before);
}

TEST_F(LibraryPanel, LoadReloadAndRemoveKeepListPickerAndSettingsInStep) {
  const std::string a = MakeLib("a.kvl", 10, "A", 2);
  const std::string b = MakeLib("b.kvl", 20, "B", 1);
  openAnswer = a;
  lib->LibLoadBt()->click();
  openAnswer = b;
  lib->LibLoadBt()->click();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(IniLibraries(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(panels->DevTypePanel()->TypeCount(), 3);

  // The same file again, or another with the same identifier: refused, nothing added.
  const std::string twin = MakeLib("twin.kvl", 20, "Twin", 1);
  for (const std::string& f : {b, twin}) {
    openAnswer = f;
    lib->LibLoadBt()->click();
    const auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Error, library already loaded");
  }
  EXPECT_EQ(RowNames().size(), 2u);

  // Remove and Reload need a selected row.
  EXPECT_FALSE(lib->LibRemoveBt()->isEnabled());
  EXPECT_FALSE(lib->LibRefreshBt()->isEnabled());
  SelectRow(0);
  EXPECT_TRUE(lib->LibRemoveBt()->isEnabled());
  EXPECT_TRUE(lib->LibRefreshBt()->isEnabled());

  // Reloading moves the library to the end of the list and of the settings file.
  lib->LibRefreshBt()->click();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(IniLibraries(), (std::vector<std::string>{b, a}));
  EXPECT_EQ(panels->DevTypePanel()->TypeCount(), 3);

  // A cancelled Load still writes the list.
  WriteBytes(SettingsFile, "[General]\r\nVersion=020000\r\n");
  openAnswer.clear();
  lib->LibLoadBt()->click();
  EXPECT_EQ(IniLibraries(), (std::vector<std::string>{b, a}));

  // With the picker showing one library, removing a library empties it of that library's items and
  // the selector shows every library again.
  QComboBox* combo = panels->DevTypePanel()->LibCombo();
  emit combo->activated(2);  // the user picks "A"
  EXPECT_EQ(PickerNames(), (std::vector<std::string>{"[Default]", "A1", "A2"}));
  SelectRow(1);
  lib->LibRemoveBt()->click();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(PickerNames(), (std::vector<std::string>{"[Default]", "B1"}));
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(IniLibraries(), (std::vector<std::string>{b}));

  // A reload that fails: the library is gone from the list and from the settings file.
  std::filesystem::remove(b);
  SelectRow(0);
  lib->LibRefreshBt()->click();
  EXPECT_TRUE(RowNames().empty());
  EXPECT_TRUE(IniLibraries().empty());
  EXPECT_EQ(panels->DevTypePanel()->TypeCount(), 0);
  const auto boxes = RecordedMessageBoxes().Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Error, library doesn't exists");
}

TEST_F(LibraryPanel, AChosenTypeGivesNewDevicesItsUidAndDevicesFollowTheirLibrary) {
  const std::string a = MakeLib("a.kvl", 3, "A", 7);
  // A device of type (3, 7) placed before its library is there shows the question mark.
  PObj early = work->CreateDevice(false, TVertex{0, 0, 0}, 0, 50, "early", "", 3 * 65536 + 7, 0, 0, 0);
  ASSERT_NE(early, nullptr);
  textures = 0;
  openAnswer = a;
  lib->LibLoadBt()->click();
  EXPECT_EQ(textures, 1) << "the device's texture is made again once its type is loaded";

  // Choosing "A7" in the picker, as the user does, makes it the type of new devices.
  Open("DevicePanel");
  Tool("ShowDevPanelBt")->click();
  QTreeWidget* list = panels->DevTypePanel()->ObjListView();
  QTreeWidgetItem* item = list->findItems("A7", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(item, nullptr);
  list->setCurrentItem(item);
  EXPECT_EQ(panels->ChosenDevType(), 3u * 65536 + 7);
  EXPECT_FALSE(panels->DevTypePanel()->isVisible());
  SetPos("Dev", "100", "100", "0");
  Click("ApplyDeviceBt");
  const auto devices = Objects(KndDevice);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[1]->UID, 196615u);

  // Removing the library: the devices go back to the question mark, the picker is empty.
  textures = 0;
  SelectRow(0);
  lib->LibRemoveBt()->click();
  EXPECT_EQ(textures, 1) << "one texture for the two devices of the type";
  EXPECT_EQ(panels->DevTypePanel()->TypeCount(), 0);
}

TEST_F(LibraryPanel, EditorOpensOnceFromTheButtonOrALibraryAndGivesTheButtonBack) {
  const std::string a = MakeLib("a.kvl", 10, "A", 2);
  openAnswer = a;
  lib->LibLoadBt()->click();
  SelectRow(0);
  lib->LibListViewDblClick();
  TLibraryForm* editor = lib->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(lib->LibEditorBt()->isEnabled());
  // A window of its own that belongs to the main window, of the kind window managers keep above it
  // (a plain window they let fall behind, with the Editor button disabled).
  EXPECT_TRUE(editor->isWindow());
  EXPECT_EQ(editor->windowType(), Qt::Dialog);
  ASSERT_NE(editor->windowHandle(), nullptr);
  EXPECT_EQ(editor->windowHandle()->transientParent(), host->window()->windowHandle());
  EXPECT_EQ(editor->findChild<QLineEdit*>("LibNameEdit")->text(), "A");
  EXPECT_EQ(editor->TypeCount(), 2);
  EXPECT_TRUE(Keyboard->PauseKey());
  lib->LibListViewDblClick();  // no second editor
  EXPECT_EQ(lib->Editor(), editor);

  editor->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(lib->Editor(), nullptr);
  EXPECT_TRUE(lib->LibEditorBt()->isEnabled());
  EXPECT_FALSE(Keyboard->PauseKey());

  // A library that no longer loads: the editor's own message.
  WriteBytes(a, "<Kvolib/>");
  SelectRow(0);
  lib->LibListViewDblClick();
  const auto boxes = RecordedMessageBoxes().Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Error, cannot decompress data");
  ASSERT_NE(lib->Editor(), nullptr);
  EXPECT_FALSE(lib->Editor()->LibraryOpen());
}
