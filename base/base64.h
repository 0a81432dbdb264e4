#pragma once
// Base64 (A-Z a-z 0-9 + /, '=' padding) in lines of 76 characters, as pictures are kept in files.
#include <cstdint>
#include <string>
#include <vector>

// Appends one line per 57-byte chunk of `data` to `lines` (76 characters, the last line shorter and
// padded). Empty data adds no line. Returns true.
bool StreamToBase64Lines(const std::vector<uint8_t>& data, std::vector<std::string>& lines);

// Decodes each line by itself and appends the bytes to `out`. Characters outside the alphabet (blanks,
// line ends, stray bytes) are skipped; '=' ends the line's data. A trailing group of two or three
// characters gives its one or two whole bytes. Returns true.
bool Base64LinesToStream(const std::vector<std::string>& lines, std::vector<uint8_t>& out);

// The Base64 layout over any 64-character alphabet: four characters per three bytes, a last group of
// one or two bytes padded with "==" or "=". Shared with the scrambled fixed texts.
std::string EncodeBase64Layout(const uint8_t* data, size_t size, const char* alphabet);

// Splits text at CR, LF or CR LF; an empty text gives no line, a final line end adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);
