#pragma once
// Number fields of the object panels. They accept '.' or ',' as the decimal separator and show
// values with one decimal; a value set by the program is kept exactly while the user leaves the
// field alone, so showing it rounded never changes what Apply stores.
#include <QLineEdit>
#include <cstdint>
#include <optional>
#include <string>

// The number in `text` (either separator, blanks around it allowed); nothing when it is no finite number.
std::optional<double> ParseNumberText(const std::string& text);
// A whole number of digits only; values beyond `cap` read as `cap`. Nothing for empty or other text.
std::optional<int64_t> ParseDigitsText(const std::string& text, int64_t cap);

// What a field holds, to put it back exactly.
struct TNumberEditState {
  QString Text;
  QString Shown;
  double Exact = 0.0;
  bool HasExact = false;
};

class TNumberEdit : public QLineEdit {
  Q_OBJECT
 public:
  // `label` names the field in messages ("X", "Width").
  TNumberEdit(const QString& objectName, const QString& label, QWidget* parent);

  const QString& Label() const { return FLabel; }
  // Shows `v` with one decimal and keeps `v` itself until the text is changed.
  void SetValue(double v);
  // Shows `shown` for `v` (a height as a whole number) and keeps `v` itself, likewise.
  void SetValue(double v, const QString& shown);
  // Shows plain text ("0", "250", ""); the value is read from the text.
  void SetPlainText(const QString& text);
  // The field's value: the kept one while the text is what the program showed, else the text read
  // as a number. Nothing when the text is no number.
  std::optional<double> Value() const;
  // Marks the field as holding no number (red), until its text changes.
  void SetInvalid(bool invalid);
  bool Invalid() const { return FInvalid; }
  TNumberEditState SaveState() const { return {text(), FShown, FExact, FHasExact}; }
  void RestoreState(const TNumberEditState& s);

 private:
  QString FLabel;
  QString FShown;
  double FExact = 0.0;
  bool FHasExact = false;
  bool FInvalid = false;
};
