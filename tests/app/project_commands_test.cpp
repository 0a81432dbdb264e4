// The project commands over a real scene on a headless GL context, with Qt's offscreen widgets:
// the file dialogs answer what a test queues, the task dialogs are scripted and message boxes are
// recorded, so no test ever waits on a window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <filesystem>
#include <memory>

#include "app/main/panels/category_panel.h"
#include "app/main/panels/project_panel.h"
#include "app/main/project_commands.h"
#include "app/project/project_reader.h"
#include "app/project/project_writer.h"
#include "base/fixed_texts.h"
#include "base/media_path.h"
#include "base/support.h"
#include "engine/gl/gl.h"
#include "engine/gl/lights.h"
#include "engine/model/project_info.h"
#include "engine/model/work.h"
#include "engine/route/route.h"
#include "engine/view/camera.h"
#include "engine/view/keyboard.h"
#include "engine/view/selection.h"
#include "platform/message_box.h"
#include "platform/overlay_sink.h"
#include "platform/task_dialog.h"
#include "platform/window_messages.h"
#include "tests/app/project_file_helpers.h"
#include "tests/support/gl_context.h"
#include "tests/support/qt_app.h"

using namespace prjtest;
namespace fs = std::filesystem;

namespace {

// Fixture that builds the global selection, camera, keyboard, route and work around a
// TProjectCommands on a hidden host widget. Each host callback only counts or records what it
// receives, so a test reads closes, collapses and caption to learn what the commands asked of the
// window.
class ProjectCommands : public testing::Test {
 protected:
  // Being a member, the 128×128 context exists before SetUp runs and stays current for every GL
  // call the scene makes, including the frame AnOpenedProjectIsDrawn reads back.
  THeadlessGl gl{128, 128};
  // Passed as the commands' window and parent. TearDown resets it only after posted messages are
  // delivered and before the scene globals are deleted.
  std::unique_ptr<QWidget> host;
  TProjectCommands* cmd = nullptr;
  TempFolder dir;
  // An empty queue answers the same as an empty string, so a dialog a test did not plan for
  // cancels instead of blocking.
  std::deque<std::string> answers;  // the file dialogs' answers, in order ("" cancels)
  // Every dialog spec the commands asked with, in order. Tests compare its size before and after a
  // save to tell whether the known file name was reused or a dialog was shown.
  std::vector<TFileDialogSpec> asked;
  // Counts of the CloseWindow and CollapseAllPanels callbacks.
  int closes = 0, collapses = 0;
  // Last text given to SetMainCaption; it stays empty until the commands set one.
  QString caption;

  // The Qt application comes first, then the GL check, then the globals. Camera is created before
  // Route because Route is built from it. NewProject then gives each test a fresh project, and
  // draining the three recorders keeps its messages out of the test's checks.
  void SetUp() override {
    EnsureQtApp();
    // A failed assertion here stops the test before any global is created.
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    Selection = new cSelection();
    Selection->Init();
    Camera = new cCamera("");
    // The same camera definition is passed for both arguments of Init; its distance of 300 matches
    // DefaultCameraDist below.
    TCamDef user;
    user.Src = {0, -1500, 500};
    user.AngV = -15;
    user.Dist = 300;
    Camera->Init(user, user);
    Keyboard = new cKeyboard();
    // Route keeps the camera it was given, which is why TearDown deletes Route before Camera.
    Route = new cRoute(Camera);
    Route->Init();
    Work = new cWork();
    Work->Init();
    host = std::make_unique<QWidget>();
    TProjectCommands::THost h;
    h.Window = host.get();
    // Host callbacks: the collapse and close requests are counted, the default camera distance is
    // fixed at 300, and the caption is stored.
    h.CollapseAllPanels = [this] { ++collapses; };
    h.DefaultCameraDist = [] { return 300.0; };
    h.CloseWindow = [this] { ++closes; };
    h.SetMainCaption = [this](const QString& c) { caption = c; };
    // Created after Work exists, since NewProject at the end of SetUp fills Work's lists.
    cmd = new TProjectCommands(h, host.get());
    // Replaces the real file dialog: records the spec, then pops the next queued answer.
    cmd->AskFileName = [this](const TFileDialogSpec& spec) {
      asked.push_back(spec);
      if (answers.empty()) return std::string();
      std::string a = answers.front();
      answers.pop_front();
      return a;
    };
    // The fresh project every test starts from; the recorders are emptied afterwards so its
    // messages are not counted.
    cmd->NewProject();
    RecordedMessageBoxes().Take();
    ScriptedTaskDialogs().Take();
    TakeRecordedOverlayMessages();
  }

  // Posted messages are delivered first, so a pending save or close runs while the host and the
  // scene still exist. Route goes before Camera, and the media folder an opened project set is
  // reset for the next test.
  void TearDown() override {
    DeliverPostedMessages();
    host.reset();
    delete Work;
    Work = nullptr;
    delete Keyboard;
    Keyboard = nullptr;
    delete Route;
    Route = nullptr;
    delete Camera;
    Camera = nullptr;
    delete Selection;
    Selection = nullptr;
    SetMediaFolder("");
    RecordedMessageBoxes().Take();
    ScriptedTaskDialogs().Take();
    TakeRecordedOverlayMessages();
  }

