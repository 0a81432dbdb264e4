// The display panel: the content kind and what it enables, the picture and video pickers, Apply in
// the create and edit modes, the edit entry, "Play/Stop video" on a video display, and the
// converter button.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/main/work_menu.h"
#include "engine/model/vid_record.h"
#include "tests/app/panels_fixture.h"
#include "video/vid_file.h"
#include "video/video_manager.h"

namespace {

// A fixture whose file dialog is a recorder: each request is stored and answered with answer, so a
// test sets answer before clicking a picker.
class PanelDisplay : public PanelsFixture {
 protected:
  // Requests in call order; its size counts how many times a picker really opened the dialog.
  std::vector<std::pair<std::string, std::string>> asked;  // title, filter
  std::string answer;

  void SetUp() override {
    PanelsFixture::SetUp();
    // The lambda captures this, so answer is read at call time and may change between clicks.
    panels->AskOpenFile = [this](const std::string& title, const std::string& filter) {
      asked.emplace_back(title, filter);
      return answer;
    };
  }
  QCheckBox* Check(const char* name) const { return Find<QCheckBox>(name); }
  // The user picks a content kind.
  void ChooseKind(int k) {
    // In Qt, activated fires only on a user's choice, not on setCurrentIndex; emitting it by hand
    // runs the handler a real choice would.
    Combo("DisKindCombo")->setCurrentIndex(k);
    emit Combo("DisKindCombo")->activated(k);
  }
  // The flags in order: picture field, picture button, video field, video button, auto-play,
  // loop-play. The case table below is written in this order.
  std::vector<bool> Enabled() const {
    std::vector<bool> r;
    for (const char* n : {"DisPictureEdit", "DisSelPictureBt", "DisVideoEdit", "DisSelVideoBt", "DisAutoPlayCheck",
                          "DisLoopPlayCheck"})
      r.push_back(host->findChild<QWidget*>(n)->isEnabled());
    return r;
  }
  // The flags in order: self-illumination, auto-play, loop-play.
  std::vector<bool> Checked() const {
    return {Check("DisSelfIllumCheck")->isChecked(), Check("DisAutoPlayCheck")->isChecked(),
            Check("DisLoopPlayCheck")->isChecked()};
  }
};

}  // namespace

TEST_F(PanelDisplay, TheKindEnablesItsFilesAndPlayOptions) {
  // The name is typed before the panel opens, so the check at 56 shows that entering the create
  // mode keeps it.
  Edit("DisNameEdit")->setText("kept");
  Open("DisplayPanel");
  EXPECT_EQ(work->Act, ActCreateDisplay);
  EXPECT_EQ(Combo("DisKindCombo")->currentIndex(), 0);
  EXPECT_EQ(Edit("DisRotationEdit")->text(), "180");
  EXPECT_EQ(Edit("DisNameEdit")->text(), "kept");
  EXPECT_EQ(Enabled(), std::vector<bool>(6, false));
  // Kinds run 2, 1, 0 so that each case follows a different kind. Video enables all six and checks
  // all three boxes. Picture enables only the picture pair and clears the boxes. Blank disables
  // everything.
  struct Case {
    int Kind;
    std::vector<bool> Enabled, Checked;
  } cases[] = {
      {2, {true, true, true, true, true, true}, {true, true, true}},
      {1, {true, true, false, false, false, false}, {false, false, false}},
      {0, {false, false, false, false, false, false}, {false, false, false}},
  };
  for (const Case& c : cases) {
    ChooseKind(c.Kind);
    EXPECT_EQ(Enabled(), c.Enabled) << c.Kind;
    EXPECT_EQ(Checked(), c.Checked) << c.Kind;
  }
}

TEST_F(PanelDisplay, PickersFillTheFileFieldsOfTheirKinds) {
  Open("DisplayPanel");
  answer = "/pictures/hall.jpg";
  // The handler is called directly because the button is disabled; only the handler's own kind
  // check keeps the dialog from opening.
  panels->DisSelPictureBtClick();  // a blank display has no picture to pick
  EXPECT_TRUE(asked.empty());
  ChooseKind(1);
  Click("DisSelPictureBt");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(std::string("Select image..."), std::string("JPEG image files (*.jpg)")));
  EXPECT_EQ(Edit("DisPictureEdit")->text(), "/pictures/hall.jpg");
  panels->DisSelVideoBtClick();  // only a video display has a video
  EXPECT_EQ(asked.size(), 1u);
  ChooseKind(2);
  answer = "/videos/intro.vid";
  Click("DisSelVideoBt");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], std::make_pair(std::string("Select video..."), std::string("Proprietary video format (*.vid)")));
  EXPECT_EQ(Edit("DisVideoEdit")->text(), "/videos/intro.vid");
  // Cancelled: the field keeps its file.
  answer.clear();
  Click("DisSelVideoBt");
  EXPECT_EQ(Edit("DisVideoEdit")->text(), "/videos/intro.vid");
}

