// The built manual page lints clean with both formatters people read it with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

bool Have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(ManualPageTest, LintsClean) {
  const std::string page = std::string(EDQSR_BUILD_DIR) + "/edqsr.1";
  ASSERT_FALSE(ReadText(page).empty()) << page;
  TempDir dir;
  struct Linter {
    const char* tool;
    std::string command;
  };
  const Linter linters[] = {
      {"mandoc", "mandoc -Tlint " + ShellQuote(page)},
      {"groff", "groff -ww -man -z " + ShellQuote(page)},
  };
  int ran = 0;
  for (const Linter& l : linters) {
    if (!Have(l.tool)) {
      std::printf("%s is not installed: not checked with it\n", l.tool);
      continue;
    }
    ++ran;
    const std::string out = dir.File("lint.txt");
    const int status = std::system((l.command + " >" + ShellQuote(out) + " 2>&1").c_str());
    EXPECT_EQ(status, 0) << l.command;
    EXPECT_EQ(ReadText(out), "") << l.command;
  }
  if (ran == 0) GTEST_SKIP() << "neither mandoc nor groff is installed (.ci/run installs them)";
}

}  // namespace
