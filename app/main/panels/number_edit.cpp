/*
 * Parses number text and provides a line edit that remembers the exact value the program set.
 * SetValue keeps the value and the text shown for it. Value returns the kept value while the text
 * still equals that text, else parses the text. Any text change clears the red invalid mark.
 */
#include "app/main/panels/number_edit.h"

#include <charconv>
#include <cmath>

#include "base/text_utils.h"

namespace {
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}
}  // namespace

std::optional<double> ParseNumberText(const std::string& text) {
  std::string s = Trimmed(FixDecimalSeparator(text, '.'));
  // from_chars rejects a leading '+', so one is removed here.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return std::nullopt;
  // Only digits, one sign, separator and exponent: from_chars alone would also take "inf" and "nan".
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // All text must be consumed: "1e" parses as 1 but leaves the "e", so it is rejected; "1e999" is
  // out of range and rejected too.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int64_t> ParseDigitsText(const std::string& text, int64_t cap) {
  const std::string s = Trimmed(text);
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // Cap 100, "12345": v becomes 1, 12, 123, then stops growing, and 100 is returned.
    if (v < cap) v = v * 10 + (c - '0');  // stops growing at the cap: no overflow for long text
  }
  return v > cap ? cap : v;
}

TNumberEdit::TNumberEdit(const QString& objectName, const QString& label, QWidget* parent)
    : QLineEdit(parent), FLabel(label) {
  setObjectName(objectName);
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (FInvalid) SetInvalid(false);
  });
}

void TNumberEdit::SetValue(double v) { SetValue(v, QString::fromStdString(FloatToText1(v))); }

void TNumberEdit::SetValue(double v, const QString& shown) {
  FShown = shown;
  FExact = v;
  // A non-finite value is shown but not kept, so Value parses the shown text instead.
  FHasExact = std::isfinite(v);
  setText(FShown);
  SetInvalid(false);
}

void TNumberEdit::SetPlainText(const QString& text) {
  FHasExact = false;
  FShown.clear();
  setText(text);
  SetInvalid(false);
}

std::optional<double> TNumberEdit::Value() const {
  // Typing the shown text back exactly brings the kept value back too.
  if (FHasExact && text() == FShown) return FExact;
  return ParseNumberText(text().toStdString());
}

void TNumberEdit::SetInvalid(bool invalid) {
  FInvalid = invalid;
  // An empty style sheet restores the field's normal look.
  setStyleSheet(invalid ? "QLineEdit { color: rgb(220, 0, 0); border: 1px solid rgb(220, 0, 0); }" : QString());
}

void TNumberEdit::RestoreState(const TNumberEditState& s) {
  setText(s.Text);
  FShown = s.Shown;
  FExact = s.Exact;
  FHasExact = s.HasExact;
  SetInvalid(false);
}
