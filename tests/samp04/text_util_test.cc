#include "samp04/text_util.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "support/screen_text.h"

TEST(TrimText, RemovesOnlyOuterSpaces) {
  EXPECT_EQ(TrimText("  a b  "), "a b");
  EXPECT_EQ(TrimText("    "), "");
  EXPECT_EQ(TrimText(""), "");
  EXPECT_EQ(TrimText("\tx\t"), "\tx\t");  // only code 32 is trimmed
  EXPECT_EQ(TrimText(std::string(" \0x ", 4)), std::string("\0x", 2));
}

TEST(DrawDoubleBox, FramesAndBlanksInCurrentColours) {
  TextScreen s;
  s.Color(1, 15);
  for (int r = 1; r <= 25; ++r) {
    s.Locate(r, 1);
    s.Print(std::string(80, 'x'));
  }
  s.ShowCursor(true);
  s.Color(14, 1);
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
