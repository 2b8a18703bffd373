#pragma once
// Reading the text screen in tests: rows as UTF-8 so expectations can be written as they look.
#include <string>

#include "platform/cp437.h"
#include "platform/text_screen.h"

inline std::string RowUtf8(const TextScreen& s, int row, int col = 1, int count = TextScreen::kCols) {
  return Cp437StringToUtf8(s.Text(row, col, count));
}
// A test string written in UTF-8 as the CP437 bytes the program uses.
inline std::string Cp(const std::string& utf8) { return Utf8ToCp437(utf8); }
// Every row as UTF-8, one line each, for a readable difference when two screens differ.
inline std::string ScreenRowsUtf8(const TextScreen& s) {
  std::string out;
  for (int row = 1; row <= TextScreen::kRows; ++row) out += RowUtf8(s, row) + "\n";
  return out;
}
// The same characters in the same colours in every cell.
inline bool SameCells(const TextScreen& a, const TextScreen& b) {
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int col = 1; col <= TextScreen::kCols; ++col)
      if (!(a.At(row, col) == b.At(row, col))) return false;
  return true;
}
