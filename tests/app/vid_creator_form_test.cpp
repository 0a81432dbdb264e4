// The converter window on Qt's offscreen platform with real conversions; only the file dialogs and the
// message boxes are stand-ins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "base/text_utils.h"
#include "platform/message_box.h"
#include "platform/window_messages.h"
#include "tests/support/clip_maker.h"
#include "video/ui/vid_creator_form.h"
#include "tests/support/qt_app.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole file as raw bytes, so a test can tell whether an output file kept its old contents
// or was replaced.
std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Collects only the names directly inside the folder, as a set, so a comparison ignores order and
// shows any leftover temporary or partial file.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
  return n;
}

class ConverterWindow : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run at the same time apart, and
  // SetUp empties the folder before each test.
  fs::path Dir = fs::temp_directory_path() / ("vid_form_" + std::to_string(::getpid()));
  TVidCreatorForm* Form = nullptr;
  // NextInput and NextOutput are what the stubbed file dialogs answer next; Proposed records the
  // output name that the window offered to its dialog.
  std::string NextInput, NextOutput, Proposed;

  void SetUp() override {
    EnsureQtApp();
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    // Take() empties the recorded message boxes, so each test sees only the boxes its own actions
    // raise.
    RecordedMessageBoxes().Take();
    ShowVidCreatorForm(nullptr);
    Form = VidCreatorForm;
    ASSERT_NE(nullptr, Form);
    // The lambdas read the fields when they are called, so a test sets NextInput or NextOutput
    // just before it clicks.
    Form->AskInputFile = [this] { return NextInput; };
    Form->AskOutputFile = [this](const std::string& proposed) {
      Proposed = proposed;
      return NextOutput;
    };
  }
  void TearDown() override {
    CloseVidCreatorForm();
    fs::remove_all(Dir);
  }

  template <typename T>
  T* W(const char* name) const {
    // A missing widget records a failure that names it, and the lookup returns null.
    T* w = Form->findChild<T*>(name);
    EXPECT_NE(nullptr, w) << name;
    return w;
  }
  std::string Label(const char* name) const { return W<QLabel>(name)->text().toStdString(); }
  // Panel 0 holds the state, panel 1 the frames and panel 2 the bytes written.
  std::string Panel(int i) const { return Label(("StatusPanel" + std::to_string(i)).c_str()); }
  QPushButton* StartBt() const { return W<QPushButton>("StartBt"); }

  // Runs the window thread's loop (posted messages included) until `until` holds, at most a minute.
  bool Pump(const std::function<bool()>& until) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      // Messages posted from the conversion thread are delivered before Qt's events are processed,
      // so the labels they update are current when `until` is checked; the loop returns false
      // after sixty seconds.
      DeliverPostedMessages();
      QApplication::processEvents();
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void Select(const fs::path& in) {
    NextInput = in.string();
    QTest::mouseClick(W<QPushButton>("SelectBt"), Qt::LeftButton);
  }
  void Start(const fs::path& out) {
    NextOutput = out.string();
    QTest::mouseClick(StartBt(), Qt::LeftButton);
  }
  // The conversion counts as ended once the global thread pointer DSvidcreaTh is null again.
  bool Ended() { return Pump([&] { return DSvidcreaTh == nullptr; }); }
};

}  // namespace

TEST_F(ConverterWindow, ConvertsAClipAndShowsItsFigures) {
  TClipParams params;
  params.Width = 640;
  params.Height = 480;
  params.Frames = 50;
  fs::path in = Dir / "clip.avi", out = Dir / "clip.vid";
  ASSERT_TRUE(MakeClip(in.string(), params));
  EXPECT_FALSE(StartBt()->isEnabled());
  Select(in);
  EXPECT_EQ("clip.avi", Label("InVideoPanel"));
  ASSERT_TRUE(StartBt()->isEnabled());
  Start(out);
  // The offered output name is the input path without its extension.
  EXPECT_EQ((Dir / "clip").string(), Proposed);
  EXPECT_EQ("Cancel", StartBt()->text().toStdString());
  EXPECT_EQ("Opening...", Panel(0));
  EXPECT_FALSE(W<QComboBox>("SizeCombo")->isEnabled());
  // While a conversion runs the tag is 1; when it is idle the tag is 0.
  EXPECT_EQ(1, Form->StartBtTag());

  ASSERT_TRUE(Ended());
  EXPECT_EQ("Successful", Panel(0));
  EXPECT_EQ("50 frames were saved", Panel(1));
  EXPECT_EQ("640 x 480 pixels", Label("ImageSizeLabel"));
  EXPECT_EQ("25.0 FPS (40.0 ms/frame)", Label("FpsLabel"));
  EXPECT_EQ("00:00:02 (50 frames)", Label("LengthLabel"));
  const int64_t size = int64_t(fs::file_size(out));
  // The disk rate is bytes per frame times frames per second: a 1,000,000-byte file over 50 frames
  // at 25 fps gives 500,000/sec.
  EXPECT_EQ(FormatByteSize(false, std::llround(double(size) / 50 * 25)) + "/sec", Label("DiskRateLabel"));
  // The memory rate uses the size chosen in the combo, not the clip's size: 1280 × 720 × 3 bytes ×
  // 25 fps = 69,120,000.
  EXPECT_EQ(FormatByteSize(false, 69'120'000) + "/sec", Label("MemoryRateLabel"));
  EXPECT_EQ("Start", StartBt()->text().toStdString());
  EXPECT_TRUE(StartBt()->isEnabled());
  EXPECT_TRUE(W<QComboBox>("SizeCombo")->isEnabled());
  EXPECT_EQ(0, Form->StartBtTag());
  EXPECT_EQ((std::set<std::string>{"clip.avi", "clip.vid"}), Names(Dir));
}

