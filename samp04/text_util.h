#pragma once
// Small shared helpers of the text screens.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

// The text without leading and trailing spaces (code 32 only; inner spaces stay).
std::string TrimText(std::string_view text);

// The value taken as an unsigned 16-bit number in upper-case hexadecimal digits, no leading zeros
// (-1 gives "FFFF", 0 gives "0"): made in place, or as a string.
class HexWord {
 public:
  explicit HexWord(int value) {
    unsigned v = static_cast<uint16_t>(value);
    do {
      digits_[--first_] = "0123456789ABCDEF"[v & 15];
      v >>= 4;
    } while (v != 0);
  }
  std::string_view Text() const { return std::string_view(digits_ + first_, sizeof digits_ - first_); }

 private:
  char digits_[4];
  size_t first_ = sizeof digits_;
};
std::string HexWordText(int value);

// The text safe to print to a terminal: C0 and C1 controls (bytes 0-31 and 127, and U+0080-U+009F) and
// every byte that is not part of well-formed UTF-8 are written as "\xHH"; the rest is kept.
std::string PrintableText(std::string_view text);

// The text broken into lines between words (at single spaces): the first line holds at most `firstWidth`
// characters, the others `width`; a word longer than its line stands alone on it.
std::vector<std::string> WrapWords(std::string_view text, size_t firstWidth, size_t width);

// A double-line frame over columns left..right and rows top..bottom, its inside blanked, in the current
// colours; the cursor is hidden.
void DrawDoubleBox(TextScreen& screen, int top, int left, int bottom, int right);

// The error tone: 999 Hz for one PC timer tick (about 55 ms).
void ErrorBeep(Console& console);