TEST_F(PanelDisplay, ApplyCreatesAndTheEditModeChangesInPlace) {
  PFloor floor = AddFloor({0, 0, 0}, 2000, 2000, "Main");
  Open("DisplayPanel");
  // The comma in "-50,5" is read as a decimal point, giving -50.5 at 113.
  SetPos("Dis", "100", "-50,5", "0");
  Edit("DisNameEdit")->setText("Lobby");
  Edit("DisDescEdit")->setText("Welcome");
  ChooseKind(2);
  Edit("DisVideoEdit")->setText("/nowhere/intro.vid");
  Edit("DisRotationEdit")->setText("90");
  // Choosing video checked loop-play, so unchecking it here is the one box the record should hold
  // as false.
  Check("DisLoopPlayCheck")->setChecked(false);
  Click("ApplyDisplayBt");
  EXPECT_TRUE(ProjectModified.load());
  auto displays = Objects(KndDisplay);
  ASSERT_EQ(displays.size(), 1u);
  PObj d = displays[0];
  EXPECT_EQ(d->Pos.X, 100);
  EXPECT_EQ(d->Pos.Y, -50.5);
  EXPECT_EQ(d->Name, "Lobby");
  EXPECT_EQ(d->Description, "Welcome");
  EXPECT_EQ(d->Dis->Kind, DisKndVideo);
  EXPECT_EQ(d->Dis->VideoFile, "/nowhere/intro.vid");
  EXPECT_EQ(d->Dis->Angle, 90);
  EXPECT_TRUE(d->Dis->SelfIllum2);
  EXPECT_TRUE(d->Dis->AutoPlay);
  EXPECT_FALSE(d->Dis->LoopedPlay);

  // The edit entry shows the display; Apply changes it in place.
  d->FloorId = floor->Id;
  // The field shows 12.34 to one decimal as "12.3". Since the field is left untouched, Apply keeps
  // 12.34 instead of the rounded text, as checked at 144.
  d->Dis->Angle = 12.34;
  const uint16_t id = d->Id;
  ASSERT_TRUE(panels->EditDisplay(id));
  EXPECT_EQ(work->Act, ActEditDisplay);
  EXPECT_EQ(PanelNamed("DisplayPanel")->Caption(), QString("Edit existing Display, ID:%1").arg(id));
  EXPECT_EQ(Find<QLabel>("DisFloorLabel")->text(), "Main");
  EXPECT_EQ(PosText("Dis"), (std::vector<std::string>{"100.0", "-50.5", "0.0"}));
  EXPECT_EQ(Edit("DisNameEdit")->text(), "Lobby");
  EXPECT_EQ(Combo("DisKindCombo")->currentIndex(), 2);
  EXPECT_EQ(Edit("DisVideoEdit")->text(), "/nowhere/intro.vid");
  EXPECT_EQ(Edit("DisRotationEdit")->text(), "12.3");
  EXPECT_EQ(Checked(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(Enabled(), std::vector<bool>(6, true));
  Edit("DisNameEdit")->setText("Lobby 2");
  ChooseKind(0);
  Click("ApplyDisplayBt");
  ASSERT_EQ(Objects(KndDisplay).size(), 1u);
  EXPECT_EQ(d->Name, "Lobby 2");
  EXPECT_EQ(d->Dis->Kind, DisKndBlank);
  EXPECT_EQ(d->Dis->Angle, 12.34) << "the untouched rotation keeps its value";
  EXPECT_EQ(d->FloorId, floor->Id);
  EXPECT_TRUE(d->Dis->VideoFile.empty()) << "a blank display keeps no files";

  // A rotation that is no number applies nothing.
  TakeRecordedOverlayMessages();
  Edit("DisRotationEdit")->setText("abc");
  Edit("DisNameEdit")->setText("Lobby 3");
  Click("ApplyDisplayBt");
  // Nothing is applied: the name typed alongside the bad rotation is dropped as well.
  EXPECT_EQ(d->Name, "Lobby 2");
  const auto msgs = TakeRecordedOverlayMessages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back().Text, "Not applied: Rotation angle is not a number");

  // The menu's edit entry acts on a display only, and lets go of the menu's record.
  work->MenuInfo.RefKind = KndDisplay;
  work->MenuInfo.RefData = d;
  // The mode is set to 0 first, so ActEditDisplay afterwards can only come from the button.
  panels->SetEditMode(0, 0);
  panels->EditDisplayBtClick();
  EXPECT_EQ(work->Act, ActEditDisplay);
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
}

TEST_F(PanelDisplay, PlayStopVideoTogglesAVideoDisplay) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running at once from sharing a directory.
  const fs::path dir = fs::temp_directory_path() / ("panel_display_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "grey.vid").string();
  {
    // 16 x 16 pixels x 3 bytes = 768 bytes, all at grey level 128.
    std::vector<uint8_t> grey(16 * 16 * 3, 128);
    const auto jpeg = EncodeVidFrame(grey.data(), 16, 16, 48);
    TVidWriter wr;
    ASSERT_TRUE(wr.Create(file, 16, 16, 40000));
    ASSERT_TRUE(wr.Append(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(wr.Close());
  }
  // The global Video points at this local manager and is reset to nullptr at 227, before the
  // manager goes out of scope.
  cVideo manager;
  manager.Init();
  Video = &manager;
  PObj d = work->CreateDisplay(false, {0, 0, 0}, 180, false, false, true, DisKndVideo, "", "", file, "", 0, 0);
  PObj blank = work->CreateDisplay(false, {600, 0, 0}, 180, false, false, true, DisKndBlank, "", "", "", "", 0, 0);
  ASSERT_NE(d, nullptr);
  PVid v = work->DisplayVideo(*d);
  ASSERT_NE(v, nullptr);
  // Each click flips Play from its previous state (true, false, true) and clears the menu's
  // record.
  for (bool expected : {true, false, true}) {
    work->MenuInfo.RefKind = KndDisplay;
    work->MenuInfo.RefData = d;
    panels->VideoPlayBtClick();
    EXPECT_EQ(v->Play, expected);
    EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  }
  // A click on the blank display clears the record but leaves the video display's Play at true.
  work->MenuInfo.RefKind = KndDisplay;
  work->MenuInfo.RefData = blank;
  panels->VideoPlayBtClick();
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  EXPECT_TRUE(v->Play);

  // Through the popup menu of a right click: "Play/Stop video" only for a video display.
  TWorkMenu menu(nullptr, nullptr, panels);
  menu.EditingMode = [] { return true; };
  menu.OpenMenu = [](const std::vector<TMenuEntry>&, const QPoint&) {};
  work->OnMenu = [&menu] { menu.WorkMenu(); };
  // Returns the captions of the items the menu built for a right click on o.
  auto rightClick = [&](PObj o) {
    work->ClickedObject(o, KndDisplay, o->Pos, 0, mbRight);
    work->ProcessPostSel();
    std::vector<std::string> captions;
    for (const TMenuEntry& e : menu.Items()) captions.push_back(MenuItemCaption(e.Item));
    return captions;
  };
  const std::vector<std::string> common = {"Select display", "Edit display properties", "Clamp to floor level",
                                           "Delete this object"};
  EXPECT_EQ(rightClick(blank), common);
  std::vector<std::string> withVideo = common;
  withVideo.push_back("Play/Stop video");
  EXPECT_EQ(rightClick(d), withVideo);
  // The video was left playing at 199, so this choice stops it.
  menu.Choose(TMenuItem::VideoPlayBt);
  EXPECT_FALSE(v->Play);
  rightClick(d);
  menu.Choose(TMenuItem::EditDisplayBt);
  EXPECT_EQ(work->Act, ActEditDisplay);
  EXPECT_EQ(panels->EditedId(ActEditDisplay), d->Id);
  // OnMenu captures the local menu by reference, so it is cleared before the project is destroyed
  // and the menu goes out of scope.
  work->OnMenu = nullptr;
  work->DestroyProject();
  Video = nullptr;
  // The error_code overload keeps a failed removal from throwing at the end of the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The converter's caption as a user reads it: on one line where the column has room for it, broken
// into lines where it has not, and never wider than the column.
TEST_F(PanelDisplay, TheConverterButtonShowsItsWholeCaptionInAnyColumn) {
  Open("DisplayPanel");
  auto* bt = Find<QPushButton>("VidConverterBt");
  EXPECT_EQ(bt->text(), "Convert video to VID format");
  // The caption's width in pixels when drawn on a single line.
  const int oneLine = bt->fontMetrics().horizontalAdvance(bt->text());
  const int lineHeight = bt->fontMetrics().height();
  // One column fits the caption with 80 pixels to spare; the other must wrap. For example, oneLine
  // = 180 gives columns 260 and 120.
  for (int column : {oneLine + 80, oneLine * 2 / 3}) {
    SCOPED_TRACE(column);
    panels->setFixedSize(column, 1500);
    // The layout passes: the button's width first, then the height its lines need.
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    // The button's right edge, mapped into the panels' coordinates, must lie inside the column.
    EXPECT_LE(bt->mapTo(panels, QPoint(bt->width(), 0)).x(), column);
    // Where the dark text pixels are, inside the button's frame.
    const QImage img = bt->grab().toImage();
    // The box starts inverted (top at the image height, bottom at -1), so if no dark pixel is
    // found, bottom < top and the assertion below fails.
    int top = img.height(), bottom = -1, left = img.width(), right = -1;
    // A 3-pixel margin on every side is skipped to keep the button's frame out of the box.
    for (int y = 3; y < img.height() - 3; ++y)
      for (int x = 3; x < img.width() - 3; ++x)
        if (qGray(img.pixel(x, y)) < 100) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(bottom, top) << "no caption drawn";
    // A dark span taller than one line counts as wrapped. This must happen exactly when the column
    // is narrower than the single-line width.
    const bool wrapped = bottom - top > lineHeight;
    EXPECT_EQ(wrapped, column < oneLine);
    // A gap from every edge of the scanned area shows that the caption is not clipped by the
    // button.
    EXPECT_GT(left, 3);
    EXPECT_LT(right, img.width() - 4) << "the caption is cut at the button's side";
    EXPECT_GT(top, 3);
    EXPECT_LT(bottom, img.height() - 4) << "the caption is cut at the button's top or bottom";
  }
}
