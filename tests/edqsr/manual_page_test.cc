// The built manual page lints clean with both formatters people read it with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

// The shell's command -v exits with 0 when it finds the tool; its output is thrown away because
// only the status counts.
bool Have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs each linter that is installed and wants both a zero status and no output, since a warning
// alone need not change the status.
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
    // The redirection of the errors comes second, so they follow the output into the file. The
    // file is emptied for each linter, and groff's -z holds back the formatted page, so only
    // messages are left.
    const int status = std::system((l.command + " >" + ShellQuote(out) + " 2>&1").c_str());
    EXPECT_EQ(status, 0) << l.command;
    EXPECT_EQ(ReadText(out), "") << l.command;
  }
  // With no linter at all the test counts as skipped, so that it does not pass without having
  // checked anything.
  if (ran == 0) GTEST_SKIP() << "neither mandoc nor groff is installed (.ci/run installs them)";
}

// Every option the program takes ("--name" at the start of a text in its sources) has its entry.
TEST(ManualPageTest, ListsEveryOption) {
  namespace fs = std::filesystem;
  std::string page = ReadText(std::string(EDQSR_SOURCE_DIR) + "/man/edqsr.1.in");
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  std::set<std::string> options;
  // Takes the letters and hyphens after an opening quote and needs no closing one, so a text such
  // as "--keys=" yields --keys.
  static const std::regex kOption(R"re("(--[a-z][a-z-]*))re");
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(EDQSR_SOURCE_DIR) / "edqsr")) {
    if (entry.path().extension() != ".cc") continue;
    const std::string source = ReadText(entry.path().string());
    for (auto it = std::sregex_iterator(source.begin(), source.end(), kOption); it != std::sregex_iterator();
         ++it)
      options.insert((*it)[1]);
  }
  // An empty set would make the loop below pass; one option known to exist shows that the search
  // works.
  EXPECT_TRUE(options.count("--keys")) << "no options found in the sources";
  // An entry is a line that starts with .B, .BI or .BR and has the option on it. The word boundary
  // keeps a longer name from standing in for a shorter one, as --keys would for --key.
  for (const std::string& option : options)
    EXPECT_TRUE(std::regex_search(page, std::regex("(^|\n)\\.B[IR]? [^\n]*" + option + "\\b")))
        << "the manual page has no entry for " << option;
}

}  // namespace
