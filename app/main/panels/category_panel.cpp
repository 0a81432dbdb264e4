#include "app/main/panels/category_panel.h"

#include <QToolButton>
#include <QVBoxLayout>

TCategoryPanel::TCategoryPanel(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent) {
  setObjectName(objectName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FHeader = new QToolButton(this);
  FHeader->setObjectName(objectName + "Header");
  FHeader->setText(caption);
  FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FHeader->setAutoRaise(false);
  FHeader->setStyleSheet("QToolButton { text-align: left; font-weight: bold; padding: 3px; }");
  layout->addWidget(FHeader);
  FBody = new QWidget(this);
  FBody->setObjectName(objectName + "Body");
  FBodyLayout = new QVBoxLayout(FBody);
  FBodyLayout->setContentsMargins(4, 4, 4, 6);
  FBodyLayout->setSpacing(3);
  layout->addWidget(FBody);
  ShowState();
  connect(FHeader, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });
}

QString TCategoryPanel::Caption() const { return FHeader->text(); }

void TCategoryPanel::SetCaption(const QString& caption) { FHeader->setText(caption); }

void TCategoryPanel::Expand() { SetExpanded(true); }

void TCategoryPanel::Collapse() { SetExpanded(false); }

void TCategoryPanel::SetExpanded(bool expanded) {
  if (expanded == FExpanded) return;
  FExpanded = expanded;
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
