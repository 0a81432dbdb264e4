// The object panels: their controls and layout.
#include "app/main/panels/object_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/main/panels/category_panel.h"
#include "app/main/panels/dev_type_picker.h"
#include "app/main/panels/number_edit.h"
#include "resources/resources.h"

namespace {

// Item order is the colour index that every colour combo stores, since AddColorCombo adds these in
// turn: index 6 is "White", which the light panel preselects.
const char* const ColorNames[] = {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "White"};

// Line styles with a sample drawn in U+2012 (figure dash) and U+02D6 (modifier plus).
const char* const LineStyleNames[] = {
    "Continuous    \u2012\u2012\u2012",
    "Dash    \u2012 \u2012 \u2012",
    "Dash dot    \u2012 \u02D6  \u2012 \u02D6",
    "Dash double-dot    \u2012 \u02D6  \u02D6  \u2012 \u02D6  \u02D6",
    "Dot    \u02D6  \u02D6  \u02D6",
};

// The tool tip of every pick button made by AddPickButton.
const char* const PickHint = "Pick the position by pointing the floor";

// Returns the thumbnail for a device with no known type: the "question" resource decoded as BMP,
// converted to RGB888 and stretched to 64 by 64 whatever its aspect, the size of the fixed
// DevImage label. When the resource is absent or does not decode, the image stays null and a plain
// grey 64 by 64 RGB888 square is returned instead, so callers always get a non-null image of that
// size.
QImage LoadQuestThumb() {
  QImage img;
  if (TResource r = FindResource("question")) img.loadFromData(r.Data, static_cast<int>(r.Size), "BMP");
  if (img.isNull()) {
    img = QImage(64, 64, QImage::Format_RGB888);
    img.fill(Qt::gray);
    return img;
  }
  return img.convertToFormat(QImage::Format_RGB888).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A line-style list as wide as the column allows: its longest sample would push the panel out of it.
void NarrowStyleCombo(QComboBox* c) {
  // With this policy the size hint comes from the minimum contents length, here 12 characters,
  // instead of from the widest item.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(12);
}

// The label is parented to the given widget, which owns and deletes it.
QLabel* SmallLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  return l;
}

// A push button whose caption breaks between words when the column is too narrow for it in one
// line; text() stays the whole caption (for the accessibility interface too).
class TWrapButton : public QPushButton {
 public:
  // A fixed vertical policy makes the layout give exactly sizeHint().height(), and that height
  // follows the number of lines the present width needs.
  TWrapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  // One line wide, as tall as the lines its present width needs.
  QSize sizeHint() const override {
    // The width is the caption on one line, so a wide column keeps it on one line. The height is
    // measured for the caption broken at width() minus Padding. For example, at a width where the
    // words fall into two lines, the height is that of a two-line label plus the style's margins.
    return {LabelSize(text()).width(), LabelSize(Lines(width() - Padding)).height()};
  }
  // As narrow as its longest word.
  QSize minimumSizeHint() const override {
    int w = 0;
    // Splits on single spaces and keeps the widest word's advance. Padding is added back so that
    // Lines() gets at least that word's width as room. The height is sizeHint's for the present
    // width.
    for (const QString& word : text().split(' ')) w = std::max(w, fontMetrics().horizontalAdvance(word));
    return {w + Padding, sizeHint().height()};
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QPushButton::resizeEvent(e);
    // Another width may need another number of lines: the layout asks for the height again.
    if (e->size().width() != e->oldSize().width()) updateGeometry();
  }
  // Draws the same CE_PushButton control that QPushButton would. Only the option's text is
  // replaced by the lines for the present width; the widget's own text is left as it is.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = Lines(width() - Padding);
    p.drawControl(QStyle::CE_PushButton, opt);
  }

