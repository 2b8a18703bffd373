/*
 * Checks how a terminal's answers are read from raw bytes: whether it reports sixel graphics, and
 * how many pixels a character cell has, with other input left in the buffer.
 */
#include "platform/device_attributes.h"

#include <gtest/gtest.h>

TEST(DeviceAttributes, SixelIsAttributeFourOfTheAnswer) {
  struct Case {
    const char* answer;
    bool sixel;
  } cases[] = {
      {"\x1b[?62;4;22c", true},
      {"\x1b[?64;1;2;4c", true},
      {"\x1b[?1;2c", false},
      {"\x1b[?62;14;22c", false},
      {"\x1b[?62;22c\x1b[?4c", false},  // only the first answer counts
      {"", false},
      {"x\x1b[?4c", true},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceAttributesHaveSixel(c.answer), c.sixel) << c.answer + 1;
}

TEST(DeviceAttributes, CellSizeFromWhicheverAnswerCame) {
  struct Case {
    const char* what;
    std::string bytes;
    // Width first, while the answers give the height first: 6;16;8 is a cell 8 wide and 16 high.
    CellPixels cell;
    std::string left;  // what is no answer, kept as typed input
  } cases[] = {
      {"cell", "\x1b[6;16;8t\x1b[?62;4c", {8, 16}, "\x1b[?62;4c"},
      {"graphics area", "\x1b[?2;0;640;400S\x1b[?62;4c", {8, 16}, "\x1b[?62;4c"},
      {"text area", "\x1b[4;400;640t", {8, 16}, ""},
      {"all three: the cell wins", "\x1b[6;18;9t\x1b[?2;0;640;400S\x1b[4;500;800t", {9, 18}, ""},
      {"graphics before text", "\x1b[4;500;800t\x1b[?2;0;640;400S", {8, 16}, ""},
      {"none", "\x1b[?62;22c", {}, "\x1b[?62;22c"},
      {"graphics refused, text given", "\x1b[?2;3;0S\x1b[4;400;640t", {8, 16}, ""},
      {"keys around them stay", "a\x1b[A\x1b[6;16;8tb\x1b[1;5B", {8, 16}, "a\x1b[Ab\x1b[1;5B"},
      {"a size of nothing", "\x1b[6;0;0t\x1b[4;10;10t", {}, ""},
      {"garbage", "\x1b[6;16t\x1b[6;1;2;3t\x1b[?2;0;640S\x1b[6;99999999;8t\x1b[", {}, ""},
  };
  for (Case& c : cases) {
    std::string bytes = c.bytes;
    // An answer that gives an area is divided by 80 columns and 25 rows: 640 / 80 = 8 and 400 / 25
    // = 16. The 10 by 10 area comes to 0 and counts as no size.
    EXPECT_EQ(TakeCellSizeAnswers(bytes, 80, 25), c.cell) << c.what;
    if (std::string(c.what) != "garbage") EXPECT_EQ(bytes, c.left) << c.what;
  }
}
