/*
 * Checks the strict decimal reader: the whole text must be one decimal number, or the result is
 * nullopt. Blanks, D exponents and trailing characters, which TextToNumber accepts, are refused
 * here.
 */
#include "samp04/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

TEST(DecimalTextToNumber, TakesTheWholeTextAsADecimalOrNothing) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"0", 0},
      {"125", 125},
      {"-7", -7},
      {"+12", 12},
      {"2.5", 2.5},
      {".5", 0.5},
      {"5.", 5},
      {"-.25", -0.25},
      {"1.5E2", 150},
      {"1.5e+2", 150},
      {"15e-1", 1.5},
      {"007", 7},
      {"1e-400", 0},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1 2", std::nullopt},
      {"+-5", std::nullopt},
      {"1.5D2", std::nullopt},
      {"0x1F", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1,5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(DecimalTextToNumber(text), expected) << '"' << text << '"';

  // Too large a number is still a number: it gives infinity with its sign, not nullopt, just as
  // 1e-400 in the table gives 0.
  EXPECT_EQ(DecimalTextToNumber("9e99999"), HUGE_VAL);
  EXPECT_EQ(DecimalTextToNumber("-1e400"), -HUGE_VAL);
  // Exactly rounded, also past the short-text buffer.
  EXPECT_EQ(DecimalTextToNumber("0.1"), 0.1);
  // 1 and 80 zeros times 10 to the -80 is exactly 1, in 85 characters.
  const std::string longText = "1" + std::string(80, '0') + "e-80";
  EXPECT_EQ(DecimalTextToNumber(longText), 1);
  EXPECT_EQ(DecimalTextToNumber(std::string_view("12", 1)), 1);  // only the view, not what follows it
}
