/*
 * Builds the project widgets and gives them no behaviour. A group box holds the four project
 * command buttons in a two-by-two grid. A properties panel stacks captioned line edits, a
 * logo-file row of one edit and three tool buttons, and two date captions with their values. Each
 * widget kept in a field gets an object name equal to the field's name, and the fields are public,
 * so whoever owns these widgets connects and fills them.
 */
#include "app/main/panels/project_panel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

void TDblClickLabel::mouseDoubleClickEvent(QMouseEvent* e) {
  // QLabel's own handling runs first and the signal follows, so listeners run after the base class
  // has seen the event.
  QLabel::mouseDoubleClickEvent(e);
  emit doubleClicked();
}

TProjectGroup::TProjectGroup(QWidget* parent) : QGroupBox("Project", parent) {
  setObjectName("ProjectGroup");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(3, 3, 3, 3);
  grid->setSpacing(2);
  // Each button stretches across its cell and keeps a fixed height, so the two columns share the
  // box's width.
  auto button = [this, grid](const char* name, const char* text, int row, int col) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(b, row, col);
    return b;
  };
  NewBt = button("NewBt", "New", 0, 0);
  LoadProjectBt = button("LoadProjectBt", "Open", 0, 1);
  SaveProjectBt = button("SaveProjectBt", "Save", 1, 0);
  SaveProjectAsBt = button("SaveProjectAsBt", "Save as", 1, 1);
}

TProjectPanel::TProjectPanel(QWidget* parent) : TCategoryPanel("ProjectPanel", "Project properties", parent) {
  QVBoxLayout* body = BodyLayout();
  // Each caption is a plain QLabel above its edit; only the edit is kept and named.
  auto edit = [this, body](const char* name, const char* label) {
    body->addWidget(new QLabel(label, Body()));
    auto* e = new QLineEdit(Body());
    e->setObjectName(name);
    body->addWidget(e);
    return e;
  };
  TitleEdit = edit("TitleEdit", "Title");
  DescriptionEdit = edit("DescriptionEdit", "Description");
  CommentsEdit = edit("CommentsEdit", "Comments");
  AuthorEdit = edit("AuthorEdit", "Author");
  CompanyEdit = edit("CompanyEdit", "Company");

  // A TDblClickLabel rather than a QLabel, so this caption can emit doubleClicked.
  Label59 = new TDblClickLabel("Logo image file", Body());
  Label59->setObjectName("Label59");
  body->addWidget(Label59);
  auto* row = new QHBoxLayout();
  row->setSpacing(2);
  LogoFileEdit = new QLineEdit(Body());
  LogoFileEdit->setObjectName("LogoFileEdit");
  LogoFileEdit->setMinimumWidth(60);
  // Stretch 1 gives the edit the row's spare width, while the tool buttons keep their fixed 24 by
  // 22 size.
  row->addWidget(LogoFileEdit, 1);
  QStyle* style = QApplication::style();
  auto tool = [this, row, style](const char* name, QStyle::StandardPixmap icon, const char* text, const char* hint) {
    auto* b = new QToolButton(Body());
    b->setObjectName(name);
    b->setIcon(style->standardIcon(icon));
    b->setText(text);
    b->setToolTip(hint);
    b->setFixedSize(24, 22);
    row->addWidget(b);
    return b;
  };
  LogoOpenBt = tool("LogoOpenBt", QStyle::SP_DialogOpenButton, "...", "Select image file...");
  LogoApplyBt = tool("LogoApplyBt", QStyle::SP_DialogApplyButton, "Apply", "Apply this logo");
  LogoClearBt = tool("LogoClearBt", QStyle::SP_DialogDiscardButton, "Clear", "Clear logo");
  // Apply and Clear start disabled: until the edit or the project fills them, there is no name to
  // apply and no logo to clear.
  LogoApplyBt->setEnabled(false);
  LogoClearBt->setEnabled(false);
  body->addLayout(row);

  // Each date under its caption, so that both fit the column.
  auto date = [this, body](const char* name, const char* caption) {
    body->addWidget(new QLabel(caption, Body()));
    // The value label starts empty and is indented under its caption; its text is set from
    // outside.
    auto* l = new QLabel(Body());
    l->setObjectName(name);
    l->setIndent(8);
    body->addWidget(l);
    return l;
  };
  CreatedLabel = date("CreatedLabel", "Creation date");
  ModifiedLabel = date("ModifiedLabel", "Modification date");
}
