#pragma once
// Plain message boxes. The program shows them with Qt; tests install a recorder instead.
#include <string>
#include <vector>

enum class TMsgIcon { None, Information, Warning, Error, Question };

class IMessageBoxes {
 public:
  virtual ~IMessageBoxes() = default;
  // A box with an OK button and no owner window.
  virtual void Show(const std::string& text, const std::string& caption, TMsgIcon icon) = 0;
};

// The boxes in use; a recorder until the program installs its own.
IMessageBoxes& MessageBoxes();
void SetMessageBoxes(IMessageBoxes* boxes);  // nullptr restores the recorder

inline void ShowMessageBox(const std::string& text, const std::string& caption, TMsgIcon icon = TMsgIcon::None) {
  MessageBoxes().Show(text, caption, icon);
}

// Keeps every box it is asked to show, for tests.
class TRecordedMessageBoxes : public IMessageBoxes {
 public:
  struct Box { std::string Text, Caption; TMsgIcon Icon; };
  void Show(const std::string& text, const std::string& caption, TMsgIcon icon) override;
  std::vector<Box> Take();
 private:
  std::vector<Box> FBoxes;
};
TRecordedMessageBoxes& RecordedMessageBoxes();
