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
