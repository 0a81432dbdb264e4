/*
 * Builds the fixed-size converter window from widgets placed by hand, keeps it in the global
 * VidCreatorForm and drives one conversion thread held in the global DSvidcreaTh. Start asks for
 * an output name, then sets up and starts the thread. The thread reports through HandleMessage
 * with progress and done messages and through its OnStarted and OnCompleted callbacks. FStartTag
 * is 1 while a run goes on: a second Start click only cancels, and the done message later deletes
 * the thread and resets the controls. StopConversion, used on close and destruction, cancels the
 * thread and deletes it directly.
 */
#include "video/ui/vid_creator_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/text_utils.h"
#include "platform/message_box.h"
#include "platform/qt/save_dialog_qt.h"

// Set by the constructor and cleared by the destructor only while it still points at that form;
// ShowVidCreatorForm relies on it to keep a single window.
TVidCreatorForm* VidCreatorForm = nullptr;
// Created in StartBtClick and deleted either by WMConvertDone or by StopConversion, each of which
// sets it to nullptr.
TDSvidcreaTh* DSvidcreaTh = nullptr;

namespace {

constexpr int ClientWidth = 350;
constexpr int ClientHeight = 250;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Round half to even (the default rounding mode).
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// The label is 17 pixels high at a fixed place and is owned by parent, which deletes it along with
// itself.
QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(x, y, w, 17);
  return l;
}

// Returns an empty string when the dialog is cancelled or gives no file; callers treat that as a
// cancel.
std::string DefaultAskInputFile(QWidget* parent) {
  QFileDialog dlg(parent, "Select your input video file...", QString(),
                  "Video files (*.avi *.divx *.mpg *.mpeg *.mp4 *.mkv *.mov *.m2v *.3gp *.3g2 *.wmv *.ogv *.flv "
                  "*.rm *.webm);;All files (*)");
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().front().toStdString();
}

// proposed is the input path without its extension, and "vid" is handed over as the suffix.
std::string DefaultAskOutputFile(QWidget* parent, const std::string& proposed) {
  return AskSaveFileName(parent, "Save the output VID file...", "VID video files (*.vid)", "vid", Q(proposed))
      .toStdString();
}

}  // namespace

// For create and write failures with an errno, the plain text is built by recursing with errno 0
// and the system message is appended: ConvCannotWrite gives "Could not write the output file."
// followed by the reason and a period.
std::string ConverterErrorText(int Code, int WriteErrno) {
  if ((Code == ConvCannotCreate || Code == ConvCannotWrite) && WriteErrno != 0)
    return ConverterErrorText(Code, 0) + " " + std::error_code(WriteErrno, std::generic_category()).message() + ".";
  switch (Code) {
    case ConvInputMissing: return "File does not exists.";
    case ConvNoRgbConversion: return "Could not set the required media type.";
    // Both codes share one text.
    case ConvNotMedia:
    case ConvNoVideo: return "Unsupported media type.";
    case ConvNoPictureSize: return "Video header not found.";
    case ConvNoParameters: return "Could not get the basic parameters of the video.";
    case ConvCannotStart: return "Could not start the video conversion.";
    case ConvCannotCreate: return "Could not create the output file.";
    case ConvCannotWrite: return "Could not write the output file.";
    case ConvOutputIsInput: return "The output file cannot be the input video.";
    default: return "The video could not be converted (error " + std::to_string(Code) + ").";
  }
}

