#include "edqsr/ships/raw_view.h"

#include <algorithm>
#include <charconv>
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
constexpr bool ShownAsDot(uint8_t b) {
  return b == 7 || (b >= 9 && b <= 13) || (b >= 26 && b <= 31) || b == 255;
}

// Each byte's two cells in the hexadecimal columns and its cell in the character columns, worked out at
// compile time.
struct DumpCells {
  char hex[256][2];
  char shown[256];
};
constexpr DumpCells kDumpCells = [] {
  constexpr char kHex[] = "0123456789ABCDEF";
  DumpCells cells{};
  for (int b = 0; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    cells.hex[b][0] = byte == 0 ? kZeroMark : kHex[b >> 4];
    cells.hex[b][1] = byte == 0 ? ' ' : kHex[b & 15];
    cells.shown[b] = byte == 0 ? ' ' : ShownAsDot(byte) ? kDot : static_cast<char>(byte);
  }
  return cells;
}();

// The line of DumpLine, written to `line` (room for 96 characters); returns its length.
size_t FormatDumpLine(char* line, int position, std::span<const uint8_t> bytes) {
  char number[16];
  const size_t digits =
      static_cast<size_t>(std::to_chars(number, number + sizeof number, position).ptr - number);
  size_t n = 0;
  for (size_t pad = digits; pad < 6; ++pad) line[n++] = ' ';
  n = static_cast<size_t>(std::copy_n(number, digits, line + n) - line);
  line[n++] = kBar;
  line[n++] = ' ';
  for (size_t w = 0; w < kBytesPerLine; ++w) {
    if (w == 8) line[n++] = ' ';
    const char* cells = w < bytes.size() ? kDumpCells.hex[bytes[w]] : "  ";
    line[n] = cells[0];
    line[n + 1] = cells[1];
    line[n + 2] = ' ';
    n += 3;
  }
  line[n++] = ' ';
  line[n++] = ' ';
  line[n++] = kBar;
  for (size_t w = 0; w < kBytesPerLine; ++w) line[n++] = w < bytes.size() ? kDumpCells.shown[bytes[w]] : ' ';
  line[n++] = kBar;
  return n;
}

}  // namespace

std::string DumpLine(int position, std::span<const uint8_t> bytes) {
  char line[96];
  return std::string(line,
                     FormatDumpLine(line, position, bytes.first(std::min(bytes.size(), kBytesPerLine))));
}

void DumpBytesWithHeader(TextScreen& screen, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  screen.PrintLine(kHeader);
  char line[96];
  for (size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
    size_t count = std::min(kBytesPerLine, bytes.size() - start);
    screen.PrintLine(std::string_view(
        line, FormatDumpLine(line, static_cast<int>(start + 1), bytes.subspan(start, count))));
  }
}
