#pragma once
// A collapsible panel of the left column: a caption bar that expands or collapses the body.
// The expand and collapse events run for changes made in code as well as by the user, so the
// editing mode always follows what the column shows.
#include <QWidget>
#include <functional>

class QToolButton;
class QVBoxLayout;

class TCategoryPanel : public QWidget {
  Q_OBJECT
 public:
  TCategoryPanel(const QString& objectName, const QString& caption, QWidget* parent);

  QString Caption() const;
  void SetCaption(const QString& caption);
  bool Expanded() const { return FExpanded; }
  // Both run the matching event when the state changes; nothing happens when it is already so.
  void Expand();
  void Collapse();
  void SetExpanded(bool expanded);

  QWidget* Body() const { return FBody; }
  QVBoxLayout* BodyLayout() const { return FBodyLayout; }
  QToolButton* Header() const { return FHeader; }

  std::function<void()> OnExpand;
  std::function<void()> OnCollapse;

 private:
  void ShowState();

  QToolButton* FHeader;
  QWidget* FBody;
  QVBoxLayout* FBodyLayout;
  bool FExpanded = false;
};
