// Paths as the POSIX side spells them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

TEST(AbsolutePathTest, StepsTakenOutByNameAndRelativeNamesFromTheCurrentDirectory) {
  // A .. at the root stays there: /a/b/../../.. climbs one step more than it has names and still
  // gives /.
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
  // Read back instead of taken from dir, because the temporary folder's path may lead through a
  // link that the system resolves.
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(AbsolutePath("."), here);
  EXPECT_EQ(AbsolutePath(""), here);
  // No folder named saves was made here, so the .. is worked out from the text alone.
  EXPECT_EQ(AbsolutePath("saves/../old/."), here + "/old");
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(old);
}

// A link in the way of a side file is never followed, not even a dangling one (which would create its
// target); the name itself is seen as a link.
TEST(PosixFileSystemTest, CreateNewNeverFollowsALinkAndGivesThePermissionBits) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  dir.Write("TAKEN", std::vector<uint8_t>(10, 9));
  std::filesystem::create_symlink(dir.File("TAKEN"), dir.File("LINK"));
  std::filesystem::create_symlink(dir.File("NOWHERE"), dir.File("DANGLING"));
  for (const char* name : {"LINK", "DANGLING"})
    EXPECT_EQ(fs.Open(dir.File(name), FileSystem::Mode::kCreateNew), -EEXIST) << name;
  EXPECT_FALSE(std::filesystem::exists(dir.File("NOWHERE")));
  EXPECT_EQ(dir.Read("TAKEN"), std::vector<uint8_t>(10, 9));
  FileIdentity id;
  // IdentifyName looks at the link itself, IdentifyPath at the file it leads to.
  ASSERT_EQ(fs.IdentifyName(dir.File("LINK"), id), 0);
  EXPECT_TRUE(id.link);
  ASSERT_EQ(fs.IdentifyPath(dir.File("LINK"), id), 0);
  EXPECT_FALSE(id.link);
  {
    GameFile fresh(fs, dir.File("FRESH"), FileSystem::Mode::kCreateNew);
    fresh.SetPermissions(0640);
    fresh.Close();
  }
  ASSERT_EQ(fs.IdentifyName(dir.File("FRESH"), id), 0);
  EXPECT_EQ(id.permissions, 0640u);
  // The link leads nowhere, but its name is taken, which a check that follows links would miss.
  EXPECT_EQ(fs.Rename(dir.File("FRESH"), dir.File("DANGLING")), -EEXIST);
}

}  // namespace
