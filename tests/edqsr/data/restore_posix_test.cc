// edqsr --restore on the demo game: the copies listed with how each differs, one put back whole, and what
// the file held before kept as a copy of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "edqsr/backups.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

namespace fsys = std::filesystem;

TEST(Restore, ListsTheCopiesAndPutsOneBackWholeKeepingTheStateBefore) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  const std::vector<uint8_t> original = dir.Read("SAVE1.GAM");
  // Narrowing the file to owner read and write makes the later permission check mean something: a
  // restored file created with ordinary default permissions would fail it.
  fsys::permissions(dir.File("SAVE1.GAM"), fsys::perms::owner_read | fsys::perms::owner_write);
  auto run = [&](const std::vector<std::string>& args) { return RunEdqsr(dir.Path(), dir.Path(), args); };
  // Each --set first keeps the file as it was, so two edits leave two copies: the first holds the
  // original bytes, the second the state with treasury 11.
  ASSERT_EQ(run({"--set", "treasury=11", "SAVE1.GAM"}).status, 0);
  ASSERT_EQ(run({"--set", "treasury=22", "planet:1.owner=2", "SAVE1.GAM"}).status, 0);
  const std::vector<uint8_t> edited = dir.Read("SAVE1.GAM");

  ProgramResult list = run({"--restore", "SAVE1.GAM"});
  EXPECT_EQ(list.status, 0) << list.err;
  const std::vector<BackupCopy> copies = ListBackups(SystemFileSystem(), dir.File("SAVE1.GAM"));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(dir.Read("edqsr-backups/" + fsys::path(copies[0].path).filename().string()), original);
  const std::string first = fsys::path(copies[0].path).filename().string();
  // A copy is compared with the file as it is now, not with the next copy. The original differs
  // from the twice edited file in planet 1's owner and in the treasury, hence two fields.
  EXPECT_TRUE(list.out.starts_with("1  " + copies[0].time + "  " + first +
                                   "  2 fields differ (planet 1, treasury 1)\n"))
      << list.out;

  // The list counts from 1, so copy 1 is copies[0], the original.
  ProgramResult restored = run({"--restore", "SAVE1.GAM", "1"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(dir.Read("SAVE1.GAM"), original);
  EXPECT_EQ(fsys::status(dir.File("SAVE1.GAM")).permissions() & fsys::perms::all,
            fsys::perms::owner_read | fsys::perms::owner_write);
  // Restoring adds a third copy rather than using one up, and that copy holds the edited bytes, so
  // a restore can itself be taken back.
  const std::vector<BackupCopy> after = ListBackups(SystemFileSystem(), dir.File("SAVE1.GAM"));
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(dir.Read("edqsr-backups/" + fsys::path(after[2].path).filename().string()), edited);
  EXPECT_NE(
      restored.out.find("what it held before is the copy " + fsys::path(after[2].path).filename().string()),
      std::string::npos)
      << restored.out;

  ProgramResult missing = run({"--restore", "SAVE1.GAM", "9"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "edqsr: no backup copy 9 of SAVE1.GAM (edqsr --restore SAVE1.GAM lists them)\n");
  // A refused restore must leave no half-made new file beside the saved game.
  EXPECT_FALSE(fsys::exists(dir.File("SAVE1.GAM.new")));
}

// A copy longer than one piece of the copy comes back byte for byte, its last bytes too.
TEST(Restore, ALongCopyComesBackWhole) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  std::vector<uint8_t> original = dir.Read("SAVE1.GAM");
  // 200003 is 3 * 65536 + 3395, so the length is no whole number of 64 KiB blocks. The nonzero
  // bytes at 65536 and at the very end stand out from the zero filling, so a lost block or a tail
  // of zeros fails the comparison.
  original.resize(200003, 0);
  original[65536] = 1;
  original.back() = 2;
  dir.Write("SAVE1.GAM", original);
  auto run = [&](const std::vector<std::string>& args) { return RunEdqsr(dir.Path(), dir.Path(), args); };
  ASSERT_EQ(run({"--set", "treasury=11", "SAVE1.GAM"}).status, 0);
  ProgramResult restored = run({"--restore", "SAVE1.GAM", "1"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(dir.Read("SAVE1.GAM"), original);
}

}  // namespace
