/*
 * Builds a collapsible panel of the left column: a bold caption button stacked over a body widget
 * whose layout takes the panel's contents. A click on the header toggles SetExpanded, which is
 * also the path for Expand and Collapse from code. It updates the arrow and the body's visibility
 * through ShowState, then runs OnExpand or OnCollapse. The header paints its own arrow and text,
 * shrinking the caption's font to fit.
 */
#include "app/main/panels/category_panel.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The caption bar: an arrow and the caption in bold. A caption too long for the column (an edit
// caption with its identifier) is drawn in a smaller size rather than cut off.
class TCategoryHeader : public QToolButton {
 public:
  explicit TCategoryHeader(QWidget* parent) : QToolButton(parent) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    // The preferred width fits the whole caption at the header's own font, after the arrow and
    // with one Pad on the right.
    return {TextLeft() + fontMetrics().horizontalAdvance(text()) + Pad, fontMetrics().height() + 2 * Pad};
  }
  QSize minimumSizeHint() const override {
    // The minimum width uses the smallest font FontFor can give, so the column may squeeze the
    // header below its full caption width.
    return {TextLeft() + QFontMetrics(FontFor(0)).horizontalAdvance(text()) + Pad, fontMetrics().height() + 2 * Pad};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // Text, arrow and icon are cleared so the style draws only the button's frame; arrow and
    // caption are drawn by hand below.
    opt.text.clear();
    opt.arrowType = Qt::NoArrow;
    opt.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow is a square two pixels smaller than a text line, Pad from the left edge and
    // centred vertically.
    const int a = fontMetrics().height() - 2;
    arrow.rect = QRect(Pad, (height() - a) / 2, a, a);
    p.drawPrimitive(arrowType() == Qt::DownArrow ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight,
                    arrow);
    const QRect textRect(TextLeft(), 0, width() - TextLeft() - Pad, height());
    p.setFont(FontFor(textRect.width()));
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(),
                          QPalette::ButtonText);
  }

 private:
  static constexpr int Pad = 4;
  static constexpr int SmallestPixels = 7;
  // The caption starts after the arrow's square plus a gap: Pad, the line height, then 2 pixels.
  int TextLeft() const { return Pad + fontMetrics().height() + 2; }
  // The header's font, made smaller until the caption fits `room` pixels (0: the smallest size).
  QFont FontFor(int room) const {
    QFont f = font();
    // pixelSize() is -1 for a font given in points; QFontInfo supplies the pixel size it actually
    // resolves to.
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // Steps the size down one pixel at a time until the caption fits or SmallestPixels is reached.
    // With room 0 it always goes to the smallest. A font already at 7 pixels or less is used as it
    // is.
    for (f.setPixelSize(px); px > SmallestPixels && (room == 0 || QFontMetrics(f).horizontalAdvance(text()) > room);
         f.setPixelSize(--px)) {
    }
    return f;
  }
};

}  // namespace

TCategoryPanel::TCategoryPanel(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent) {
  setObjectName(objectName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FHeader = new TCategoryHeader(this);
  FHeader->setObjectName(objectName + "Header");
  FHeader->setText(caption);
  FHeader->setAutoRaise(false);
  layout->addWidget(FHeader);
  FBody = new QWidget(this);
  FBody->setObjectName(objectName + "Body");
  FBodyLayout = new QVBoxLayout(FBody);
  FBodyLayout->setContentsMargins(4, 4, 4, 6);
  FBodyLayout->setSpacing(3);
  layout->addWidget(FBody);
  // Shows the initial collapsed state without running OnCollapse, since SetExpanded is not called.
  ShowState();
  connect(FHeader, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });
}

QString TCategoryPanel::Caption() const { return FHeader->text(); }

void TCategoryPanel::SetCaption(const QString& caption) { FHeader->setText(caption); }

void TCategoryPanel::Expand() { SetExpanded(true); }

void TCategoryPanel::Collapse() { SetExpanded(false); }

void TCategoryPanel::SetExpanded(bool expanded) {
  // The early return keeps a repeated Expand or Collapse from running the event again.
  if (expanded == FExpanded) return;
  FExpanded = expanded;
  // The arrow and the body are updated before the event runs, so its handler sees the new state.
  ShowState();
  if (expanded) {
    if (OnExpand) OnExpand();
  } else {
    if (OnCollapse) OnCollapse();
  }
}

void TCategoryPanel::ShowState() {
  FHeader->setArrowType(FExpanded ? Qt::DownArrow : Qt::RightArrow);
  FBody->setVisible(FExpanded);
}
