#pragma once
// The "Video Converter" window: pick a video, an output size and a ".vid" file, watch the conversion's
// progress, cancel it. One modeless instance at a time; closing it (or the program) during a conversion
// cancels it and waits for its end, so nothing half-written is left behind.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window_messages.h"
#include "video/vid_crea_thread.h"

class QCloseEvent;
class QComboBox;
class QLabel;
class QPushButton;

// The text the window shows for an error code of the converter, with the system's reason when the
// output file could not be made or written.
std::string ConverterErrorText(int Code, int WriteErrno = 0);

class TVidCreatorForm : public QWidget, public TMessageTarget {
  Q_OBJECT
 public:
  explicit TVidCreatorForm(QWidget* Owner);
  ~TVidCreatorForm() override;

  void HandleMessage(uint32_t msg, intptr_t wparam, intptr_t lparam) override;

  void SelectBtClick();
  void StartBtClick();
  void VideoStarted(const VidCreaThread::TVideoInfo& Info);
  void VideoCompleted(int64_t FileSize, int64_t FrameCount);
  void WMConvertProgress(intptr_t FileSize, intptr_t Samples);
  void WMConvertDone(intptr_t Finished, intptr_t ErrorCode);

  // Cancels a running conversion and waits until its thread has ended.
  void StopConversion();
  // 1 while a conversion runs (the Start button then cancels it), else 0.
  int StartBtTag() const { return FStartTag; }

  // The file dialogs; the defaults are Qt's, tests put their own answers here. Empty: cancelled.
  std::function<std::string()> AskInputFile;
  std::function<std::string(const std::string& Proposed)> AskOutputFile;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void ClearStatus();
  void SetStatus(int Panel, const std::string& Text);

  QPushButton* SelectBt = nullptr;
  QLabel* InVideoPanel = nullptr;
  QPushButton* StartBt = nullptr;
  QComboBox* SizeCombo = nullptr;
  QLabel* ImageSizeLabel = nullptr;
  QLabel* FpsLabel = nullptr;
  QLabel* LengthLabel = nullptr;
  QLabel* DiskRateLabel = nullptr;
  QLabel* MemoryRateLabel = nullptr;
  QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};

  int FStartTag = 0;
  int FSizeItem = 0;  // output size of the running conversion: 0 1280 x 720, 1 640 x 360
  std::string FInFile;
  VidCreaThread::TVideoInfo VideoInfo;
};

// The open converter window, nullptr when none; the conversion it runs, nullptr when none.
extern TVidCreatorForm* VidCreatorForm;
extern TDSvidcreaTh* DSvidcreaTh;

// Opens the converter window owned by Owner, or brings the open one to the front.
void ShowVidCreatorForm(QWidget* Owner);
// Closes and frees the converter window when it is open, ending a running conversion first.
void CloseVidCreatorForm();