 private:
  // Room taken by the style's frame and margins around the caption. Lines() gets width() minus
  // this, and minimumSizeHint adds it back to the longest word.
  static constexpr int Padding = 16;
  // The caption broken into lines no wider than `room`, a word too long for it on a line of its own.
  QString Lines(int room) const {
    QStringList lines;
    // Fills lines greedily: a word joins the last line when the joined text still fits in room,
    // otherwise it starts a new line, and the first word always starts one. For example, with room
    // for "Convert video" but not "Convert video to", the caption gives "Convert video" and then
    // "to VID format" if that fits. A room of zero or less puts every word on its own line.
    for (const QString& word : text().split(' ')) {
      if (!lines.isEmpty() && fontMetrics().horizontalAdvance(lines.last() + ' ' + word) <= room)
        lines.last() += ' ' + word;
      else
        lines.append(word);
    }
    return lines.join('\n');
  }
  QSize LabelSize(const QString& lines) const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // TextShowMnemonic measures an ampersand as a mnemonic marker rather than as a character, the
    // way a push button draws it. sizeFromContents then adds the style's bevel and margins to the
    // text size.
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, lines);
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, text, this);
  }
};

}  // namespace

TObjectPanels::TObjectPanels(QWidget* parent, QOpenGLWidget* view, QWidget* pickerHost)
    : QWidget(parent), FView(view) {
  setObjectName("ObjectPanels");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  FQuestThumb = LoadQuestThumb();

  // Build order is layout order, top to bottom, with display before light. Each Build call appends
  // one entry to FPanels, and these seven calls fill its seven slots exactly.
  BuildFloorPanel();
  BuildDevicePanel();
  BuildNodePanel();
  BuildWirePanel();
  BuildLinkPanel();
  BuildDisplayPanel();
  BuildLightPanel();

  // FitToColumn must follow every Build call, because it finds the controls with findChildren. The
  // picker is made after it, so even when the picker is a child of this widget, its combos and
  // buttons keep their own sizes.
  FitToColumn();

  // Without a pickerHost, the picker becomes a child of the panels widget itself.
  FPicker = new TDevTypePanel(pickerHost ? pickerHost : this);
  FPicker->OnClose = [this] { CloseDevTypePanelBtClick(); };
  // Choosing a type stores its identifier as the value ChosenDevType reports, shows that type on
  // the device panel, and then closes the picker.
  FPicker->OnChoose = [this](uint32_t uid, const QImage&) {
    FDevUID = uid;
    ShowDevType(uid);
    ClosePicker();
  };
}

void TObjectPanels::FitToColumn() {
  // Combo boxes take the column's width rather than their longest item's (the line-style samples are
  // long); buttons need their caption, not the style's wider default.
  for (QComboBox* c : findChildren<QComboBox*>()) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(4);
  }
  // The minimum is the caption's advance plus 16, the same padding TWrapButton uses.
  // VidConverterBt is left out because a minimum as wide as its whole caption would stop it from
  // narrowing and wrapping.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b != VidConverterBt) b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
}

// Registers a panel: it goes into the vertical layout below the earlier ones, and its create mode
// and both captions go into the next FPanels slot. The lambda captures createMode by value, so
// expanding a panel calls PanelExpand with that panel's own create mode.
TCategoryPanel* TObjectPanels::AddPanel(const char* name, TAct createMode, const char* createCaption,
                                        const char* editCaption) {
  auto* p = new TCategoryPanel(name, createCaption, this);
  layout()->addWidget(p);
  FPanels[FPanelCount++] = TPanelDef{p, createMode, createCaption, editCaption};
  p->OnExpand = [this, createMode] { PanelExpand(createMode); };
  p->OnCollapse = [this] { PanelCollapse(); };
  return p;
}

// Puts a label row and then one grid row: axis labels in columns 0, 2 and 4, and number fields in
// columns 1, 3 and 5. Each field's object name is prefix, axis and "Edit", so prefix "Floor" gives
// FloorXEdit, FloorYEdit and FloorZEdit.
TObjectPanels::TPosEdits TObjectPanels::AddPosEdits(TCategoryPanel* p, const QString& prefix, const QString& label) {
  p->BodyLayout()->addWidget(SmallLabel(label, p->Body()));
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(3);
  TPosEdits e;
  // Pointers to the struct's members let one loop create and store all three fields.
  TNumberEdit** fields[3] = {&e.X, &e.Y, &e.Z};
  const char* axes[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(SmallLabel(axes[i], p->Body()), 0, i * 2);
    *fields[i] = new TNumberEdit(prefix + axes[i] + "Edit", axes[i], p->Body());
    (*fields[i])->setMinimumWidth(40);
    grid->addWidget(*fields[i], 0, i * 2 + 1);
  }
  p->BodyLayout()->addLayout(grid);
  return e;
}

