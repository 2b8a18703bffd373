#include "samp04/text_util.h"

std::string TrimText(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string HexWordText(int value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  unsigned v = static_cast<uint16_t>(value);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  return text;
}

std::string PrintableText(std::string_view text) {
  std::string out;
  for (char c : text) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  return out;
}

void DrawDoubleBox(TextScreen& screen, int top, int left, int bottom, int right) {
  int inner = right - left - 1;
  if (inner < 0) inner = 0;
  screen.ShowCursor(false);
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