  // A missing list gives -1, so it fails a count comparison instead of passing as empty.
  int Count(const std::unique_ptr<cList>& l) const { return l ? l->Count() : -1; }
  // Moves the list's shared cursor to the first floor and returns the record it now points at.
  PFloor FirstFloor() const {
    Work->FloorList->First();
    return static_cast<PFloor>(Work->FloorList->Current());
  }
  // Drains every recorded overlay message and reports whether any matches exactly; a second call
  // for the same text returns false.
  bool Said(const std::string& text) {
    for (const auto& m : TakeRecordedOverlayMessages())
      if (m.Text == text) return true;
    return false;
  }
  // The user changes something.
  void Modify(const std::string& floorName = "changed") {
    // The floor name is what FloorNameInFile reads back, so it shows which state a save wrote.
    FirstFloor()->Name = floorName;
    ProjectModified.store(true);
  }
  std::string FloorNameInFile(const std::string& path) {
    TProjectModel m;
    EXPECT_EQ(ReadProjectFile(path, m).Code, PrjLoaded);
    return m.Floors.empty() ? std::string("<none>") : m.Floors[0].Name;
  }
  // True once a save or open has finished, whether it succeeded, failed or was cancelled: the
  // three buttons are enabled again and the pause key is released.
  bool ButtonsRestored() const {
    return cmd->Group()->SaveProjectBt->isEnabled() && cmd->Group()->SaveProjectAsBt->isEnabled() &&
           cmd->Group()->LoadProjectBt->isEnabled() && !Keyboard->PauseKey();
  }
};

// Checks the defaults of the project SetUp created, down to the single lamp object.
TEST_F(ProjectCommands, NewProjectIsOneUnmodifiedUnnamedFloorWithALamp) {
  EXPECT_EQ(Count(Work->FloorList), 1);
  EXPECT_EQ(FirstFloor()->Name, "Floor 1");
  EXPECT_EQ(FirstFloor()->Width, 1800);
  ASSERT_EQ(Count(Work->ObjList), 1);
  Work->ObjList->First();
  const auto* lamp = static_cast<PObj>(Work->ObjList->Current());
  EXPECT_EQ(lamp->Kind, KndLight);
  EXPECT_TRUE(lamp->Lig->Active);
  EXPECT_EQ(lamp->Lig->Height, 250.0);
  EXPECT_EQ(cmd->FileName(), "");
  EXPECT_TRUE(caption.isEmpty());
  EXPECT_FALSE(ProjectModified.load());
  EXPECT_FALSE(cmd->Panel()->CreatedLabel->text().isEmpty());
  EXPECT_TRUE(cmd->Panel()->ModifiedLabel->text().isEmpty());
  // New on an unmodified project asks nothing.
  cmd->NewBtClick();
  // With ProjectModified false, New proceeds without the save prompt.
  EXPECT_TRUE(ScriptedTaskDialogs().Take().empty());
  // SetUp's NewProject and this New each collapse the panels, hence at least two.
  EXPECT_GE(collapses, 2);
}

TEST_F(ProjectCommands, SaveAsksOnceThenWritesToTheSameFile) {
  Modify("first");
  const std::string path = dir.File("plant.kvp");
  answers.push_back(path);
  // The click only posts a save message; the file dialog and the write happen when the posted
  // messages are delivered.
  cmd->Group()->SaveProjectBt->click();
  EXPECT_TRUE(asked.empty()) << "the save runs from the posted message";
  DeliverPostedMessages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].Save);
  EXPECT_EQ(asked[0].Title, "Save project...");
  EXPECT_EQ(asked[0].DefaultSuffix, "kvp");
  EXPECT_EQ(asked[0].Filter, "Project files (*.kvp);;All files (*)");
  EXPECT_EQ(cmd->FileName(), path);
  EXPECT_FALSE(ProjectModified.load());
  EXPECT_TRUE(Said("The project was successfully saved"));
  // With an empty project title, the caption is the file name without its extension.
  EXPECT_EQ(caption, "plant") << "no title: the file's name without extension";
  EXPECT_EQ(FloorNameInFile(path), "first");
  {
    // The camera light is on in a new project, whatever context is current when the save runs.
    TProjectModel saved;
    ReadProjectFile(path, saved);
    EXPECT_TRUE(saved.Camera.Light);
  }
  EXPECT_FALSE(cmd->Panel()->ModifiedLabel->text().isEmpty());
  EXPECT_TRUE(ButtonsRestored());

  // Save again: no dialog, same file, a new modification time; Created stays.
  const std::string created = DateTimeZToIso(ProjectInfo.Created);
  Modify("second");
  // The file name is known now, so the dialog count stays at one.
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(FloorNameInFile(path), "second");
  TProjectModel m;
  ReadProjectFile(path, m);
  EXPECT_EQ(DateTimeZToIso(m.Info.Created), created);
  EXPECT_TRUE(m.Info.Modified.Exists);

  // Save as always asks, and renames the project.
  const std::string other = dir.File("copy.kvp");
  // Save as asks even though a file name is known, and the new name becomes the project's file.
  answers.push_back(other);
  cmd->SaveProjectAsBtClick();
  DeliverPostedMessages();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(cmd->FileName(), other);
  EXPECT_EQ(caption, "copy");
  // Save as, cancelled: nothing written, no name change, buttons back.
  answers.push_back("");
  Modify("third");
  cmd->SaveProjectAsBtClick();
  DeliverPostedMessages();
  EXPECT_EQ(cmd->FileName(), other);
  EXPECT_TRUE(ProjectModified.load());
  // The copy still holds "second" from the previous save as; "third" was never written.
  EXPECT_EQ(FloorNameInFile(other), "second");
  EXPECT_TRUE(ButtonsRestored());
}

