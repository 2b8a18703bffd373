/*
 * Checks splitting, joining and letter-case-blind resolving of paths under POSIX and Windows
 * rules. The syntax is an argument of each call, so one run on either system covers both rule
 * sets. The first test takes paths apart through a table and then joins directories to names. The
 * second hands the resolver a lookup over directories held in memory, so its results do not depend
 * on the disk of the machine.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

// Both systems' syntax, whichever the tests run on.
TEST(PathSyntax, PartsOfAPathOnEachSystem) {
  // The root is a count of leading characters, including the separator that ends it: 3 for "C:\",
  // and 15 for "\\server\share\" (2 + 6 + 1 + 5 + 1).
  struct Case {
    const PathSyntax* syntax;
    std::string path;
    size_t root;
    std::string base, directory;
    // Kept apart from the directory because "." is also the answer for a bare name: "SAVE1.GAM"
    // gives "." and false.
    bool hasDirectory;
  };
  const PathSyntax* posix = &kPosixPaths;
  const PathSyntax* windows = &kWindowsPaths;
  // A directory that is only a root keeps its final separator, while others lose it.
  // "C:\SAVE1.GAM" gives "C:\", since "C:" would mean the drive's current directory.
  const Case cases[] = {
      {posix, "SAVE1.GAM", 0, "SAVE1.GAM", ".", false},
      {posix, "/SAVE1.GAM", 1, "SAVE1.GAM", "/", true},
      {posix, "games/sub/config.qsr", 0, "config.qsr", "games/sub", true},
      {posix, "games//config.qsr", 0, "config.qsr", "games", true},
      {posix, "sub\\config.qsr", 0, "sub\\config.qsr", ".", false},  // a backslash is a letter here
      {posix, "save. ", 0, "save. ", ".", false},
      {posix, "games/", 0, "", "games", true},
      {posix, ".", 0, ".", ".", false},
      {windows, "sub\\config.qsr", 0, "config.qsr", "sub", true},
      {windows, "sub/config.qsr", 0, "config.qsr", "sub", true},
      {windows, "C:\\Games\\SAVE1.GAM", 3, "SAVE1.GAM", "C:\\Games", true},
      {windows, "C:\\SAVE1.GAM", 3, "SAVE1.GAM", "C:\\", true},
      {windows, "C:SAVE1.GAM", 2, "SAVE1.GAM", "C:", true},  // the drive's current directory
      {windows, "\\\\server\\share\\q\\SAVE1.GAM", 15, "SAVE1.GAM", "\\\\server\\share\\q", true},
      {windows, "\\\\server\\share\\SAVE1.GAM", 15, "SAVE1.GAM", "\\\\server\\share\\", true},
      {windows, "\\\\?\\C:\\SAVE1.GAM", 7, "SAVE1.GAM", "\\\\?\\C:\\", true},
      {windows, "\\SAVE1.GAM", 1, "SAVE1.GAM", "\\", true},
      {windows, "sub\\config.qsr. .", 0, "config.qsr", "sub",
       true},  // the system drops trailing dots, blanks
      {windows, "sub\\..", 0, "..", "sub", true},
      {windows, ".", 0, ".", ".", false},
  };
  for (const Case& c : cases) {
    const PathSyntax& s = *c.syntax;
    const std::string what = (c.syntax == posix ? "posix " : "windows ") + c.path;
    EXPECT_EQ(PathRootLength(c.path, s), c.root) << what;
    EXPECT_EQ(BaseName(c.path, s), c.base) << what;
    EXPECT_EQ(DirectoryOf(c.path, s), c.directory) << what;
    EXPECT_EQ(HasDirectoryPart(c.path, s), c.hasDirectory) << what;
  }
  // A directory of "." adds nothing, and a separator goes in only where one is missing. "C:" gets
  // none, because "C:\SAVE1.GAM" would name a file in the root instead.
  EXPECT_EQ(JoinPath(".", "SAVE1.GAM", kPosixPaths), "SAVE1.GAM");
  EXPECT_EQ(JoinPath("games", "SAVE1.GAM", kPosixPaths), "games/SAVE1.GAM");
  EXPECT_EQ(JoinPath("/", "SAVE1.GAM", kPosixPaths), "/SAVE1.GAM");
  EXPECT_EQ(JoinPath("C:\\Games\\", "SAVE1.GAM", kWindowsPaths), "C:\\Games\\SAVE1.GAM");
  EXPECT_EQ(JoinPath("C:", "SAVE1.GAM", kWindowsPaths), "C:SAVE1.GAM");
  EXPECT_EQ(JoinPath("sub\\", "SAVE1.GAM", kPosixPaths), "sub\\/SAVE1.GAM");
}

// The walk with a directory of invented entries: each component replaced by its entry, the rest as typed.
TEST(PathSyntax, TheLetterCaseBlindWalkKeepsRootsStepsAndSeparators) {
  // Each key is the text the walk has built so far: entries already in their stored case,
  // separators and "." steps as typed. Plain "." stands for the start of a relative path.
  const std::map<std::string, std::set<std::string>> disk = {
      {".", {"Games"}},
      {"Games\\", {"Quasar"}},
      {"Games\\Quasar/", {"save2.gam"}},
      {"Games\\Quasar/./", {"save2.gam"}},
      {"c:\\", {"Games"}},
      {"c:\\Games\\", {"save2.gam"}},
      {"\\\\srv\\share\\", {"save2.gam"}},
      {"Games/", {"Quasar"}},
      {"Games/Quasar/", {"save2.gam"}},
  };
  // The directory must match exactly and only the name is compared without case, so a walk that
  // passed on "GAMES\" uncorrected would find nothing.
  auto lookup = [&disk](const std::string& directory, const std::string& name, std::string& found) {
    auto at = disk.find(directory);
    if (at == disk.end()) return false;
    for (const std::string& entry : at->second) {
      std::string a = entry, b = name;
      // The cast matters because tolower is undefined for negative char values other than EOF.
      for (char& ch : a) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      for (char& ch : b) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      if (a == b) {
        found = entry;
        return true;
      }
    }
    return false;
  };
  struct Case {
    const PathSyntax* syntax;
    std::string asked, expected;
  };
  const Case cases[] = {
      {&kWindowsPaths, "GAMES\\QUASAR/SAVE2.GAM", "Games\\Quasar/save2.gam"},
      {&kWindowsPaths, "GAMES\\QUASAR/./SAVE2.GAM", "Games\\Quasar/./save2.gam"},
      {&kWindowsPaths, "c:\\GAMES\\SAVE2.GAM", "c:\\Games\\save2.gam"},
      {&kWindowsPaths, "\\\\srv\\share\\SAVE2.GAM", "\\\\srv\\share\\save2.gam"},
      {&kWindowsPaths, "GAMES\\NOWHERE\\SAVE2.GAM", "GAMES\\NOWHERE\\SAVE2.GAM"},
      {&kPosixPaths, "GAMES/QUASAR/SAVE2.GAM", "Games/Quasar/save2.gam"},
      {&kPosixPaths, "GAMES\\QUASAR/SAVE2.GAM", "GAMES\\QUASAR/SAVE2.GAM"},  // no entry "games\quasar"
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePathWith(c.asked, *c.syntax, lookup), c.expected) << c.asked;
}

}  // namespace
