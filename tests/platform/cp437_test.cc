#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, EveryByteHasAPrintableGlyphThatReadsBack) {
  for (int b = 0; b < 256; ++b) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_GE(cp, 0x20u) << b;
    EXPECT_NE(cp, 0x7Fu) << b;
    std::string utf8 = Cp437ToUtf8(static_cast<uint8_t>(b));
    for (char c : utf8) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << b;
    if (b != 0) {
      EXPECT_EQ(Utf8ToCp437(utf8), std::string(1, static_cast<char>(b))) << b;
    }
  }
}

TEST(Cp437, GlyphsTheScreensUse) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {{1, "\u263A"},   {27, "\u2190"},  {127, "\u2302"}, {174, "\u00AB"}, {175, "\u00BB"},
                        {176, "\u2591"}, {179, "\u2502"}, {186, "\u2551"}, {187, "\u2557"}, {188, "\u255D"},
                        {196, "\u2500"}, {200, "\u255A"}, {201, "\u2554"}, {205, "\u2550"}, {221, "\u258C"},
                        {222, "\u2590"}, {249, "\u2219"}, {250, "\u00B7"}, {254, "\u25A0"}, {0, " "}};
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437, Utf8WithoutACodeIsDropped) {
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
  EXPECT_EQ(Utf8ToCp437("a\u20ACb\xff"
                        "c\xc3"),
            "abc")
      << "unmapped, invalid and cut-off characters";
  EXPECT_EQ(Utf8ToCp437("Z\u00E9ta \u2554\u2550"), "Z\x82ta \xC9\xCD");
}

}  // namespace

namespace {

// A name for the screen: one cell per character, so the 8.3 columns keep their widths.
TEST(Cp437, Utf8ShownKeepsOneCellPerCharacter) {
  struct Case {
    const char* utf8;
    std::string shown;
  };
  const Case cases[] = {
      {"\u00E9toile.gam", "\x82toile.gam"},  // é has a CP437 form
      {"M\u00FCnze\u00C9.GAM", "M\x81nze\x90.GAM"},
      {"\u661F\u00E9.gam", "?\x82.gam"},  // a letter without one: the stand-in, one cell
      {"a\u20ACb", "a?b"},
      {"bad\xff\xc3", "bad??"},            // bytes that are not UTF-8, one stand-in each
      {"tab\there\x1b", "tab\there\x1b"},  // control characters: their bytes, shown as the PC's glyphs
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437Shown(c.utf8), c.shown) << c.utf8;
}

}  // namespace