TVidCreatorForm::TVidCreatorForm(QWidget* Owner)
    : QWidget(Owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName("VidCreatorForm");
  setWindowTitle("Video Converter");
  // Closing deletes the form, so the destructor runs StopConversion and clears VidCreatorForm.
  setAttribute(Qt::WA_DeleteOnClose);
  QFont f("Tahoma");
  f.setPointSize(8);
  setFont(f);
  // A fixed size keeps every absolute geometry below valid.
  setFixedSize(ClientWidth, ClientHeight);

  SelectBt = new QPushButton("Select video", this);
  SelectBt->setObjectName("SelectBt");
  SelectBt->setGeometry(8, 8, 100, 25);
  InVideoPanel = new QLabel(this);
  InVideoPanel->setObjectName("InVideoPanel");
  InVideoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  InVideoPanel->setGeometry(114, 8, 228, 25);
  InVideoPanel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  StartBt = new QPushButton("Start", this);
  StartBt->setObjectName("StartBt");
  StartBt->setGeometry(8, 40, 100, 25);
  StartBt->setEnabled(false);
  AddLabel(this, "Label4", "Final video size", 150, 44, 95);
  SizeCombo = new QComboBox(this);
  SizeCombo->setObjectName("SizeCombo");
  SizeCombo->addItems({"1280x720", "640x360"});
  SizeCombo->setCurrentIndex(0);
  SizeCombo->setGeometry(247, 40, 95, 25);

  AddLabel(this, "Label1", "Image size:", 8, 76, 110);
  ImageSizeLabel = AddLabel(this, "ImageSizeLabel", "", 120, 76, 222);
  AddLabel(this, "Label5", "Frame rate:", 8, 96, 110);
  FpsLabel = AddLabel(this, "FpsLabel", "", 120, 96, 222);
  AddLabel(this, "Label7", "Duration:", 8, 116, 110);
  LengthLabel = AddLabel(this, "LengthLabel", "", 120, 116, 222);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameStyle(QFrame::HLine | QFrame::Raised);
  bevel->setGeometry(8, 142, 334, 4);
  AddLabel(this, "Label2", "Disk flow rate:", 8, 156, 110);
  DiskRateLabel = AddLabel(this, "DiskRateLabel", "", 120, 156, 222);
  AddLabel(this, "Label6", "Memory flow rate:", 8, 176, 110);
  MemoryRateLabel = AddLabel(this, "MemoryRateLabel", "", 120, 176, 222);

  // The status bar: state or percentage, frames, bytes written.
  auto* bar = new QFrame(this);
  bar->setObjectName("StatusBar");
  bar->setGeometry(0, ClientHeight - 22, ClientWidth, 22);
  // The widths sum to 350, the window's width; each panel starts where the one before it ended, at
  // x 0, 100 and 250.
  const int widths[3] = {100, 150, 100};
  for (int i = 0, x = 0; i < 3; x += widths[i], ++i) {
    auto* p = new QLabel(bar);
    p->setObjectName(QString("StatusPanel%1").arg(i));
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setAlignment(Qt::AlignCenter);
    p->setGeometry(x, 1, widths[i], 21);
    StatusPanels[i] = p;
  }

  AskInputFile = [this] { return DefaultAskInputFile(this); };
  AskOutputFile = [this](const std::string& proposed) { return DefaultAskOutputFile(this, proposed); };
  connect(SelectBt, &QPushButton::clicked, this, [this] { SelectBtClick(); });
  connect(StartBt, &QPushButton::clicked, this, [this] { StartBtClick(); });

  // Centres the window on the primary screen's free area; with no screen it stays where Qt places
  // it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));
  VidCreatorForm = this;
}

// The conversion is stopped first, because the thread's callbacks capture this form.
TVidCreatorForm::~TVidCreatorForm() {
  StopConversion();
  if (VidCreatorForm == this) VidCreatorForm = nullptr;
}

void TVidCreatorForm::closeEvent(QCloseEvent* e) {
  // The thread reports to this window: it ends (and removes what it wrote) before the window goes.
  StopConversion();
  e->accept();
}

// The global is cleared before Cancel and delete, so a done message handled later finds no thread
// and cannot delete it a second time.
void TVidCreatorForm::StopConversion() {
  if (!DSvidcreaTh) return;
  TDSvidcreaTh* th = DSvidcreaTh;
  DSvidcreaTh = nullptr;
  th->Cancel();
  delete th;  // waits for the thread's end; its last messages go nowhere
  FStartTag = 0;
}