// The button is created but not placed; the caller puts it in its row. toggled fires on every
// change of the checked state, whether pressed or raised and whether by the user or by code. Each
// change runs PickPosBtClick with this button as the sender.
QToolButton* TObjectPanels::AddPickButton(TCategoryPanel* p, const char* name) {
  auto* b = new QToolButton(p->Body());
  b->setObjectName(name);
  b->setText("Pick");
  b->setToolTip(PickHint);
  b->setCheckable(true);
  connect(b, &QToolButton::toggled, this, [this, b] { PickPosBtClick(b); });
  return b;
}

// Only creates and names the button; the caller adds it to a row and connects clicked.
QPushButton* TObjectPanels::AddApplyButton(TCategoryPanel* p, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, p->Body());
  b->setObjectName(name);
  return b;
}

// Builds a row with the label and a combo that takes the remaining width (stretch 1), listing
// ColorNames in order.
QComboBox* TObjectPanels::AddColorCombo(TCategoryPanel* p, const char* name, const char* label) {
  auto* row = new QHBoxLayout();
  row->addWidget(SmallLabel(label, p->Body()));
  auto* c = new QComboBox(p->Body());
  c->setObjectName(name);
  for (const char* n : ColorNames) c->addItem(n);
  row->addWidget(c, 1);
  p->BodyLayout()->addLayout(row);
  return c;
}

// The label and the edit each take their own row of the panel body, label above.
QLineEdit* TObjectPanels::AddLineEdit(TCategoryPanel* p, const char* name, const char* label) {
  p->BodyLayout()->addWidget(SmallLabel(label, p->Body()));
  auto* e = new QLineEdit(p->Body());
  e->setObjectName(name);
  p->BodyLayout()->addWidget(e);
  return e;
}

void TObjectPanels::BuildFloorPanel() {
  TCategoryPanel* p = AddPanel("FloorPanel", ActCreateFloor, "Create Floor", "Edit existing Floor, ID:");
  FloorPos = AddPosEdits(p, "Floor", "Location (center)");
  p->BodyLayout()->addWidget(SmallLabel("Size", p->Body()));
  auto* size = new QGridLayout();
  FloorWEdit = new TNumberEdit("FloorWEdit", "Width", p->Body());
  FloorHEdit = new TNumberEdit("FloorHEdit", "Height", p->Body());
  // The pattern [0-9]* also matches an empty text, so clearing a field is allowed. A minus sign, a
  // point or a letter is refused, and inputRejected then reports it.
  for (TNumberEdit* e : {FloorWEdit, FloorHEdit}) {
    // Digits only; a keystroke the field cannot take is refused with a message, never silently.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    // Capturing e lets the one handler name the very field that refused the input.
    connect(e, &QLineEdit::inputRejected, this, [this, e] { ReportRefusedInput(e); });
  }
  size->addWidget(SmallLabel("W", p->Body()), 0, 0);
  size->addWidget(FloorWEdit, 0, 1);
  size->addWidget(SmallLabel("H", p->Body()), 0, 2);
  size->addWidget(FloorHEdit, 0, 3);
  p->BodyLayout()->addLayout(size);
  FloorNameEdit = AddLineEdit(p, "FloorNameEdit", "Name");
  FloorDescEdit = AddLineEdit(p, "FloorDescEdit", "Description");
  auto* tex = new QHBoxLayout();
  tex->addWidget(SmallLabel("Texture", p->Body()));
  FloorTexCombo = new QComboBox(p->Body());
  FloorTexCombo->setObjectName("FloorTexCombo");
  for (const char* n : FloorTexNames) FloorTexCombo->addItem(n);
  tex->addWidget(FloorTexCombo, 1);
  p->BodyLayout()->addLayout(tex);
  FloorColorCombo = AddColorCombo(p, "FloorColorCombo", "Color");
  auto* row = new QHBoxLayout();
  FloorPickPosBt = AddPickButton(p, "FloorPickPosBt");
  // Broadcast is checkable like the pick button but is made here, not by AddPickButton. It
  // therefore has no PickPosBtClick connection, and its only handler is the lambda below.
  BroadcastFloorPosBt = new QToolButton(p->Body());
  BroadcastFloorPosBt->setObjectName("BroadcastFloorPosBt");
  BroadcastFloorPosBt->setText("Broadcast");
  BroadcastFloorPosBt->setToolTip("Update the position of all objects on this floor.");
  BroadcastFloorPosBt->setCheckable(true);
  // Uses the default "Apply" caption.
  ApplyFloorBt = AddApplyButton(p, "ApplyFloorBt");
  row->addWidget(FloorPickPosBt);
  row->addWidget(BroadcastFloorPosBt);
  row->addStretch(1);
  row->addWidget(ApplyFloorBt);
  p->BodyLayout()->addLayout(row);
  // One group with the pick button: pressing either raises the other; both may be up.
  connect(BroadcastFloorPosBt, &QToolButton::toggled, this, [this](bool down) {
    // Only a press acts; raising Broadcast leaves the pick button alone. If the pick button is
    // down, it is raised first and PickPosBtClick then runs as for a raised button.
    if (down && FloorPickPosBt->isChecked()) {
      // A running pick ends as if its button had been raised, so the panel gets its values back.
      SetDown(FloorPickPosBt, false);
      PickPosBtClick(FloorPickPosBt);
    }
  });
  connect(ApplyFloorBt, &QPushButton::clicked, this, [this] { ApplyFloorBtClick(); });
}

