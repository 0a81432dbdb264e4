#pragma once
// The compression options dialog of a recording: the encoder, a key frame every n frames and the data
// rate. It starts from the options given and changes them only when confirmed.
#include <QDialog>

#include "video/off_render.h"

class QComboBox;
class QSpinBox;

class TCompressDialog : public QDialog {
  Q_OBJECT
 public:
  TCompressDialog(QWidget* Owner, const TCompressOptions& Options);
  // The choices as they stand in the dialog.
  TCompressOptions Options() const;

  QComboBox* EncoderCombo = nullptr;
  QSpinBox* KeyFrameEdit = nullptr;
  QSpinBox* DataRateEdit = nullptr;  // kilobytes (1000 bytes) per second

 private:
  TCompressOptions FOptions;
};

// Shows the dialog over Owner; true and Options changed when the user confirms it.
bool ShowCompressDialog(QWidget* Owner, TCompressOptions& Options);
