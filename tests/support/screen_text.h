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