void TObjectPanels::BuildDevicePanel() {
  TCategoryPanel* p = AddPanel("DevicePanel", ActCreateDevice, "Create Device", "Edit existing Device, ID:");
  DevPos = AddPosEdits(p, "Dev", "Location");
  // Plain text, so a floor name shown here is never taken as rich-text markup.
  DevFloorLabel = new QLabel("<not assigned>", p->Body());
  DevFloorLabel->setObjectName("DevFloorLabel");
  DevFloorLabel->setTextFormat(Qt::PlainText);
  p->BodyLayout()->addWidget(DevFloorLabel);
  auto* typeRow = new QHBoxLayout();
  DevImage = new QLabel(p->Body());
  DevImage->setObjectName("DevImage");
  // Fixed at 64 by 64, the size LoadQuestThumb gives the thumbnail.
  DevImage->setFixedSize(64, 64);
  DevImage->setFrameShape(QFrame::Box);
  typeRow->addWidget(DevImage);
  auto* typeCol = new QVBoxLayout();
  ShowDevPanelBt = new QToolButton(p->Body());
  ShowDevPanelBt->setObjectName("ShowDevPanelBt");
  ShowDevPanelBt->setText("Type");
  ShowDevPanelBt->setCheckable(true);
  typeCol->addWidget(ShowDevPanelBt);
  typeCol->addWidget(SmallLabel("Rotation (CW)", p->Body()));
  DevTexRotCombo = new QComboBox(p->Body());
  DevTexRotCombo->setObjectName("DevTexRotCombo");
  // The item index times 90 is the clockwise angle, so index 2 is 180 degrees.
  for (const char* n : {"0\u00B0", "90\u00B0", "180\u00B0", "270\u00B0"}) DevTexRotCombo->addItem(n);
  typeCol->addWidget(DevTexRotCombo);
  typeRow->addLayout(typeCol, 1);
  p->BodyLayout()->addLayout(typeRow);
  DevNameEdit = AddLineEdit(p, "DevNameEdit", "Name");
  DevDescEdit = AddLineEdit(p, "DevDescEdit", "Description");
  DevColorCombo = AddColorCombo(p, "DevColorCombo", "Color");
  auto* row = new QHBoxLayout();
  DevicePickPosBt = AddPickButton(p, "DevicePickPosBt");
  ApplyDeviceBt = AddApplyButton(p, "ApplyDeviceBt");
  row->addWidget(DevicePickPosBt);
  row->addStretch(1);
  row->addWidget(ApplyDeviceBt);
  p->BodyLayout()->addLayout(row);
  // Runs once the controls exist, so the device panel starts by showing type 0, the same value
  // FDevUID starts with.
  ShowDevType(0);
  // One group with the pick button: pressing either raises the other; both may be up.
  connect(ShowDevPanelBt, &QToolButton::toggled, this, [this](bool down) {
    // Every toggle of Type, down or up, ends in ShowDevPanelBtClick. Only a press first ends a
    // running pick, by raising DevicePickPosBt and running its raised-button handler.
    if (down && DevicePickPosBt->isChecked()) {
      SetDown(DevicePickPosBt, false);
      PickPosBtClick(DevicePickPosBt);
    }
    ShowDevPanelBtClick();
  });
  connect(ApplyDeviceBt, &QPushButton::clicked, this, [this] { ApplyDeviceBtClick(); });
}