TEST_F(ConverterWindow, RatesAtTheEndOfAConversion) {
  VidCreaThread::TVideoInfo info;
  info.FrameRate = 30.0;
  // VideoStarted supplies the frame rate that VideoCompleted multiplies by.
  Form->VideoStarted(info);
  // 3,000,000 bytes over 300 frames at 30 fps, 1280 x 720 (the window's first size).
  Form->VideoCompleted(3'000'000, 300);
  // 3,000,000 bytes / 300 frames = 10,000 bytes a frame, × 30 fps = 300,000; the memory rate is
  // 1280 × 720 × 3 × 30 = 82,944,000.
  EXPECT_EQ(FormatByteSize(false, 300'000) + "/sec", Label("DiskRateLabel"));
  EXPECT_EQ(FormatByteSize(false, 82'944'000) + "/sec", Label("MemoryRateLabel"));
  EXPECT_EQ("300 frames were saved", Panel(1));
  Form->VideoCompleted(16, 0);  // no frame: no rate per frame
  EXPECT_EQ("", Label("DiskRateLabel"));
  EXPECT_EQ("0 frames were saved", Panel(1));
}

TEST_F(ConverterWindow, FailuresShowTheirTextLeaveTheOldFileAndAllowANewStart) {
  TClipParams params;
  fs::path clip = Dir / "clip.avi", out = Dir / "out.vid";
  ASSERT_TRUE(MakeClip(clip.string(), params));
  ASSERT_TRUE(MakeAudioOnlyFile((Dir / "sound.wav").string()));
  std::ofstream(Dir / "notes.mp4") << "Not a video at all.\n";
  std::ofstream(Dir / "soon_gone.avi") << "x";
  // This older output must survive every failed conversion below.
  std::ofstream(out) << "an older file";
  struct Case {
    const char* input;
    const char* text;
  } cases[] = {
      {"sound.wav", "Unsupported media type."},
      {"notes.mp4", "Unsupported media type."},
      {"soon_gone.avi", "File does not exists."},  // deleted between selection and start
  };
  for (const Case& c : cases) {
    Select(Dir / c.input);
    // The file goes after Select and before Start, so only the check at start can notice that it
    // is missing.
    if (std::string(c.input) == "soon_gone.avi") fs::remove(Dir / c.input);
    Start(out);
    ASSERT_TRUE(Ended()) << c.input;
    EXPECT_EQ("Error", Panel(0)) << c.input;
    EXPECT_EQ("", Panel(1));
    EXPECT_EQ("", Panel(2));
    // Each failure raises exactly one message box, carrying the error text.
    auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(1u, boxes.size()) << c.input;
    EXPECT_EQ(c.text, boxes[0].Text);
    EXPECT_EQ("an older file", Text(out)) << c.input;
    EXPECT_EQ("Start", StartBt()->text().toStdString());
    EXPECT_TRUE(StartBt()->isEnabled());
  }
  // The same window converts a good clip next.
  Select(clip);
  Start(out);
  ASSERT_TRUE(Ended());
  EXPECT_EQ("Successful", Panel(0));
  // The default clip parameters make ten frames.
  EXPECT_EQ("10 frames were saved", Panel(1));
  EXPECT_NE("an older file", Text(out));
}

TEST_F(ConverterWindow, CancelAndCloseLeaveNoFile) {
  TClipParams params;
  params.Width = 320;
  params.Height = 240;
  // With 1500 frames the conversion lasts long enough to be seen in progress and cancelled midway.
  params.Frames = 1500;
  fs::path in = Dir / "long.avi", out = Dir / "long.vid";
  ASSERT_TRUE(MakeClip(in.string(), params));

  Select(in);
  Start(out);
  // Progress: a percentage, the frames decoded, the bytes written.
  ASSERT_TRUE(Pump([&] { return !Panel(0).empty() && Panel(0).back() == '%'; }));
  EXPECT_NE(std::string::npos, Panel(1).find(" frames"));
  EXPECT_FALSE(Panel(2).empty());
  // While a conversion runs, the same button cancels it; it shows "wait..." and stays disabled
  // until the thread ends.
  QTest::mouseClick(StartBt(), Qt::LeftButton);
  EXPECT_EQ("wait...", StartBt()->text().toStdString());
  EXPECT_FALSE(StartBt()->isEnabled());
  ASSERT_TRUE(Ended());
  EXPECT_EQ("Canceled", Panel(0));
  EXPECT_EQ("Start", StartBt()->text().toStdString());
  EXPECT_TRUE(StartBt()->isEnabled());
  EXPECT_EQ(std::set<std::string>{"long.avi"}, Names(Dir));

  // Closing the window during a conversion ends it first; the window goes.
  Start(out);
  ASSERT_TRUE(Pump([&] { return Panel(1).find(" frames") != std::string::npos; }));
  Form->close();
  // The result of Pump is not asserted here; the checks after it report any failure.
  Pump([] { return VidCreatorForm == nullptr; });
  EXPECT_EQ(nullptr, VidCreatorForm);
  EXPECT_EQ(nullptr, DSvidcreaTh);
  EXPECT_EQ(std::set<std::string>{"long.avi"}, Names(Dir));
}

TEST_F(ConverterWindow, OneWindowAtATime) {
  // A second show reuses the open window instead of making another one.
  ShowVidCreatorForm(nullptr);
  EXPECT_EQ(Form, VidCreatorForm);
  EXPECT_EQ(1, int(QApplication::topLevelWidgets().count(Form)));
  EXPECT_EQ("Video Converter", Form->windowTitle().toStdString());
}
