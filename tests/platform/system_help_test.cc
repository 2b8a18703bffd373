#include "platform/system_help.h"

#include <gtest/gtest.h>

#include <string>

// The system's lines go into --help as they are: whole lines that fit the 80 columns the editor needs.
TEST(SystemHelp, WholeLinesWithinEightyColumns) {
  const std::string text(ConsoleHelp());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
  EXPECT_FALSE(ManualName().empty());
}