void TObjectPanels::BuildNodePanel() {
  TCategoryPanel* p = AddPanel("NodePanel", ActCreateNode, "Create Node", "Edit existing Node, ID:");
  NodePos = AddPosEdits(p, "Node", "Location");
  NodeFloorLabel = new QLabel("<not assigned>", p->Body());
  NodeFloorLabel->setObjectName("NodeFloorLabel");
  NodeFloorLabel->setTextFormat(Qt::PlainText);
  p->BodyLayout()->addWidget(NodeFloorLabel);
  NodeLabelEdit = AddLineEdit(p, "NodeLabelEdit", "Label");
  NodeColorCombo = AddColorCombo(p, "NodeColorCombo", "Color");
  NodeConcealableCheck = new QCheckBox("Concealable", p->Body());
  NodeConcealableCheck->setObjectName("NodeConcealableCheck");
  // New nodes start as concealable.
  NodeConcealableCheck->setChecked(true);
  p->BodyLayout()->addWidget(NodeConcealableCheck);
  auto* row = new QHBoxLayout();
  NodePickPosBt = AddPickButton(p, "NodePickPosBt");
  ApplyNodeBt = AddApplyButton(p, "ApplyNodeBt");
  row->addWidget(NodePickPosBt);
  row->addStretch(1);
  row->addWidget(ApplyNodeBt);
  p->BodyLayout()->addLayout(row);
  connect(ApplyNodeBt, &QPushButton::clicked, this, [this] { ApplyNodeBtClick(); });
}

// The link, light and display panels are laid out here; their Apply buttons act once the scene
// has those objects.
void TObjectPanels::BuildWirePanel() {
  // The wire panel has no position fields, floor label or pick button; its last row holds only
  // Apply, pushed right by the stretch.
  TCategoryPanel* p = AddPanel("WirePanel", ActCreateWire, "Create Wire", "Edit existing Wire, ID:");
  WireColorCombo = AddColorCombo(p, "WireColorCombo", "Color");
  auto* typeRow = new QHBoxLayout();
  typeRow->addWidget(SmallLabel("Type", p->Body()));
  WireTypeCombo = new QComboBox(p->Body());
  WireTypeCombo->setObjectName("WireTypeCombo");
  // Decoded as UTF-8 so that the dash and plus samples show as those characters.
  for (const char* n : LineStyleNames) WireTypeCombo->addItem(QString::fromUtf8(n));
  NarrowStyleCombo(WireTypeCombo);
  typeRow->addWidget(WireTypeCombo, 1);
  p->BodyLayout()->addLayout(typeRow);
  ReverseWireCheck = new QCheckBox("Reverse path", p->Body());
  ReverseWireCheck->setObjectName("ReverseWireCheck");
  p->BodyLayout()->addWidget(ReverseWireCheck);
  auto* row = new QHBoxLayout();
  ApplyWireBt = AddApplyButton(p, "ApplyWireBt");
  row->addStretch(1);
  row->addWidget(ApplyWireBt);
  p->BodyLayout()->addLayout(row);
  connect(ApplyWireBt, &QPushButton::clicked, this, [this] { ApplyWireBtClick(); });
}

