/*
 * Builds a dialog with three controls that start from the given options: the encoders from
 * AvailableEncoders, the key frame interval and the data rate. Options reads them back over a copy
 * of the starting options. ShowCompressDialog copies that result into the caller's options only
 * when the dialog is accepted.
 */
#include "video/ui/compress_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TCompressDialog::TCompressDialog(QWidget* Owner, const TCompressOptions& Options) : QDialog(Owner), FOptions(Options) {
  setObjectName("CompressDialog");
  setWindowTitle("Video Compression");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  EncoderCombo = new QComboBox(this);
  EncoderCombo->setObjectName("EncoderCombo");
  for (const TEncoderChoice& c : AvailableEncoders())
    EncoderCombo->addItem(QString::fromStdString(c.Caption), QString::fromStdString(c.Name));
  const int current = EncoderCombo->findData(QString::fromStdString(Options.Encoder));
  // findData gives -1 when the stored encoder is not listed, so the first entry is selected
  // instead.
  EncoderCombo->setCurrentIndex(std::max(current, 0));
  form->addRow("Compressor:", EncoderCombo);
  KeyFrameEdit = new QSpinBox(this);
  KeyFrameEdit->setObjectName("KeyFrameEdit");
  KeyFrameEdit->setRange(1, 1000);
  KeyFrameEdit->setValue(std::clamp(Options.KeyFrameEvery, 1, 1000));
  KeyFrameEdit->setSuffix(" frames");
  form->addRow("Key frame every", KeyFrameEdit);
  DataRateEdit = new QSpinBox(this);
  DataRateEdit->setObjectName("DataRateEdit");
  DataRateEdit->setRange(10, 1000000);
  // The data rate is held in bytes per second and shown in thousands, clamped to the spin range:
  // 5000 shows as 5, which is raised to 10 and comes back as 10000 on accept.
  DataRateEdit->setValue(int(std::clamp<int64_t>(Options.DataRate / 1000, 10, 1000000)));
  DataRateEdit->setSuffix(" KB/sec");
  form->addRow("Data rate", DataRateEdit);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Nothing to compress with: only Cancel is left.
  buttons->button(QDialogButtonBox::Ok)->setEnabled(EncoderCombo->count() > 0);
}

TCompressOptions TCompressDialog::Options() const {
  // Starting from the stored copy carries every field the dialog does not edit.
  TCompressOptions o = FOptions;
  // With an empty combo the index is -1, and the starting encoder is kept.
  if (EncoderCombo->currentIndex() >= 0) o.Encoder = EncoderCombo->currentData().toString().toStdString();
  o.KeyFrameEvery = KeyFrameEdit->value();
  o.DataRate = int64_t(DataRateEdit->value()) * 1000;
  return o;
}

bool ShowCompressDialog(QWidget* Owner, TCompressOptions& Options) {
  TCompressDialog dlg(Owner, Options);
  if (dlg.exec() != QDialog::Accepted) return false;
  Options = dlg.Options();
  return true;
}
