#include "edqsr/backups.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "edqsr/save_game.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

namespace fsys = std::filesystem;

// Each save keeps its newest copies and its oldest; what is not a plain copy of the program's naming (a
// second name of another file, another save's copy, a player's note) is never removed.
TEST(BackupsTest, AWriteKeepsTheNewestAndTheOldestAndRemovesOnlyItsOwnCopies) {
  TempDir dir;
  const demo::Bytes save = demo::DemoSaveGame(1);
  dir.Write("S.GAM", save);
  fsys::create_directory(dir.File("edqsr-backups"));
  std::vector<std::string> old;
  for (int day = 10; day < 20; ++day) {
    old.push_back("S.GAM.202001" + std::to_string(day) + "-120000.bak");
    dir.Write("edqsr-backups/" + old.back(), {1});
  }
  dir.Write("edqsr-backups/S.GAM.20200115-120000-2.bak", {2});  // the second copy of one second
  dir.Write("edqsr-backups/OTHER.GAM.20200101-000000.bak", {3});
  dir.Write("edqsr-backups/S.GAM.notes.bak", {4});
  dir.Write("KEEP", {5});
  fsys::create_hard_link(dir.File("KEEP"), dir.File("edqsr-backups/S.GAM.20200111-000000.bak"));

  GameFile file(SystemFileSystem(), dir.File("S.GAM"), FileSystem::Mode::kReadWrite);
  const std::string made = MakeBackup(file, file.Size(), 3);
  EXPECT_EQ(dir.Read(fsys::path(made).lexically_relative(dir.Path()).string()), save);

  std::vector<std::string> left;
  for (const BackupCopy& c : ListBackups(SystemFileSystem(), dir.File("S.GAM")))
    left.push_back(fsys::path(c.path).filename().string());
  const std::vector<std::string> expected = {old[0], "S.GAM.20200111-000000.bak", old[8], old[9],
                                             fsys::path(made).filename().string()};
  EXPECT_EQ(left, expected);
  for (const char* other : {"OTHER.GAM.20200101-000000.bak", "S.GAM.notes.bak"})
    EXPECT_TRUE(fsys::exists(dir.File(std::string("edqsr-backups/") + other))) << other;
  EXPECT_EQ(ListBackups(SystemFileSystem(), dir.File("S.GAM"))[0].time, "2020-01-10 12:00:00");
}

}  // namespace
