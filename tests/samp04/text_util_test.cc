/*
 * Checks text helpers by their visible results: the strings or lines returned for trimming,
 * escaping and wrapping, the cells read back from a TextScreen for the box, and the headless
 * speaker's record for the beep. Each test builds its own objects, so their order does not matter.
 */
#include "samp04/text_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/screen_text.h"

TEST(TrimText, RemovesOnlyOuterSpaces) {
  EXPECT_EQ(TrimText("  a b  "), "a b");
  EXPECT_EQ(TrimText("    "), "");
  EXPECT_EQ(TrimText(""), "");
  EXPECT_EQ(TrimText("\tx\t"), "\tx\t");  // only code 32 is trimmed
  // The explicit lengths keep the NUL, which would end a plain literal.
  EXPECT_EQ(TrimText(std::string(" \0x ", 4)), std::string("\0x", 2));
}

TEST(DrawDoubleBox, FramesAndBlanksInCurrentColours) {
  TextScreen s;
  s.Color(1, 15);
  // With x in rows 1 to 25, blanks inside prove the box cleared them and an x outside proves it
  // stopped there.
  for (int r = 1; r <= 25; ++r) {
    s.Locate(r, 1);
    s.Print(std::string(80, 'x'));
  }
  s.ShowCursor(true);
  s.Color(14, 1);
  // The numbers are two corners, row 2 column 1 and row 14 column 56, which leaves 54 bars between
  // the corner glyphs.
  DrawDoubleBox(s, 2, 1, 14, 56);
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_EQ(RowUtf8(s, 1, 1, 3), "xxx");
  std::string bar;
  for (int i = 0; i < 54; ++i) bar += "═";
  EXPECT_EQ(RowUtf8(s, 2, 1, 57), "╔" + bar + "╗x");
  for (int r = 3; r <= 13; ++r) EXPECT_EQ(RowUtf8(s, r, 1, 57), "║" + std::string(54, ' ') + "║x") << r;
  EXPECT_EQ(RowUtf8(s, 14, 1, 57), "╚" + bar + "╝x");
  EXPECT_EQ(s.At(15, 1).ch, 'x');
  EXPECT_EQ(s.At(8, 30).fg, 14);
  EXPECT_EQ(s.At(8, 30).bg, 1);
}

TEST(ErrorBeep, SoundsOneTickAt999Hertz) {
  HeadlessConsole hc;
  ErrorBeep(hc.console);
  EXPECT_EQ(hc.speaker.tones, 1);
  EXPECT_EQ(hc.speaker.lastHertz, 999);
  EXPECT_EQ(hc.speaker.lastMilliseconds, 55);
}

TEST(PrintableText, ControlsAndBrokenUtf8BecomeEscapesTheRestStays) {
  // The \x9b literal is split before 31m because a hex escape would take in the digits as well.
  const std::pair<std::string, std::string> cases[] = {
      {"SAVE1.GAM", "SAVE1.GAM"},
      {"A\x1b[2J\x07\x7f", "A\\x1B[2J\\x07\\x7F"},
      {"CSI\x9b"
       "31m",
       "CSI\\x9B31m"},                 // a raw C1 byte
      {"C1\xc2\x9b", "C1\\xC2\\x9B"},  // C1 encoded in UTF-8
      {"Caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x9a\x80", "Caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x9a\x80"},  // kept
      {"Caf\xe9", "Caf\\xE9"},              // Latin-1, not UTF-8
      {"\xc0\xaf", "\\xC0\\xAF"},           // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"cut \xe2\x94", "cut \\xE2\\x94"},   // a sequence cut off by the end
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(PrintableText(in), out) << in;
}

TEST(WrapWords, BreaksBetweenWordsWithAWiderFirstLineOrANarrower) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(WrapWords("permission denied", 42, 42), Lines{"permission denied"});
  EXPECT_EQ(WrapWords("aa bb cc dd", 5, 5), (Lines{"aa bb", "cc dd"}));
  // "bb cc dd" is exactly 8 characters, so a line may fill its width.
  EXPECT_EQ(WrapWords("aa bb cc dd", 2, 8), (Lines{"aa", "bb cc dd"}));
  EXPECT_EQ(WrapWords("toolongword x", 4, 4), (Lines{"toolongword", "x"}));  // a long word stands alone
}
