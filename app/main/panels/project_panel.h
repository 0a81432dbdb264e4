#pragma once
// The project's controls: the box with New, Open, Save and Save as of the main panel, and the
// project-properties panel (title, description, comments, author, company, logo file, dates).
// Only widgets: the project commands (app/main/project_commands.h) give them their behaviour.
#include <QGroupBox>
#include <QLabel>

#include "app/main/panels/category_panel.h"

class QLineEdit;
class QPushButton;
class QToolButton;

class TProjectGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit TProjectGroup(QWidget* parent);
  QPushButton* NewBt;
  QPushButton* LoadProjectBt;
  QPushButton* SaveProjectBt;
  QPushButton* SaveProjectAsBt;
};

// A caption that answers a double click.
class TDblClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TProjectPanel : public TCategoryPanel {
  Q_OBJECT
 public:
  explicit TProjectPanel(QWidget* parent);
  QLineEdit* TitleEdit;
  QLineEdit* DescriptionEdit;
  QLineEdit* CommentsEdit;
  QLineEdit* AuthorEdit;
  QLineEdit* CompanyEdit;
  TDblClickLabel* Label59;  // "Logo image file"; a double click opens the about box
  QLineEdit* LogoFileEdit;
  QToolButton* LogoOpenBt;
  QToolButton* LogoApplyBt;
  QToolButton* LogoClearBt;
  QLabel* CreatedLabel;
  QLabel* ModifiedLabel;
};
