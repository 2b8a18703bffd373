#include "edqsr/ships/raw_view.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kHeader =
    "         1  2  3  4  5  6  7  8   9 10 11 12 13 14 15 16    1234567890123456";
static_assert(kHeader.size() == 76);

constexpr size_t kBytesPerLine = 16;
constexpr char kBar = '\xB3';       // │
constexpr char kZeroMark = '\xF9';  // ∙
constexpr char kDot = '\xFA';       // ·

// Codes that would move the cursor or sound on the PC are shown as a dot instead.
bool ShownAsDot(uint8_t b) { return b == 7 || (b >= 9 && b <= 13) || (b >= 26 && b <= 31) || b == 255; }

}  // namespace

std::string DumpLine(int position, std::span<const uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string number = std::to_string(position);
  std::string line(number.size() < 6 ? 6 - number.size() : 0, ' ');
  line += number;
  line += kBar;
  line += ' ';
  for (size_t w = 0; w < kBytesPerLine; ++w) {
    if (w == 8) line += ' ';
    if (w >= bytes.size()) {
      line += "   ";
    } else if (bytes[w] == 0) {
      line += kZeroMark;
      line += "  ";
    } else {
      line += kHex[bytes[w] >> 4];
      line += kHex[bytes[w] & 15];
      line += ' ';
    }
  }
  line += "  ";
  line += kBar;
  for (size_t w = 0; w < kBytesPerLine; ++w) {
    if (w >= bytes.size() || bytes[w] == 0) {
      line += ' ';
    } else {
      line += ShownAsDot(bytes[w]) ? kDot : static_cast<char>(bytes[w]);
    }
  }
  line += kBar;
  return line;
}

void DumpBytesWithHeader(TextScreen& screen, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  screen.PrintLine(kHeader);
  for (size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
    size_t count = std::min(kBytesPerLine, bytes.size() - start);
    screen.PrintLine(DumpLine(static_cast<int>(start + 1), bytes.subspan(start, count)));
  }
}
