/*
 * Checks the file layer against real files in a temporary folder, with a faulty file system put in
 * where an error has to be forced. Calls on the file system itself report failure as a negative
 * errno value, while GameFile, built on top of it, throws a FileError that names the file. The
 * later tests cover finding files by pattern and finding paths whose letters differ in case, on
 * systems that fold case and on those that don't.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>

#include "support/faulty_fs.h"
#include "support/temp_dir.h"

namespace {

using Call = FaultyFileSystem::Call;

// Gives the message of a FileError as text, so a test can compare it in one line; another kind of
// exception passes through and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST(GameFileTest, FailuresCarryTheFileNameAndPlainWords) {
  TempDir dir;
  dir.Write("GAME.BIN", std::vector<uint8_t>(100, 7));
  std::filesystem::create_directory(dir.File("FOLDER"));
  const std::string game = dir.File("GAME.BIN");

  struct Case {
    const char* what;
    std::function<void(FaultyFileSystem&)> action;
    std::string message;
  };
  const Case cases[] = {
      {"missing file",
       [&](FaultyFileSystem& fs) { GameFile f(fs, dir.File("NONE.BIN"), FileSystem::Mode::kRead); },
       "No such file or directory"},
      {"directory",
       [&](FaultyFileSystem& fs) { GameFile f(fs, dir.File("FOLDER"), FileSystem::Mode::kReadWrite); },
       "Is a directory"},
      {"refused open",
       [&](FaultyFileSystem& fs) {
         fs.FailNth(Call::kOpen, 1, EACCES);
         GameFile f(fs, game, FileSystem::Mode::kReadWrite);
       },
       "Permission denied"},
      {"full disk",
       [&](FaultyFileSystem& fs) {
         GameFile f(fs, game, FileSystem::Mode::kReadWrite);
         fs.FailNth(Call::kWrite, 1, ENOSPC);
         f.WriteAt(0, "x", 1);
       },
       "No space left on device"},
      {"read past the end",
       [&](FaultyFileSystem& fs) {
         GameFile f(fs, game, FileSystem::Mode::kRead);
         // The file has 100 bytes, so from offset 90 only 10 of the 20 asked for are there.
         uint8_t buf[20];
         f.ReadAt(90, buf, sizeof buf);
       },
       "unexpected end of file (read 10 of 20 bytes at offset 90)"},
      {"short write",
       [&](FaultyFileSystem& fs) {
         GameFile f(fs, game, FileSystem::Mode::kReadWrite);
         // The write takes 3 of the 6 bytes without an error code, and GameFile must treat that as
         // a failure too.
         fs.ShortNth(Call::kWrite, 1, 3);
         f.WriteAt(5, "abcdef", 6);
       },
       "incomplete write (wrote 3 of 6 bytes at offset 5)"},
      {"failed flush",
       [&](FaultyFileSystem& fs) {
         GameFile f(fs, game, FileSystem::Mode::kReadWrite);
         fs.FailNth(Call::kSync, 1, EIO);
         f.Sync();
       },
       "Input/output error"},
  };
  for (const Case& c : cases) {
    // A new one for each case, so a fault set up in one can't carry over to the next.
    FaultyFileSystem fs;
    try {
      c.action(fs);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
      EXPECT_NE(e.File().find(dir.Path()), std::string::npos) << c.what;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("NONE.BIN")));  // opening never creates a file
}

TEST(GameFileTest, PositionedTransfersAndSize) {
  TempDir dir;
  dir.Write("G", std::vector<uint8_t>(10, 0));
  GameFile f(SystemFileSystem(), dir.File("G"), FileSystem::Mode::kReadWrite);
  f.WriteAt(4, "\x01\x02\x03", 3);
  f.Sync();
  uint8_t back[3] = {};
  f.ReadAt(4, back, 3);
  // 1 + 2 + 3 = 6 shows the bytes arrived; their order and place are checked in the file's content
  // below.
  EXPECT_EQ(back[0] + back[1] + back[2], 6);
  EXPECT_EQ(f.Size(), 10);
  f.Close();
  EXPECT_EQ(dir.Read("G"), (std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(ErrorOf([&] { f.Size(); }), "Bad file descriptor");  // closed
}

// The seam's identity tells a file kept at its name from one replaced, deleted or changed in length.
TEST(FileSystemTest, IdentityFollowsTheFileNotTheName) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  dir.Write("G", std::vector<uint8_t>(10, 0));
  GameFile f(fs, dir.File("G"), FileSystem::Mode::kReadWrite);
  FileIdentity open = f.Identity(), named;
  ASSERT_EQ(fs.IdentifyPath(dir.File("G"), named), 0);
  EXPECT_TRUE(open.regular);
  EXPECT_EQ(open.links, 1u);
  EXPECT_EQ(open.size, 10);
  // A file number is unique only within its device, so the two are compared as a pair.
  EXPECT_EQ(std::make_pair(open.device, open.file), std::make_pair(named.device, named.file));

  // Replaced by rename: the name leads to another file; the open one has no name left. (Some systems, wine
  // among them, refuse to rename over a file that is open: nothing to tell then.)
  dir.Write("NEW", std::vector<uint8_t>(10, 1));
  std::error_code refused;
  // The standard rename is used because the one in fs refuses a name that is taken; with an error
  // code it doesn't throw where the system refuses.
  std::filesystem::rename(dir.File("NEW"), dir.File("G"), refused);
  if (!refused) {
    ASSERT_EQ(fs.IdentifyPath(dir.File("G"), named), 0);
    // The open file keeps its number in use, so the new file can't have been given the same one.
    EXPECT_NE(std::make_pair(open.device, open.file), std::make_pair(named.device, named.file));
    EXPECT_EQ(f.Identity().links, 0u);
  } else {
    f.Close();  // such a system also keeps the name of an open file deleted until it is closed
  }
  // The name now belongs to the new file, or to the first one where the rename was refused; either
  // way it must be gone afterwards.
  ASSERT_EQ(fs.Remove(dir.File("G")), 0);
  EXPECT_EQ(fs.IdentifyPath(dir.File("G"), named), -ENOENT);
  EXPECT_EQ(fs.Remove(dir.File("G")), -ENOENT);
}

// Side files are created only under names that are free; a rename never replaces a name either.
TEST(FileSystemTest, CreateNewAndRenameNeverTakeANameThatExists) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  dir.Write("TAKEN", std::vector<uint8_t>(10, 9));
  EXPECT_EQ(fs.Open(dir.File("TAKEN"), FileSystem::Mode::kCreateNew), -EEXIST);
  {
    GameFile fresh(fs, dir.File("FRESH"), FileSystem::Mode::kCreateNew);
    fresh.WriteAt(0, "ab", 2);
    fresh.Sync();
    fresh.Close();
  }
  // The refused rename must leave both files as they were: TAKEN keeps its bytes, and FRESH is
  // still there for the rename to MOVED.
  EXPECT_EQ(fs.Rename(dir.File("FRESH"), dir.File("TAKEN")), -EEXIST);
  EXPECT_EQ(dir.Read("TAKEN"), std::vector<uint8_t>(10, 9));
  ASSERT_EQ(fs.Rename(dir.File("FRESH"), dir.File("MOVED")), 0);
  EXPECT_EQ(dir.Read("MOVED"), (std::vector<uint8_t>{'a', 'b'}));
  FileIdentity id;
  EXPECT_EQ(fs.IdentifyName(dir.File("FRESH"), id), -ENOENT);
  EXPECT_EQ(fs.MakeDirectory(dir.File("FOLDER")), 0);
  EXPECT_EQ(fs.MakeDirectory(dir.File("FOLDER")), -EEXIST);
  ASSERT_EQ(fs.IdentifyName(dir.File("FOLDER"), id), 0);
  EXPECT_TRUE(id.directory);
  EXPECT_EQ(fs.SyncDirectory(dir.Path()), 0);
  EXPECT_EQ(fs.SyncDirectory(dir.File("NONE")), -ENOENT);
  // A bare name gives . and a name in the root gives /, so the result can be used as a directory
  // in each case.
  EXPECT_EQ(DirectoryOf(dir.File("TAKEN")), dir.Path());
  EXPECT_EQ(DirectoryOf("SAVE1.GAM"), ".");
  EXPECT_EQ(DirectoryOf("/SAVE1.GAM"), "/");
}

TEST(ReadWholeFileTest, ReadsAllOrReportsFailure) {
  TempDir dir;
  dir.Write("DATA", {1, 2, 3});
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(SystemFileSystem(), dir.File("DATA"), bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(ReadWholeFile(SystemFileSystem(), dir.File("MISSING"), bytes));
  // Here the open succeeds and the first read fails, which must also come back as false and not as
  // an exception.
  FaultyFileSystem fs;
  fs.FailNth(Call::kRead, 1, EIO);
  EXPECT_FALSE(ReadWholeFile(fs, dir.File("DATA"), bytes));
}

TEST(FindFilesTest, MatchesWithoutRegardToCaseAndOnlyRegularFiles) {
  TempDir dir;
  // SAVE1.GAMX and GAM are near misses for *.gam: the pattern has to fit the whole name, dot
  // included.
  for (const char* name : {"SAVE1.GAM", "save2.gam", "Save3.Gam", "notes.txt", "SAVE1.GAMX", "GAM"})
    dir.Write(name, {0});
  std::filesystem::create_directory(dir.File("FOLDER.GAM"));
  // Two days back, so the times compared further down can't agree merely because both are the
  // present time.
  std::filesystem::last_write_time(dir.File("SAVE1.GAM"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));

  std::vector<std::string> names;
  for (const DirEntry& e : FindFiles(dir.Path(), "*.gam")) names.push_back(e.name);
  // A directory is listed in no fixed order. Sorting by byte puts capitals first, hence Save3.Gam
  // before save2.gam.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SAVE1.GAM", "Save3.Gam", "save2.gam"}));

  names.clear();
  for (const DirEntry& e : FindFiles(dir.Path(), "SAVE?.*")) names.push_back(e.name);
  EXPECT_EQ(names.size(), 4u);  // SAVE1.GAM, save2.gam, Save3.Gam, SAVE1.GAMX
  EXPECT_TRUE(FindFiles(dir.File("NOWHERE"), "*").empty());

  // The directory search and StatFile report the same local time.
  DirEntry stat;
  ASSERT_TRUE(StatFile(dir.File("SAVE1.GAM"), stat));
  EXPECT_EQ(stat.name, "SAVE1.GAM");
  for (const DirEntry& e : FindFiles(dir.Path(), "save1.gam")) {
    EXPECT_EQ(std::tie(e.year, e.month, e.day, e.hour, e.minute, e.second),
              std::tie(stat.year, stat.month, stat.day, stat.hour, stat.minute, stat.second));
  }
  EXPECT_FALSE(StatFile(dir.File("MISSING.GAM"), stat));
  EXPECT_FALSE(StatFile(dir.File("FOLDER.GAM"), stat));
}

TEST(ResolvePathNoCaseTest, FindsThePathOnDiskComponentByComponent) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Games/Quasar"));
  dir.Write("Games/Quasar/save2.gam", {0});
  dir.Write("Games/Quasar/SAVE2.GAM", {0});
  dir.Write("Games/Quasar/save3.gam", {0});
  const std::string base = dir.Path() + "/";
  // A file system that folds case (Windows) holds one file for both names, under the first.
  auto entries = std::filesystem::directory_iterator(dir.File("Games/Quasar"));
  // Three names were written, so two entries mean that save2.gam and SAVE2.GAM ended up as one
  // file.
  const bool foldsCase = std::distance(entries, std::filesystem::directory_iterator()) == 2;
  // Capitals sort before small letters, so SAVE2.GAM is the first match in name order where both
  // files exist.
  const std::string upper = foldsCase ? "Games/Quasar/save2.gam" : "Games/Quasar/SAVE2.GAM";

  struct Case {
    std::string asked, expected;
  };
  const Case cases[] = {
      {"Games/Quasar/save2.gam", "Games/Quasar/save2.gam"},  // an exact match wins
      {"Games/Quasar/SAVE2.GAM", upper},
      {"GAMES/QUASAR/SAVE3.GAM", "Games/Quasar/save3.gam"},
      {"games/quasar/Save2.Gam", upper},  // no exact match: the first in name order
      {"GAMES/QUASAR/./SAVE3.GAM", "Games/Quasar/./save3.gam"},
      {"GAMES/NOWHERE/SAVE3.GAM", "GAMES/NOWHERE/SAVE3.GAM"},  // nothing matches: unchanged
      {"GAMES/QUASAR/SAVE9.GAM", "GAMES/QUASAR/SAVE9.GAM"},
  };
  // The base is the same on both sides, so the folder's own path must come back unchanged.
  for (const Case& c : cases) EXPECT_EQ(ResolvePathNoCase(base + c.asked), base + c.expected) << c.asked;

  EXPECT_EQ(FindInDirectoryNoCase(base + "Games/Quasar", "SAVE3.gam"), base + "Games/Quasar/save3.gam");
  // Without a match the name comes back as asked for, joined to the folder.
  EXPECT_EQ(FindInDirectoryNoCase(base + "Games/Quasar", "STARMAP.EXE"), base + "Games/Quasar/STARMAP.EXE");
  // "." and ".." are the folders themselves, never an entry named like the folder.
  EXPECT_EQ(FindInDirectoryNoCase(base + "Games", "."), base + "Games/.");
  EXPECT_EQ(FindInDirectoryNoCase(base + "Games/Quasar", ".."), base + "Games/Quasar/..");
}

TEST(ResolvePathNoCaseTest, RelativeNamesInTheCurrentDirectory) {
  TempDir dir;
  dir.Write("starmap.exe", {0});
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  EXPECT_EQ(ResolvePathNoCase("STARMAP.EXE"), "starmap.exe");
  // For the current directory the result is the bare name, without ./ in front.
  EXPECT_EQ(FindInDirectoryNoCase(".", "STARMAP.EXE"), "starmap.exe");
  EXPECT_EQ(ResolvePathNoCase("RESEARCH.LBX"), "RESEARCH.LBX");
  std::filesystem::current_path(old);
}

}  // namespace
