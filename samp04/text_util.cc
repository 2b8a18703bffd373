/*
 * Trims, escapes and wraps text, and draws boxes on the text screen. PrintableText walks its input
 * one UTF-8 sequence at a time, relying on Utf8Length to tell a whole character from a stray byte.
 * DrawDoubleBox has two routes, direct cell writes and printing, and a box touching the last
 * column takes both.
 */
#include "samp04/text_util.h"

#include <algorithm>

std::string TrimText(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The string copies the digits while the temporary HexWord holding them still exists.
std::string HexWordText(int value) { return std::string(HexWord(value).Text()); }

namespace {

// The length of the well-formed UTF-8 sequence at text[i] (not overlong, no surrogate, at most U+10FFFF),
// or 0.
size_t Utf8Length(std::string_view text, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  unsigned char lead = b(0);
  // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so none of them
  // counts as a lead byte.
  size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
             : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                            : 0;
  // Must come before the loop, which would otherwise read past the end of a sequence cut short.
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(k) & 0xC0) != 0x80) return 0;
  // These leads narrow the second byte's range: ED A0 80, for one, would be the surrogate U+D800.
  if ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) > 0x9F) || (lead == 0xF0 && b(1) < 0x90) ||
      (lead == 0xF4 && b(1) > 0x8F))
    return 0;
  return n;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : Utf8Length(text, i);
    // C1 controls (U+0080-U+009F) are as dangerous to a terminal as C0 ones.
    bool control =
        c < 0x20 || c == 0x7F || (c == 0xC2 && n == 2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    if (n == 0 || control) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      // Only one byte is consumed, so the rest is judged afresh: C2 9B comes out as \xC2 and then,
      // 9B being no lead byte, \x9B.
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

void DrawDoubleBox(TextScreen& screen, int top, int left, int bottom, int right) {
  int inner = right - left - 1;
  if (inner < 0) inner = 0;
  screen.ShowCursor(false);
  // Where the box fits inside its rows its cells are written directly; otherwise printed, with the wrap
  // and the scrolling that printing brings.
  if (top >= 1 && bottom <= TextScreen::kRows && top <= bottom && left >= 1 &&
      left + inner + 1 <= TextScreen::kCols) {
    const Cell pen = screen.ColourCell(' ');
    auto line = [&](int row, char first, char fill, char last) {
      Cell* cell = &screen.At(row, left);
      Cell c = pen;
      c.ch = static_cast<uint8_t>(first);
      *cell++ = c;
      c.ch = static_cast<uint8_t>(fill);
      cell = std::fill_n(cell, inner, c);
      c.ch = static_cast<uint8_t>(last);
      *cell = c;
    };
    line(top, '\xC9', '\xCD', '\xBB');
    for (int row = top + 1; row < bottom; ++row) line(row, '\xBA', ' ', '\xBA');
    line(bottom, '\xC8', '\xCD', '\xBC');
    screen.Locate(bottom, left + inner + 2 > TextScreen::kCols ? TextScreen::kCols : left + inner + 2);
    // A box whose right edge is in the last column goes on to be printed as well, for what
    // printing does there.
    if (left + inner + 2 <= TextScreen::kCols) return;
  }
  screen.Locate(top, left);
  screen.Print("\xC9" + std::string(inner, '\xCD') + "\xBB");
  for (int row = top + 1; row < bottom; ++row) {
    screen.Locate(row, left);
    screen.Print("\xBA" + std::string(inner, ' ') + "\xBA");
  }
  screen.Locate(bottom, left);
  screen.Print("\xC8" + std::string(inner, '\xCD') + "\xBC");
}

void ErrorBeep(Console& console) { console.Tone(999, 55); }

std::vector<std::string> WrapWords(std::string_view text, size_t firstWidth, size_t width) {
  std::vector<std::string> lines(1);
  bool lineHasWord = false;
  while (!text.empty()) {
    size_t end = text.find(' ');
    std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t room = lines.size() == 1 ? firstWidth : width;
    // The 1 is the joining space: "ab" and "cde" need 6 characters, so a room of 5 starts a new
    // line.
    if (lineHasWord && lines.back().size() + 1 + word.size() > room) {
      lines.emplace_back();
      lineHasWord = false;
    }
    if (lineHasWord) lines.back() += ' ';
    lines.back() += word;
    // Set for an empty word too, which is how doubled or leading spaces within a line are kept.
    lineHasWord = true;
  }
  return lines;
}