void TVidCreatorForm::ClearStatus() {
  for (QLabel* p : StatusPanels) p->clear();
}

void TVidCreatorForm::SetStatus(int Panel, const std::string& Text) { StatusPanels[Panel]->setText(Q(Text)); }

void TVidCreatorForm::SelectBtClick() {
  ClearStatus();
  SelectBt->setEnabled(false);
  // An empty answer keeps the former input file and the state of the Start button.
  const std::string file = AskInputFile ? AskInputFile() : std::string();
  if (!file.empty()) {
    FInFile = file;
    InVideoPanel->setText(Q(std::filesystem::path(file).filename().string()));
    // While a conversion runs or ends, the Start button belongs to it.
    if (!DSvidcreaTh) StartBt->setEnabled(true);
  }
  SelectBt->setEnabled(true);
}

// While FStartTag is 1 the click means cancel: the button stays disabled as "wait..." until
// WMConvertDone sets it back to "Start".
void TVidCreatorForm::StartBtClick() {
  ClearStatus();
  if (FStartTag != 0) {
    StartBt->setText("wait...");
    StartBt->setEnabled(false);
    FStartTag = 0;
    if (DSvidcreaTh) DSvidcreaTh->Cancel();
    return;  // the end message finishes the work
  }
  // Nothing starts while an old thread still exists (cancelled but not yet done) or before an
  // input is chosen.
  if (DSvidcreaTh || FInFile.empty()) return;
  std::filesystem::path proposed(FInFile);
  // For example, /v/clip.mp4 is proposed as /v/clip.
  proposed.replace_extension();
  const std::string out = AskOutputFile ? AskOutputFile(proposed.string()) : std::string();
  if (out.empty()) return;

  FStartTag = 1;
  StartBt->setText("Cancel");
  SetStatus(0, "Opening...");
  SizeCombo->setEnabled(false);
  for (QLabel* l : {ImageSizeLabel, FpsLabel, LengthLabel, DiskRateLabel, MemoryRateLabel}) l->clear();
  VideoInfo = {};
  // The index is kept so VideoCompleted works out the memory rate for the size this run actually
  // uses.
  FSizeItem = SizeCombo->currentIndex();
  DSvidcreaTh = new TDSvidcreaTh();
  // Progress and done messages go to this window's handle and arrive in HandleMessage.
  DSvidcreaTh->MsgHandle = Handle();
  DSvidcreaTh->InVideoFile = FInFile;
  DSvidcreaTh->OutFileName = out;
  // Index 1 gives 640 x 360; any other index gives 1280 x 720.
  DSvidcreaTh->FinalWidth = FSizeItem == 1 ? 640 : 1280;
  DSvidcreaTh->FinalHeight = FSizeItem == 1 ? 360 : 720;
  DSvidcreaTh->OnStarted = [this](const VidCreaThread::TVideoInfo& info) { VideoStarted(info); };
  DSvidcreaTh->OnCompleted = [this](int64_t size, int64_t frames) { VideoCompleted(size, frames); };
  DSvidcreaTh->Start();
}

void TVidCreatorForm::VideoStarted(const VidCreaThread::TVideoInfo& Info) {
  VideoInfo = Info;
  ImageSizeLabel->setText(Q(std::to_string(Info.ImageWidth) + " x " + std::to_string(Info.ImageHeight) + " pixels"));
  FpsLabel->setText(Q(FloatToText1(Info.FrameRate) + " FPS (" + FloatToText1(Info.FrameMicro / 1000.0) +
                      " ms/frame)"));
  LengthLabel->setText(Q(FormatDuration(Info.Duration) + " (" + std::to_string(Info.FrameCount) + " frames)"));
}