void TObjectPanels::BuildLinkPanel() {
  TCategoryPanel* p = AddPanel("LinkPanel", ActCreateLink, "Create Link", "Edit existing Link, ID:");
  LinkColorCombo = AddColorCombo(p, "LinkColorCombo", "Color");
  auto* typeRow = new QHBoxLayout();
  typeRow->addWidget(SmallLabel("Type", p->Body()));
  LinkTypeCombo = new QComboBox(p->Body());
  LinkTypeCombo->setObjectName("LinkTypeCombo");
  for (const char* n : LineStyleNames) LinkTypeCombo->addItem(QString::fromUtf8(n));
  NarrowStyleCombo(LinkTypeCombo);
  typeRow->addWidget(LinkTypeCombo, 1);
  p->BodyLayout()->addLayout(typeRow);
  auto* row = new QHBoxLayout();
  // Delete is made with the Apply helper but given its own caption, and it sits on the left of the
  // row, apart from Apply on the right.
  DeleteLinkBt = AddApplyButton(p, "DeleteLinkBt", "Delete");
  DeleteLinkBt->setToolTip("Delete existing link");
  ApplyLinkBt = AddApplyButton(p, "ApplyLinkBt");
  row->addWidget(DeleteLinkBt);
  row->addStretch(1);
  row->addWidget(ApplyLinkBt);
  p->BodyLayout()->addLayout(row);
  connect(ApplyLinkBt, &QPushButton::clicked, this, [this] { ApplyLinkBtClick(); });
  connect(DeleteLinkBt, &QPushButton::clicked, this, [this] { DeleteLinkBtClick(); });
}

void TObjectPanels::BuildLightPanel() {
  TCategoryPanel* p = AddPanel("LightPanel", ActCreateLight, "Create Light", "Edit existing Light, ID:");
  LightPos = AddPosEdits(p, "Light", "Location");
  LightFloorLabel = new QLabel("<not assigned>", p->Body());
  LightFloorLabel->setObjectName("LightFloorLabel");
  LightFloorLabel->setTextFormat(Qt::PlainText);
  p->BodyLayout()->addWidget(LightFloorLabel);
  auto* h = new QHBoxLayout();
  h->addWidget(SmallLabel("Height:", p->Body()));
  LightHeightEdit = new TNumberEdit("LightHeightEdit", "Height", p->Body());
  h->addWidget(LightHeightEdit, 1);
  p->BodyLayout()->addLayout(h);
  LightActiveCheck = new QCheckBox("Turn on the light", p->Body());
  LightActiveCheck->setObjectName("LightActiveCheck");
  LightActiveCheck->setChecked(true);
  p->BodyLayout()->addWidget(LightActiveCheck);
  LightColorCombo = AddColorCombo(p, "LightColorCombo", "Color");
  // Index 6 of ColorNames, "White", is the default light colour.
  LightColorCombo->setCurrentIndex(6);
  p->BodyLayout()->addWidget(SmallLabel("Intensity", p->Body()));
  LightLevelTrack = new QSlider(Qt::Horizontal, p->Body());
  LightLevelTrack->setObjectName("LightLevelTrack");
  // Intensity is a percentage from 20 to 100, with a tick every 10 points (nine ticks), and it
  // starts at 60.
  LightLevelTrack->setRange(20, 100);
  LightLevelTrack->setTickInterval(10);
  LightLevelTrack->setTickPosition(QSlider::TicksBelow);
  LightLevelTrack->setValue(60);
  p->BodyLayout()->addWidget(LightLevelTrack);
  auto* row = new QHBoxLayout();
  LightPickPosBt = AddPickButton(p, "LightPickPosBt");
  ApplyLightBt = AddApplyButton(p, "ApplyLightBt");
  row->addWidget(LightPickPosBt);
  row->addStretch(1);
  row->addWidget(ApplyLightBt);
  p->BodyLayout()->addLayout(row);
  connect(ApplyLightBt, &QPushButton::clicked, this, [this] { ApplyLightBtClick(); });
}