TEST_F(ProjectCommands, AFailedSaveKeepsTheProjectModifiedAndItsName) {
  const std::string path = dir.File("good.kvp");
  answers.push_back(path);
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  ASSERT_EQ(cmd->FileName(), path);
  Modify("unsaved");
  // Save as into a folder that does not exist, with a follow-up that must not run.
  answers.push_back(dir.File("gone/x.kvp"));
  // Called directly, so the save runs at once without DeliverPostedMessages. Its close follow-up
  // must not run after the failed write, which the zero close count confirms.
  cmd->WMSaveProject(SaveThenClose, 1);
  const auto boxes = RecordedMessageBoxes().Take();
  ASSERT_EQ(boxes.size(), 1u);
  // The reason is found inside the text, which may carry more after it.
  EXPECT_NE(boxes[0].Text.find("Cannot create file"), std::string::npos) << boxes[0].Text;
  EXPECT_EQ(boxes[0].Icon, TMsgIcon::Error);
  EXPECT_EQ(cmd->FileName(), path);
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(ButtonsRestored());
}

TEST_F(ProjectCommands, TheSavePromptsThreeAnswers) {
  const std::string path = dir.File("p.kvp");
  // Each case starts from a new, modified project, answers the prompt that New shows, and checks
  // the scene right after New and again after the posted messages run.
  struct Case {
    int answer;
    bool newProject;  // New went on at once
    bool saved;       // after the posted save ran
  } cases[] = {
      {TdResultNo, true, false},
      {TdResultCancel, false, false},
      {TdResultNone, false, false},  // no dialog could be shown: as Cancel
      {TdResultYes, false, true},
  };
  for (const Case& c : cases) {
    // With an answer of Yes, the floor is still "mine" right after New. Delivery then pops the
    // path, writes "mine", and only afterwards replaces the scene with the new project's "Floor 1"
    // and an empty file name.
    cmd->NewProject();
    Modify("mine");
    ScriptedTaskDialogs().Answer(c.answer);
    answers.push_back(path);
    cmd->NewBtClick();
    const auto shown = ScriptedTaskDialogs().Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, ConfirmCaption());
    EXPECT_EQ(shown[0].Instruction, "File was not saved.");
    EXPECT_EQ(shown[0].Content,
              "Would you like to save your changes? Click <No> only if you wish to abandon any changes to your file.");
    EXPECT_EQ(shown[0].Icon, 99);
    EXPECT_EQ(shown[0].Buttons, TdButtonYes | TdButtonNo | TdButtonCancel);
    EXPECT_EQ(FirstFloor()->Name, c.newProject ? "Floor 1" : "mine") << c.answer;
    DeliverPostedMessages();
    EXPECT_EQ(fs::exists(path), c.saved) << c.answer;
    if (c.saved) {
      // Saved first, then the new project.
      EXPECT_EQ(FloorNameInFile(path), "mine");
      EXPECT_EQ(FirstFloor()->Name, "Floor 1");
      EXPECT_EQ(cmd->FileName(), "");
      EXPECT_FALSE(ProjectModified.load());
    }
    // No, Cancel and None leave the queued path unused; clearing it keeps it from answering the
    // next case's dialog. Removing the file lets the next existence check start from false.
    answers.clear();
    fs::remove(path);
  }
  // Closing: Yes saves and then closes; Cancel keeps the window.
  Modify();
  // Cancel keeps the window, and CloseQuery returns false.
  ScriptedTaskDialogs().Answer(TdResultCancel);
  EXPECT_FALSE(cmd->CloseQuery());
  ScriptedTaskDialogs().Answer(TdResultYes);
  // Yes also returns false: it only posts a save whose follow-up closes the window, so nothing
  // closes until delivery.
  EXPECT_FALSE(cmd->CloseQuery());
  EXPECT_EQ(closes, 0);
  // The save dialog of that posted save is cancelled here, so its close follow-up never runs.
  answers.push_back("");  // the save dialog is cancelled: the window stays
  DeliverPostedMessages();
  EXPECT_EQ(closes, 0);
  // A third Yes with a real path saves and then closes exactly once.
  ScriptedTaskDialogs().Answer(TdResultYes);
  EXPECT_FALSE(cmd->CloseQuery());
  answers.push_back(path);
  DeliverPostedMessages();
  EXPECT_EQ(closes, 1);
  ProjectModified.store(false);
  EXPECT_TRUE(cmd->CloseQuery()) << "nothing unsaved: no prompt";
}