// Progress arriving after a cancel request is ignored. The percentage is truncated: 150 of 600
// frames gives 25%. With no known frame count, only frames and bytes are shown.
void TVidCreatorForm::WMConvertProgress(intptr_t FileSize, intptr_t Samples) {
  if (FStartTag != 1) return;  // a cancel was asked for
  if (Samples > 0 && VideoInfo.FrameCount > 0)
    SetStatus(0, std::to_string(static_cast<int64_t>(double(Samples) / double(VideoInfo.FrameCount) * 100.0)) + "%");
  SetStatus(1, std::to_string(Samples) + " frames");
  SetStatus(2, FormatByteSize(false, FileSize));
}

// The disk rate is the average record size times the frame rate: 3,000,000 bytes over 100 frames
// at 25 FPS gives 750,000 bytes per second.
void TVidCreatorForm::VideoCompleted(int64_t FileSize, int64_t FrameCount) {
  FStartTag = 0;
  // With no frame saved there is no rate per frame to show.
  DiskRateLabel->setText(FrameCount > 0 ? Q(FormatByteSize(false, RoundEven(double(FileSize) / double(FrameCount) *
                                                                            VideoInfo.FrameRate)) +
                                            "/sec")
                                        : QString());
  // The memory rate is one raw RGB24 output frame times the frame rate: 1280 * 720 * 3 = 2,764,800
  // bytes, so 69,120,000 bytes per second at 25 FPS.
  const int64_t frameBytes = FSizeItem == 0 ? 1280 * 720 * 3 : FSizeItem == 1 ? 640 * 360 * 3 : 0;
  MemoryRateLabel->setText(Q(FormatByteSize(false, RoundEven(double(frameBytes) * VideoInfo.FrameRate)) + "/sec"));
  SetStatus(1, std::to_string(FrameCount) + " frames were saved");
}

// The thread's errno is read before the thread is deleted, because the error text needs it
// afterwards.
void TVidCreatorForm::WMConvertDone(intptr_t Finished, intptr_t ErrorCode) {
  int writeErrno = 0;
  if (DSvidcreaTh) {
    writeErrno = DSvidcreaTh->WriteErrno();
    delete DSvidcreaTh;  // its thread has posted this as its last act
    DSvidcreaTh = nullptr;
  }
  FStartTag = 0;
  StartBt->setText("Start");
  SizeCombo->setEnabled(true);
  // Finished 1 means success; otherwise an ErrorCode of 0 means a cancel and any other code is an
  // error shown in a message box.
  if (Finished == 1) {
    SetStatus(0, "Successful");
    StartBt->setEnabled(true);
    return;
  }
  // A cancelled or failed conversion never touched the chosen file: there is nothing to delete.
  StartBt->setEnabled(true);
  SetStatus(1, "");
  SetStatus(2, "");
  if (ErrorCode == 0) {
    SetStatus(0, "Canceled");
    return;
  }
  SetStatus(0, "Error");
  ShowMessageBox(ConverterErrorText(static_cast<int>(ErrorCode), writeErrno), "Vexolumen");
}

// Each known message id goes to its handler; any other is ignored.
void TVidCreatorForm::HandleMessage(uint32_t msg, intptr_t wparam, intptr_t lparam) {
  if (msg == WM_CONVERTPROGRESS) WMConvertProgress(wparam, lparam);
  if (msg == WM_CONVERTDONE) WMConvertDone(wparam, lparam);
}

// A minimized window is restored first, then raised and activated.
void ShowVidCreatorForm(QWidget* Owner) {
  if (VidCreatorForm) {
    if (VidCreatorForm->isMinimized()) VidCreatorForm->showNormal();
    VidCreatorForm->show();
    VidCreatorForm->raise();
    VidCreatorForm->activateWindow();
    return;
  }
  auto* form = new TVidCreatorForm(Owner);
  form->show();
}

// The conversion is stopped before delete; the destructor then clears the global.
void CloseVidCreatorForm() {
  if (TVidCreatorForm* form = VidCreatorForm) {
    form->StopConversion();
    delete form;
  }
}