void TObjectPanels::BuildDisplayPanel() {
  TCategoryPanel* p = AddPanel("DisplayPanel", ActCreateDisplay, "Create Display", "Edit existing Display, ID:");
  DisPos = AddPosEdits(p, "Dis", "Location");
  DisFloorLabel = new QLabel("<not assigned>", p->Body());
  DisFloorLabel->setObjectName("DisFloorLabel");
  DisFloorLabel->setTextFormat(Qt::PlainText);
  p->BodyLayout()->addWidget(DisFloorLabel);
  DisNameEdit = AddLineEdit(p, "DisNameEdit", "Name");
  DisDescEdit = AddLineEdit(p, "DisDescEdit", "Description");
  auto* kind = new QHBoxLayout();
  kind->addWidget(SmallLabel("Content", p->Body()));
  DisKindCombo = new QComboBox(p->Body());
  DisKindCombo->setObjectName("DisKindCombo");
  for (const char* n : {"Blank", "Picture JPEG", "Video VID"}) DisKindCombo->addItem(n);
  kind->addWidget(DisKindCombo, 1);
  p->BodyLayout()->addLayout(kind);
  auto* play = new QHBoxLayout();
  DisAutoPlayCheck = new QCheckBox("Auto play", p->Body());
  DisAutoPlayCheck->setObjectName("DisAutoPlayCheck");
  DisLoopPlayCheck = new QCheckBox("Looped play", p->Body());
  DisLoopPlayCheck->setObjectName("DisLoopPlayCheck");
  play->addWidget(DisAutoPlayCheck);
  play->addWidget(DisLoopPlayCheck);
  p->BodyLayout()->addLayout(play);
  // Adds a label row, then a row with the path edit (stretched) and a "..." button. edit and bt
  // are references, so the new widgets land in the member fields passed in.
  auto fileRow = [this, p](const char* label, const char* editName, const char* btName, QLineEdit*& edit,
                           QToolButton*& bt) {
    p->BodyLayout()->addWidget(SmallLabel(label, p->Body()));
    auto* r = new QHBoxLayout();
    edit = new QLineEdit(p->Body());
    edit->setObjectName(editName);
    bt = new QToolButton(p->Body());
    bt->setObjectName(btName);
    bt->setText("...");
    r->addWidget(edit, 1);
    r->addWidget(bt);
    p->BodyLayout()->addLayout(r);
  };
  fileRow("Picture", "DisPictureEdit", "DisSelPictureBt", DisPictureEdit, DisSelPictureBt);
  fileRow("Video", "DisVideoEdit", "DisSelVideoBt", DisVideoEdit, DisSelVideoBt);
  auto* rot = new QHBoxLayout();
  rot->addWidget(SmallLabel("Rotation angle (CW)", p->Body()));
  DisRotationEdit = new TNumberEdit("DisRotationEdit", "Rotation angle", p->Body());
  rot->addWidget(DisRotationEdit, 1);
  p->BodyLayout()->addLayout(rot);
  DisSelfIllumCheck = new QCheckBox("Self illumination", p->Body());
  DisSelfIllumCheck->setObjectName("DisSelfIllumCheck");
  p->BodyLayout()->addWidget(DisSelfIllumCheck);
  auto* row = new QHBoxLayout();
  DisplayPickPosBt = AddPickButton(p, "DisplayPickPosBt");
  ApplyDisplayBt = AddApplyButton(p, "ApplyDisplayBt");
  row->addWidget(DisplayPickPosBt);
  row->addStretch(1);
  row->addWidget(ApplyDisplayBt);
  p->BodyLayout()->addLayout(row);
  // The converter's long caption has a row of its own.
  VidConverterBt = new TWrapButton("Convert video to VID format", p->Body());
  VidConverterBt->setObjectName("VidConverterBt");
  p->BodyLayout()->addWidget(VidConverterBt);
  // Comes last because it sets tool tips on, and connects, the controls created above.
  ConnectDisplayPanel();
}

TCategoryPanel* TObjectPanels::Panel(TAct Mode) const {
  // Modes outside the create and edit range, ActNone among them, have no panel.
  if (Mode < ActCreateFloor || Mode > ActEditDisplay) return nullptr;
  // Odd modes create, and the even mode after each one edits the same kind, so an edit mode maps
  // to the create mode just below it. For example, mode 4 becomes 3, while 3 stays 3. The loop
  // then compares this with the create mode each panel registered in AddPanel.
  const TAct create = static_cast<TAct>(Mode % 2 == 1 ? Mode : Mode - 1);
  for (int i = 0; i < FPanelCount; ++i)
    if (FPanels[i].Create == create) return FPanels[i].Panel;
  return nullptr;
}