// Yes posts the save together with the open, and one delivery runs both: the save dialog first,
// then the open dialog.
TEST_F(ProjectCommands, OpenOnAModifiedProjectSavesFirstThenAsksForTheFile) {
  const std::string other = dir.WriteZ("other.kvp", Doc({Floors(Floor(5, "Other floor"))}));
  const std::string mine = dir.File("mine.kvp");
  Modify("mine");
  ScriptedTaskDialogs().Answer(TdResultYes);
  // The first answer names the save target, the second the file to open.
  answers = {mine, other};
  cmd->LoadProjectBtClick();
  EXPECT_EQ(asked.size(), 0u) << "Yes only posts the save";
  DeliverPostedMessages();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].Save);
  EXPECT_FALSE(asked[1].Save);
  EXPECT_EQ(asked[1].Title, "Open project...");
  // Only one task dialog was shown across the save and the open.
  EXPECT_EQ(ScriptedTaskDialogs().Take().size(), 1u) << "no second prompt";
  EXPECT_EQ(FloorNameInFile(mine), "mine");
  EXPECT_EQ(FirstFloor()->Name, "Other floor");
  EXPECT_EQ(cmd->FileName(), other);
  EXPECT_TRUE(ButtonsRestored());
}

TEST_F(ProjectCommands, ABadFileLeavesTheOpenProjectAndItsFile) {
  const std::string path = dir.File("good.kvp");
  answers.push_back(path);
  Modify("good floor");
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  ASSERT_EQ(cmd->FileName(), path);
  Modify("edited after saving");
  PFloor floor = FirstFloor();

  // Each file fails at a different stage: missing, not compressed, not XML, a library document
  // instead of a project, a project with no content, and a value that is not a point.
  const std::string bad[] = {
      dir.File("missing.kvp"),
      dir.WriteRaw("plain.kvp", Doc({Floors(Floor(1))})),
      dir.WriteZ("text.kvp", "no xml"),
      dir.WriteZ("lib.kvp", Doc({"<Groups/>"}, "<Kvolib Version=\"1.0\">")),
      dir.WriteZ("bare.kvp", Doc({})),
      dir.WriteZ("value.kvp", Doc({Floors(Floor(1)), Objects(Device(3, "", "1,2,x"))})),
  };
  // Matched as prefixes through rfind at position 0, since a message may carry detail after these
  // words.
  const char* messages[] = {"Cannot open file", "Error, cannot decompress data", "Error, cannot read XML data",
                            "Error, unknown XML file", "Error, cannot load project",
                            "Error, cannot load project: \"1,2,x\" is not a point X,Y,Z (Device \"D3\" (identifier 3), Position)"};
  for (size_t i = 0; i < std::size(bad); ++i) {
    // No to the save prompt lets the open go on at once without saving, so the message box is
    // there right after the click.
    ScriptedTaskDialogs().Answer(TdResultNo);
    answers.push_back(bad[i]);
    cmd->LoadProjectBtClick();
    const auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(boxes.size(), 1u) << bad[i];
    EXPECT_EQ(boxes[0].Text.rfind(messages[i], 0), 0u) << boxes[0].Text;
    EXPECT_EQ(boxes[0].Caption, "Vexolumen");
    // Everything as it was: the same floor record, name, file, modified flag.
    EXPECT_EQ(Count(Work->FloorList), 1);
    // The same floor pointer shows that a failed open did not rebuild the scene.
    EXPECT_EQ(FirstFloor(), floor);
    EXPECT_EQ(floor->Name, "edited after saving");
    EXPECT_EQ(cmd->FileName(), path);
    EXPECT_TRUE(ProjectModified.load());
    EXPECT_TRUE(ButtonsRestored());
  }
  // Save still writes the old file, without a dialog.
  const size_t dialogs = asked.size();
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  EXPECT_EQ(asked.size(), dialogs);
  EXPECT_EQ(FloorNameInFile(path), "edited after saving");
}

