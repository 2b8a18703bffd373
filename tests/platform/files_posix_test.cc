// Paths as the POSIX side spells them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

TEST(AbsolutePathTest, StepsTakenOutByNameAndRelativeNamesFromTheCurrentDirectory) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},
      {"/games", "/games"},
      {"/games/", "/games"},
      {"//games//old/", "/games/old"},
      {"/games/./old", "/games/old"},
      {"/games/old/..", "/games"},
      {"/../games", "/games"},
      {"/a/b/../../..", "/"},
  };
  for (auto [path, expected] : cases) EXPECT_EQ(AbsolutePath(path), expected) << path;

  TempDir dir;
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(AbsolutePath("."), here);
  EXPECT_EQ(AbsolutePath(""), here);
  EXPECT_EQ(AbsolutePath("saves/../old/."), here + "/old");
  std::filesystem::current_path(old);
}

}  // namespace
