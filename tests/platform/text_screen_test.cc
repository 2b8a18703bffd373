#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every row holds its own number, so a scroll shows where each row went.
TextScreen NumberedRows() {
  TextScreen s;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    s.Locate(row, 1);
    s.Print("row " + std::to_string(row));
  }
  return s;
}

TEST(TextScreen, LineEndOnRow24ScrollsRows1To24Only) {
  TextScreen s = NumberedRows();
  s.Color(14, 3);
  s.Locate(24, 10);
  s.PrintLine("tail");
  EXPECT_EQ(s.Text(1, 1, 6), "row 2 ");
  EXPECT_EQ(s.Text(23, 1, 14), "row 24   tail ");
  EXPECT_EQ(s.Text(24), std::string(80, ' '));
  EXPECT_EQ(s.At(24, 1), (Cell{' ', 14, 3, false})) << "the new row is blank in the current colours";
  EXPECT_EQ(s.Text(25, 1, 6), "row 25");
  EXPECT_EQ(s.CursorRow(), 24);
  EXPECT_EQ(s.CursorCol(), 1);
}

TEST(TextScreen, Row25NeverScrolls) {
  TextScreen s = NumberedRows();
  s.Locate(25, 1);
  s.PrintLine("status");
  s.Print(std::string(85, 'z'));
  EXPECT_EQ(s.Text(1, 1, 5), "row 1");
  EXPECT_EQ(s.Text(24, 1, 6), "row 24");
  EXPECT_EQ(s.CursorRow(), 25);
}

TEST(TextScreen, WrapPastColumn80) {
  TextScreen s;
  s.Locate(3, 75);
  s.Print("0123456789");
  EXPECT_EQ(s.Text(3, 75, 6), "012345");
  EXPECT_EQ(s.Text(4, 1, 5), "6789 ");
  EXPECT_EQ(s.CursorRow(), 4);
  EXPECT_EQ(s.CursorCol(), 5);

  // A full line waits at column 80: its line end advances one row, not two.
  s.Locate(6, 1);
  s.Print(std::string(80, 'a'));
  EXPECT_EQ(s.CursorRow(), 6);
  EXPECT_EQ(s.CursorCol(), 80);
  s.LineEnd();
  EXPECT_EQ(s.CursorRow(), 7);
  EXPECT_EQ(s.CursorCol(), 1);
  s.Locate(8, 1);
  s.Print(std::string(80, 'b'));
  s.Print("c");
  EXPECT_EQ(s.At(9, 1).ch, 'c');

  // Wrapping off the last scrolling row scrolls.
  TextScreen t = NumberedRows();
  t.Locate(24, 80);
  t.Print("xy");
  EXPECT_EQ(t.At(23, 80).ch, 'x');
  EXPECT_EQ(t.Text(24, 1, 2), "y ");
  EXPECT_EQ(t.Text(22, 1, 6), "row 23");
}

TEST(TextScreen, DisplayRule) {
  struct Case {
    int fg, bg;
    Cell shown;
  };
  const Case cases[] = {
      {15, 1, {'x', 15, 1, false}}, {1, 15, {'x', 1, 7, false}},  {14, 15, {'x', 14, 7, false}},
      {28, 1, {'x', 12, 1, true}},  {31, 1, {'x', 15, 1, true}},  {16, 8, {'x', 0, 0, true}},
      {0, 7, {'x', 0, 7, false}},   {10, 0, {'x', 10, 0, false}},
  };
  for (const Case& c : cases) {
    TextScreen s;
    s.Color(c.fg, c.bg);
    s.Print("x");
    EXPECT_EQ(s.At(1, 1), c.shown) << c.fg << "," << c.bg;
    EXPECT_EQ(s.ColorFg(), c.fg);
    EXPECT_EQ(s.ColorBg(), c.bg);
  }
}

TEST(TextScreen, ClearUsesTheCurrentPairAndHomesTheCursor) {
  TextScreen s = NumberedRows();
  s.Color(28, 15);
  s.Locate(12, 40);
  s.Cls();
  for (int row : {1, 13, 25})
    for (int col : {1, 80}) EXPECT_EQ(s.At(row, col), (Cell{' ', 12, 7, true}));
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorCol(), 1);
}

TEST(TextScreen, CursorVisibilityAndShape) {
  TextScreen s;
  EXPECT_FALSE(s.CursorVisible());
  s.Locate(5, 9, true, 1, 7);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.CursorStartLine(), 1);
  EXPECT_EQ(s.CursorStopLine(), 7);
  s.Locate(6, 2);  // placing alone keeps visibility and shape
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.CursorStartLine(), 1);
  s.Locate(6, 2, false);
  EXPECT_FALSE(s.CursorVisible());
  s.Locate(6, 2, true, 6, 7);
  EXPECT_EQ(s.CursorStartLine(), 6);
  EXPECT_EQ(s.CursorRow(), 6);
  EXPECT_EQ(s.CursorCol(), 2);
}

// A drawing that notes the version skips itself while the version stays; a screen put back from a copy
// (a closed help screen or prompt) is another picture, so it never shows a version noted since the copy.
TEST(TextScreen, ACopyPutBackGetsAVersionNotSeenBefore) {
  TextScreen s;
  const TextScreen saved = s;
  s.Locate(3, 3);
  s.Print("drawn over the copy");
  const uint64_t drawn = s.Version();
  s = saved;
  EXPECT_EQ(s.Text(3, 3, 5), "     ");
  s.Print("x");  // a write after the copy came back
  EXPECT_GT(s.Version(), drawn);
}

}  // namespace