TEST_F(ProjectCommands, OpenBuildsTheSceneAndKeepsWhatItCannotBuild) {
  // One file holding every record kind the scene builds, plus a display whose picture cannot be
  // read and a link that points to it.
  const std::string xml = Doc({
      "<Camera Position=\"10.0,-900.0,400.0\" Yaw=\"45.0\" Pitch=\"-20.0\" Light=\"false\"/>",
      "<Parameters ShowNodes=\"false\"/>",
      Floors(Floor(1, "Ground")),
      Objects(Device(10, Port(3, 12, "eth0") + Port(0, 0, "top")) + Node(11, Port(4, 0)) +
              "<Object Kind=\"5\" Id=\"12\"><Position>0.0,0.0,0.0</Position><ColorId>3</ColorId>"
              "<Active>true</Active><Intensity>0.8</Intensity><Height>300.0</Height></Object>"
              "<Object Kind=\"6\" Id=\"13\"><Position>-300.0,0.0,0.0</Position><Name>Screen</Name>"
              "<Kind>Video</Kind><Angle>90.0</Angle><VideoFile>clips\\a.vid</VideoFile></Object>"
              "<Object Kind=\"6\" Id=\"14\"><Position>300.0,0.0,0.0</Position><Name>Broken</Name>"
              "<Kind>Picture</Kind><StillFile>broken.jpg</StillFile></Object>"),
      Wires(Wire(20, 10, 3, 12, 11, 4, 0, 5, 2)),
      Links(Link(30, 10, 13) + Link(31, 11, 12) + Link(32, 10, 14)),
      "<CameraRoute Number=\"1\"><Point Name=\"1\" Position=\"1,2,3\" Destination=\"4,5,6\" Yaw=\"90\" "
      "Pitch=\"0\" Delay=\"1500\" Script=\"12:ON;+13:PLAY;\"/></CameraRoute>",
  });
  // WriteZ writes the compressed form the reader expects, unlike WriteRaw, whose file fails as
  // "cannot decompress".
  const std::string path = dir.WriteZ("full.kvp", xml);
  // The picture file exists beside the project but cannot be read, so display 14 is refused and
  // reported in the single warning box.
  dir.WriteRaw("broken.jpg", "\xFF\xD8\xFF\xE0 this is no picture");  // beside the project: found, unreadable
  // Marked modified so the save prompt appears; answering No opens without saving.
  ProjectModified.store(true);
  ScriptedTaskDialogs().Answer(TdResultNo);
  answers.push_back(path);
  cmd->LoadProjectBtClick();
  const auto boxes = RecordedMessageBoxes().Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Text.find("Display \"Broken\" (identifier 14) is not shown"), std::string::npos) << boxes[0].Text;
  EXPECT_FALSE(ProjectModified.load());
  EXPECT_EQ(cmd->FileName(), path);
  // Opening sets the media folder to the project file's folder.
  EXPECT_EQ(MediaFolder(), dir.Path());
  // With a title present, the caption is the title in quotes instead of the file name.
  EXPECT_EQ(caption, "\" T \"");
  EXPECT_EQ(cmd->Panel()->AuthorEdit->text(), "Ann");
  std::vector<std::string> texts;
  for (const auto& m : TakeRecordedOverlayMessages()) texts.push_back(m.Text);
  // The last three overlay messages report the project's title, author and company, in that order.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 3], "Project title: T");
  EXPECT_EQ(texts[texts.size() - 2], "Author: Ann");
  EXPECT_EQ(texts[texts.size() - 1], "Company: Co");

  // Scene: floor, device and node with their ports, the wire between them, the lamp, the display,
  // the links between scene objects, the route, camera and switches.
  EXPECT_EQ(Count(Work->FloorList), 1);
  // Four objects, device, node, lamp and screen, because the refused display 14 is not in the
  // scene.
  EXPECT_EQ(Count(Work->ObjList), 4);
  PObj dev = Work->FindObjectById(10);
  PObj node = Work->FindObjectById(11);
  PObj lamp = Work->FindObjectById(12);
  PObj screen = Work->FindObjectById(13);
  ASSERT_TRUE(dev && node && lamp && screen);
  EXPECT_EQ(dev->Mai->PortList.Count(), 2);
  PPort eth0 = Work->FindPortByFacePos(dev, 3, 12);
  ASSERT_TRUE(eth0);
  EXPECT_EQ(eth0->Name, "eth0");
  EXPECT_TRUE(eth0->IsConnected);
  // The socket at face 3, position 12, is marked used because its port carries the wire.
  EXPECT_TRUE(dev->Mai->UsedSockets[3][12]);
  PWire wire = Work->FindWireById(20);
  ASSERT_TRUE(wire);
  EXPECT_EQ(wire->Prt1, eth0);
  EXPECT_EQ(wire->TypeId, 2);
  EXPECT_GE(wire->Points.Count(), 2);
  ASSERT_TRUE(lamp->Lig);
  EXPECT_TRUE(lamp->Lig->Active);
  EXPECT_FLOAT_EQ(lamp->Lig->Intensity, 0.8f);
  EXPECT_EQ(lamp->Lig->Height, 300.0);
  EXPECT_EQ(lamp->Color.Id, 3);
  ASSERT_TRUE(screen->Dis);
  EXPECT_EQ(screen->Dis->Kind, DisKndVideo);
  EXPECT_EQ(screen->Dis->Angle, 90.0);
  EXPECT_EQ(screen->Dis->VideoFile, "clips\\a.vid");
  EXPECT_EQ(screen->Name, "Screen");
  // Only links 30 and 31 are built; link 32 ends at the refused display.
  EXPECT_EQ(Count(Work->LinkList), 2);
  ASSERT_TRUE(Work->FindLinkById(30));
  ASSERT_TRUE(Work->FindLinkById(31));
  ASSERT_EQ(Route->Count(), 1);
  EXPECT_EQ(Route->GetPoint(0)->Delay, 1500u);
  EXPECT_EQ(Route->GetPoint(0)->Script, "12:ON;+13:PLAY;");
  EXPECT_FALSE(Work->ShowNodes());
  // The camera's Light="false" switches off light 0.
  EXPECT_FALSE(LightEnabled[0]);
  EXPECT_EQ(Camera->UserIni.Src.Y, -900.0);
  EXPECT_EQ(Camera->AngH, 45.0);
  EXPECT_EQ(Camera->UserIni.Dist, 300.0);
  // Kept: the display the scene refused and the link to it; its identifier is reserved.
  ASSERT_EQ(cmd->Kept().Objects.size(), 1u);
  EXPECT_EQ(cmd->Kept().Objects[0].Id, 14);
  ASSERT_EQ(cmd->Kept().Links.size(), 1u);
  EXPECT_EQ(cmd->Kept().Links[0].Id, 32);
  ASSERT_TRUE(Work->Shell.ObjIdReserved);
  EXPECT_TRUE(Work->Shell.ObjIdReserved(14));
  EXPECT_FALSE(Work->Shell.ObjIdReserved(13));

  // Saving writes the scene and what was kept; deleting the node drops its link and its wire.
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  TProjectModel back;
  ASSERT_EQ(ReadProjectFile(path, back).Code, PrjLoaded);
  // Five objects: the four from the scene, then the kept display at the end, after the lamp and
  // the screen.
  ASSERT_EQ(back.Objects.size(), 5u);
  EXPECT_EQ(back.Objects[2].Kind, KndLight);
  EXPECT_EQ(back.Objects[2].Id, 12);
  EXPECT_FLOAT_EQ(back.Objects[2].Intensity, 0.8f);
  EXPECT_EQ(back.Objects[3].Kind, KndDisplay);
  EXPECT_EQ(back.Objects[3].DisKind, DisKndVideo);
  EXPECT_EQ(back.Objects[3].VideoFile, "clips\\a.vid");
  EXPECT_EQ(back.Objects[4].Id, 14);
  EXPECT_EQ(back.Objects[4].DisKind, DisKndPicture);
  EXPECT_EQ(back.Objects[4].StillFile, "broken.jpg");
  EXPECT_EQ(back.Links.size(), 3u);
  ASSERT_EQ(back.Route.size(), 1u);
  EXPECT_EQ(back.Route[0].Script, "12:ON;+13:PLAY;");
  EXPECT_EQ(back.Route[0].Delay, 1500u);
  EXPECT_EQ(back.Wires.size(), 1u);
  EXPECT_FALSE(back.Camera.Light);
  EXPECT_FALSE(back.ShowNodes);
  // Deleting node 11 removes link 31 and wire 20 with it, while the kept link 32 is still written.
  Work->DeleteObj(node);
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  ASSERT_EQ(ReadProjectFile(path, back).Code, PrjLoaded);
  ASSERT_EQ(back.Links.size(), 2u);
  EXPECT_EQ(back.Links[0].Id, 30);
  EXPECT_EQ(back.Links[1].Id, 32);
  EXPECT_EQ(back.Wires.size(), 0u);

  // New stops the playing route, empties it and forgets the kept records.
  Route->PlayRoute(true);
  cmd->NewProject();
  EXPECT_FALSE(Route->State().Playing);
  EXPECT_EQ(Route->Count(), 0);
  EXPECT_TRUE(cmd->Kept().Empty());
  EXPECT_FALSE(Work->Shell.ObjIdReserved(14));
}

