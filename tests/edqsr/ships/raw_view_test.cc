/*
 * Checks the raw view of a byte run: a header, then lines of sixteen bytes showing the 1-based
 * position of the first, the hex cells and the same bytes as characters. DumpBytesWithHeader draws
 * on a TextScreen from the cursor's row, while DumpLine returns a single line as a CP437 string.
 * Where the expected text is UTF-8, the CP437 cells are converted first.
 */
#include "edqsr/ships/raw_view.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "support/screen_text.h"

namespace {

const std::string kHeader = "         1  2  3  4  5  6  7  8   9 10 11 12 13 14 15 16    1234567890123456";

// Values wrap after 0xFF; the default start makes 16 bytes read as A to P.
std::vector<uint8_t> Counting(size_t n, uint8_t first = 0x41) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

TEST(RawView, RecordOfSixtyEightBytesFillsHeaderAndFiveLines) {
  TextScreen s;
  s.Locate(1, 1);
  std::vector<uint8_t> bytes = Counting(68, 0x20);
  DumpBytesWithHeader(s, bytes);

  EXPECT_EQ(s.Text(1, 1, 80), kHeader + std::string(4, ' '));
  // 68 bytes make four full lines and one of 4, so the last starts at 4 * 16 + 1 = 65.
  const int starts[] = {1, 17, 33, 49, 65};
  for (int u = 0; u < 5; ++u) {
    std::string number = std::to_string(starts[u]);
    EXPECT_EQ(s.Text(2 + u, 1, 7), std::string(6 - number.size(), ' ') + number + "\xB3") << "line " << u + 1;
  }
  EXPECT_EQ(RowUtf8(s, 2),
            "     1│ 20 21 22 23 24 25 26 27  28 29 2A 2B 2C 2D 2E 2F   │ !\"#$%&'()*+,-./│   ");
  // The fifth line: 4 cells, 12 blank cells, 4 characters, 12 blanks.
  EXPECT_EQ(RowUtf8(s, 6),
            "    65│ 60 61 62 63" + std::string(12 * 3 + 2, ' ') + "  │`abc" + std::string(12, ' ') + "│   ");
  EXPECT_EQ(s.CursorRow(), 7);
  EXPECT_EQ(s.CursorCol(), 1);
  EXPECT_EQ(s.Text(7), std::string(80, ' '));
}

TEST(RawView, ByteValuesShowAsHexAndCharacter) {
  struct Case {
    uint8_t value;
    std::string hexCell;  // UTF-8
    std::string shown;    // UTF-8
  };
  // A zero byte gets a dot in the hex part but a blank among the characters. Codes such as 10 and
  // 26 become a middle dot, while 8 and 25 keep their glyphs.
  const Case cases[] = {
      {0, "∙  ", " "},   {10, "0A ", "·"},  {65, "41 ", "A"}, {255, "FF ", "·"}, {7, "07 ", "·"},
      {26, "1A ", "·"},  {31, "1F ", "·"},  {8, "08 ", "◘"},  {25, "19 ", "↓"},  {32, "20 ", " "},
      {176, "B0 ", "░"}, {254, "FE ", "■"}, {1, "01 ", "☺"},  {14, "0E ", "♫"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(16, 0x41);
    bytes[8] = c.value;  // the ninth cell, behind the extra space
    std::string line = Cp437StringToUtf8(DumpLine(1, bytes));
    std::string expected = "     1│ 41 41 41 41 41 41 41 41  " + c.hexCell +
                           "41 41 41 41 41 41 41   │AAAAAAAA" + c.shown + "AAAAAAA│";
    EXPECT_EQ(line, expected) << "byte " << int(c.value);
  }
}

TEST(RawView, LineLengthsAndShortRuns) {
  EXPECT_EQ(DumpLine(1, Counting(16)).size(), 77u);
  // Six digits fill the number column, and a short run is padded to the same 77 cells.
  EXPECT_EQ(DumpLine(999999, Counting(3)).size(), 77u);

  TextScreen s;
  s.Locate(1, 1);
  DumpBytesWithHeader(s, Counting(32));
  EXPECT_EQ(RowUtf8(s, 2, 1, 20), "     1│ 41 42 43 44 ");
  EXPECT_EQ(RowUtf8(s, 3, 60, 18), "│QRSTUVWXYZ[\\]^_`│");
  EXPECT_EQ(s.Text(4), std::string(80, ' '));
  EXPECT_EQ(s.CursorRow(), 4);

  TextScreen one;
  one.Locate(3, 1);
  DumpBytesWithHeader(one, Counting(1, 0x7E));
  EXPECT_EQ(one.Text(3, 1, 76), kHeader);
  EXPECT_EQ(RowUtf8(one, 4),
            "     1│ 7E" + std::string(15 * 3 + 2, ' ') + "  │~" + std::string(15, ' ') + "│   ");
  EXPECT_EQ(one.CursorRow(), 5);
}

TEST(RawView, EmptyRunWritesNothing) {
  TextScreen s;
  s.Color(14, 3);
  s.Locate(5, 9);
  TextScreen before = s;
  DumpBytesWithHeader(s, {});
  // An empty run must leave out even the header and keep the cursor in place.
  for (int r = 1; r <= TextScreen::kRows; ++r) EXPECT_EQ(s.Text(r), before.Text(r));
  EXPECT_EQ(s.CursorRow(), 5);
  EXPECT_EQ(s.CursorCol(), 9);
}

}  // namespace
