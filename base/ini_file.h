#pragma once
// An ini file as the Windows profile functions see it, kept line by line. A change touches only the
// line it changes: a value is rewritten in place, a missing key goes after the last line of its
// section, a missing section at the end of the text, and every other byte (comments, blank lines,
// unknown keys, their order and line endings) stays as it was.
//
// Reading follows the profile rules: section and key names are compared without regard to ASCII
// case and trimmed of blanks; a key line is "name=value" with the value trimmed and one pair of
// enclosing double quotes removed; lines starting with ';' are comments; other lines are ignored.
// When a section or a key occurs more than once, the first occurrence counts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TIniText {
 public:
  // Files beyond this size are not taken for settings.
  static constexpr size_t MaxBytes = 1 << 20;

  // Parses `bytes`. Text that is no ini file of ours (NUL or other control bytes, UTF-16 or UTF-32,
  // bytes that are no UTF-8, more than MaxBytes) gives nothing, and `why` says what is wrong.
  static std::optional<TIniText> Parse(std::string_view bytes, std::string* why = nullptr);

  // The value of `key` in `section`; nothing when either is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  // The number of key lines in the first section of that name (0 when it is missing).
  size_t KeyCount(std::string_view section) const;

  // Writes `key`=`value` into `section`. False, with nothing changed, when a name is empty or holds
  // a character the format cannot carry ('[', ']', '=', leading ';' in a key, control characters)
  // or the value holds a control character.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes every section of that name with all its lines.
  void EraseSection(std::string_view section);

  // The whole text, as it is to be written.
  std::string Text() const;

 private:
  struct TLine {
    std::string Body;    // without its line ending
    std::string Ending;  // "\n", "\r\n" or "" (the last line of a file without a final newline)
  };
  enum class TKind { Other, Section, Key };
  struct TParsed {
    TKind Kind = TKind::Other;
    std::string Name;   // section or key name, trimmed
    std::string Value;  // key value, trimmed and unquoted
  };
  static TParsed ParseLine(std::string_view body);
  // Index of the header of the first section of that name, or npos.
  size_t FindSection(std::string_view section) const;
  // One past the last line that belongs to the section whose header is at `header`.
  size_t SectionEnd(size_t header) const;
  std::string NewLineEnding() const;

  std::string FBom;  // a UTF-8 byte order mark the file began with
  std::vector<TLine> FLines;
};