// Every kind of record through the scene: opened, saved, read back the same (the kinds the scene
// does not hold yet through the kept records).
TEST_F(ProjectCommands, EveryKindSurvivesOpeningAndSaving) {
  const TProjectModel original = EveryKind();
  const std::string path = dir.File("every.kvp");
  std::string error;
  // Written straight from the model, so the open needs no prompt: ProjectModified is false.
  ASSERT_TRUE(WriteProjectModel(path, original, error)) << error;
  answers.push_back(path);
  cmd->LoadProjectBtClick();
  ASSERT_EQ(cmd->FileName(), path);
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty());
  PObj dev = Work->FindObjectById(100);
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->Name, "Server ä");
  // Exact equality: the value must keep its full precision through reading and saving.
  EXPECT_EQ(dev->Rad, 50.123456789012);
  // The largest 32-bit unsigned value has to survive as well.
  EXPECT_EQ(dev->UID, 4294967295u);
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  TProjectModel back;
  const TProjectReadResult r = ReadProjectFile(path, back);
  ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
  EXPECT_EQ(r.WarningCount, 0u);
  // After the saved file is read back, the whole model is compared with the one first written,
  // with no warnings from the reader.
  ExpectSameModel(original, back, false);
  EXPECT_TRUE(back.Info.Modified.Exists);
  EXPECT_TRUE(back.Objects[0].Ports[0].Connected);
  EXPECT_FALSE(back.Objects[0].Ports[1].Connected);
}

// Opening builds display lists outside painting: what it built must show in a frame.
TEST_F(ProjectCommands, AnOpenedProjectIsDrawn) {
  // Orthographic view 1400 units wide, centred on x = 3000 and looking down from z = 5000, lit
  // along +z. Pixel (5, 5) of 128 sits about 3000 − 700 + 5 × 1400 / 128 ≈ 2355 in x, left of a
  // 1000-wide floor placed at 3000.
  auto render = [this] {
    glViewport(0, 0, gl.Width(), gl.Height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-700, 700, -700, 700, 1, 20000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(3000, 0, 5000, 3000, 0, 0, 0, 1, 0);
    const float pos[4] = {0, 0, 1, 0}, white[4] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    Work->Draw();
    glFinish();
  };
  render();
  // 128 / 2 = 64, the pixel on the view's centre line.
  const int c = gl.Width() / 2;
  // Checked on the new project first, so the brighter value below can only come from the opened
  // floor.
  EXPECT_LT(gl.MeanAround(c, c, 3).Luma(), 10) << "nothing stands at x = 3000 in the new project";
  const std::string path =
      dir.WriteZ("far.kvp", Doc({Floors("<Floor Id=\"4\"><Name>Far</Name><Position>3000.0,0.0,0.0</Position>"
                                        "<Size>1000,1000</Size><ColorId>1</ColorId></Floor>")}));
  answers.push_back(path);
  // The project is unmodified, so the open runs at once and the next frame draws its display
  // lists.
  cmd->LoadProjectBtClick();
  ASSERT_EQ(cmd->FileName(), path);
  render();
  EXPECT_GT(gl.MeanAround(c, c, 3).Luma(), 30) << "the opened floor is not drawn";
  EXPECT_LT(gl.MeanAround(5, 5, 2).Luma(), 10) << "outside the floor";
}

TEST_F(ProjectCommands, CorrectionsOfADamagedFileAreShown) {
  // Two floors and two devices share an identifier each; the reader corrects them instead of
  // refusing the file.
  const std::string path = dir.WriteZ(
      "dup.kvp", Doc({Floors(Floor(1, "A") + Floor(1, "B")), Objects(Device(10, Port(9, 9)) + Device(10, ""))}));
  answers.push_back(path);
  cmd->LoadProjectBtClick();
  const auto boxes = RecordedMessageBoxes().Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Icon, TMsgIcon::Warning);
  // A warning, not an error: its text starts with the corrections heading, and both duplicates are
  // still built.
  EXPECT_EQ(boxes[0].Text.rfind("The project was opened with corrections:", 0), 0u) << boxes[0].Text;
  EXPECT_NE(boxes[0].Text.find("Floor \"B\" (identifier 1): the identifier is used twice"), std::string::npos);
  EXPECT_EQ(Count(Work->FloorList), 2);
  EXPECT_EQ(Count(Work->ObjList), 2);
}

TEST_F(ProjectCommands, TitleAndCaption) {
  QLineEdit* title = cmd->Panel()->TitleEdit;
  host->show();
  title->setFocus();
  // A change made by code is no change of the project.
  title->setText("by code");
  EXPECT_FALSE(ProjectModified.load());
  title->clear();
  QTest::keyClicks(title, "Plant");  // as typed
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_EQ(caption, "\" Plant \"");
  answers.push_back(dir.File("site.kvp"));
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  // Once the title is cleared, the caption falls back to the saved file's name without its
  // extension.
  title->selectAll();
  QTest::keyClick(title, Qt::Key_Backspace);
  EXPECT_EQ(title->text(), "");
  EXPECT_EQ(caption, "site");
  TProjectModel m;
  ReadProjectFile(dir.File("site.kvp"), m);
  EXPECT_EQ(m.Info.Title, "Plant") << "the panel's texts are stored by the save";
}

TEST_F(ProjectCommands, LogoButtons) {
  TProjectPanel* p = cmd->Panel();
  EXPECT_TRUE(p->LogoOpenBt->isEnabled());
  EXPECT_FALSE(p->LogoApplyBt->isEnabled());
  // A name of a file that does not exist: Apply does nothing, the text stays and is saved.
  p->LogoFileEdit->setText("nowhere.tga");
  EXPECT_TRUE(p->LogoApplyBt->isEnabled());
  p->LogoApplyBt->click();
  EXPECT_TRUE(p->LogoApplyBt->isEnabled());
  EXPECT_EQ(ProjectInfo.LogoFile, "");
  EXPECT_EQ(Work->LogoTex, 0u);
  answers.push_back(dir.File("logo.kvp"));
  cmd->SaveProjectBtClick();
  DeliverPostedMessages();
  TProjectModel m;
  ReadProjectFile(dir.File("logo.kvp"), m);
  EXPECT_EQ(m.Info.LogoFile, "nowhere.tga");

  // A logo beside the project, given as written on Windows: found, drawn, and Enter applies it.
  const std::string tga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x20\x08", 18) + std::string(16, '\xFF');
  // The file is written as Logo.TGA, while the edit names it ".\\logo.tga" with a backslash and a
  // different case; it is still found and drawn.
  dir.WriteRaw("Logo.TGA", tga);
  ProjectModified.store(false);
  p->LogoFileEdit->setText(".\\logo.tga");
  // Enter in the edit applies the logo like Apply, marks the project modified, and leaves only
  // Clear enabled.
  emit p->LogoFileEdit->returnPressed();
  EXPECT_EQ(ProjectInfo.LogoFile, ".\\logo.tga");
  EXPECT_NE(Work->LogoTex, 0u);
  EXPECT_FALSE(p->LogoOpenBt->isEnabled());
  EXPECT_FALSE(p->LogoApplyBt->isEnabled());
  EXPECT_TRUE(p->LogoClearBt->isEnabled());
  EXPECT_TRUE(ProjectModified.load());
  // Clear removes the texture, empties the edit and enables Open again.
  p->LogoClearBt->click();
  EXPECT_EQ(Work->LogoTex, 0u);
  EXPECT_EQ(p->LogoFileEdit->text(), "");
  EXPECT_TRUE(p->LogoOpenBt->isEnabled());
  EXPECT_FALSE(p->LogoClearBt->isEnabled());
  // The open button asks for a Targa file.
  answers.push_back(dir.File("Logo.TGA"));
  // The queued answer fills the edit with the chosen path.
  p->LogoOpenBt->click();
  EXPECT_EQ(asked.back().Title, "Open image file...");
  EXPECT_EQ(p->LogoFileEdit->text().toStdString(), dir.File("Logo.TGA"));

  // An opened project's logo is applied already: only Clear is left; without a logo only Open,
  // whatever the panel showed before (here a typed name, Apply enabled).
  struct {
    const char* logo;  // the file's LogoFile
    bool open, clear, drawn;
  } const opened[] = {
      {"", true, false, false},
      {"Logo.TGA", false, true, true},
      {"missing.tga", false, true, false},
  };
  // A logo name in the file leaves only Clear enabled, even when the file is missing and nothing
  // is drawn; an empty name leaves only Open. Apply is disabled either way, whatever was typed
  // before.
  for (const auto& c : opened) {
    const std::string path =
        dir.WriteZ("opened.kvp", Doc({Floors(Floor(1))}, std::string("<Kvoprj Version=\"1.0\" LogoFile=\"") + c.logo + "\">"));
    p->LogoFileEdit->setText("typed.tga");
    ProjectModified.store(false);
    answers.push_back(path);
    cmd->LoadProjectBtClick();
    ASSERT_EQ(cmd->FileName(), path) << c.logo;
    EXPECT_EQ(p->LogoFileEdit->text(), c.logo);
    EXPECT_EQ(p->LogoOpenBt->isEnabled(), c.open) << c.logo;
    EXPECT_FALSE(p->LogoApplyBt->isEnabled()) << c.logo;
    EXPECT_EQ(p->LogoClearBt->isEnabled(), c.clear) << c.logo;
    EXPECT_EQ(Work->LogoTex != 0, c.drawn) << c.logo;
  }
}

// An opened project's dates in local time; a date the file does not hold shows the current time.
TEST_F(ProjectCommands, OpenedDatesAndTheCurrentTimeForAnAbsentOne) {
  TDateTimeZ created, modified;
  // Expected dates, parsed the same way the reader parses the file's attributes.
  IsoToDateTimeZ("2014-03-07T09:05:03+01:00", created);
  IsoToDateTimeZ("2014-03-08T10:00:00Z", modified);
  struct {
    const char* attrs;
    bool created, modified;  // the file holds the date
  } const cases[] = {
      {"Created=\"2014-03-07T09:05:03+01:00\" Modified=\"2014-03-08T10:00:00Z\"", true, true},
      {"Created=\"2014-03-07T09:05:03+01:00\"", true, false},
      {"Created=\"\" Modified=\"2014-03-08T10:00:00Z\"", false, true},
      {"", false, false},
  };
  // Each case writes dates.kvp anew with one combination of the two attributes; an empty Created
  // counts as absent.
  for (const auto& c : cases) {
    const std::string path =
        dir.WriteZ("dates.kvp", Doc({Floors(Floor(1))}, std::string("<Kvoprj Version=\"1.0\" ") + c.attrs + ">"));
    // The current time is taken just before and just after the open, so an absent date must show
    // one of the two texts.
    const QString before = DateTimeText(DateTimeZToLocal(TDateTimeZ{}));
    answers.push_back(path);
    cmd->LoadProjectBtClick();
    const QString after = DateTimeText(DateTimeZToLocal(TDateTimeZ{}));
    ASSERT_EQ(cmd->FileName(), path) << c.attrs;
    const auto expect = [&](const QLabel* label, bool held, const TDateTimeZ& date) {
      const QString shown = label->text();
      if (held)
        EXPECT_EQ(shown, DateTimeText(DateTimeZToLocal(date))) << c.attrs;
      else
        EXPECT_TRUE(!shown.isEmpty() && (shown == before || shown == after)) << c.attrs << ": " << shown.toStdString();
    };
    expect(cmd->Panel()->CreatedLabel, c.created, created);
    expect(cmd->Panel()->ModifiedLabel, c.modified, modified);
  }
}

TEST_F(ProjectCommands, ASaveMessageDuringASaveIsIgnored) {
  answers.push_back(dir.File("a.kvp"));
  int saves = 0;
  cmd->AskFileName = [&](const TFileDialogSpec&) {
    ++saves;
    // While the dialog is open, a second save arrives.
    cmd->WMSaveProject(SaveThenNothing, 1);
    return dir.File("a.kvp");
  };
  // The AskFileName above posts a second save while the first one's dialog is open; that save is
  // ignored, so the dialog runs once and the buttons are restored.
  cmd->WMSaveProject(SaveThenNothing, 1);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(fs::exists(dir.File("a.kvp")));
  EXPECT_TRUE(ButtonsRestored());
}

}  // namespace
