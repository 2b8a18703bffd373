// The Windows file system's own traps: devices in every directory, sharing with the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

// Gives the message of the FileError thrown by a read-write open, or "" when the open succeeds; an
// exception of another type escapes and fails the test.
std::string ErrorOf(const std::string& path) {
  try {
    GameFile f(SystemFileSystem(), path, FileSystem::Mode::kReadWrite);
  } catch (const FileError& e) {
    return e.Message();
  }
  return "";
}

TEST(WindowsFiles, DevicesAndDirectoriesAreNeverOpenedAsSaves) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("FOLDER.GAM"));
  // The directory exists and holds none of these names, so the message must tell a device from a
  // merely missing file.
  for (const std::string name : {"NUL", "nul.gam", "CON", "COM1", "com1.gam", "LPT9.txt", "AUX", "CONOUT$"})
    EXPECT_EQ(ErrorOf(dir.File(name)), "No such device") << name;
  EXPECT_EQ(ErrorOf(dir.File("FOLDER.GAM")), "Is a directory");
  EXPECT_EQ(ErrorOf(dir.File("NONE.GAM")), "No such file or directory");
  DirEntry entry;
  EXPECT_FALSE(StatFile(dir.File("NUL"), entry));
  EXPECT_FALSE(StatFile(dir.File("FOLDER.GAM"), entry));
  // Names that only start like a device are files.
  dir.Write("CONSOLE.GAM", {1});
  // COM10 begins with COM1, so a match on the prefix alone would wrongly refuse it.
  dir.Write("COM10.GAM", {1});
  EXPECT_EQ(ErrorOf(dir.File("CONSOLE.GAM")), "");
  EXPECT_EQ(ErrorOf(dir.File("COM10.GAM")), "");
}

TEST(WindowsFiles, TheGameReadsAndWritesTheSaveWhileItIsOpen) {
  TempDir dir;
  dir.Write("S.GAM", {1, 2, 3, 4});
  GameFile f(SystemFileSystem(), dir.File("S.GAM"), FileSystem::Mode::kReadWrite);
  {
    // Opened while f still holds the file, so this fails if f denies sharing. Leaving the block
    // flushes the 9 before f reads.
    std::fstream game(dir.File("S.GAM"), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(game.good());
    game.seekp(1);
    game.put(9);
  }
  uint8_t bytes[4];
  f.ReadAt(0, bytes, 4);
  EXPECT_EQ(bytes[1], 9);
  f.WriteAt(3, "\x07", 1);
  // Read back with f still open: 1,2,3,4 has become 1,9,3,7, one byte from each side.
  EXPECT_EQ(dir.Read("S.GAM"), (std::vector<uint8_t>{1, 9, 3, 7}));
}

TEST(WindowsFiles, NamesAreUtf8Inside) {
  TempDir dir;
  const std::string name = "\xc3\x89toile.gam";  // "Étoile.gam"
  // u8path is needed because Windows would take a narrow string in the ANSI code page.
  std::ofstream(std::filesystem::u8path(dir.File(name)), std::ios::binary) << "xy";
  std::vector<DirEntry> found = FindFiles(dir.Path(), "*.GAM");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, name);
  // Only the ASCII letters differ in case here; the result must carry the spelling on disk.
  EXPECT_EQ(ResolvePathNoCase(dir.File("\xc3\x89TOILE.GAM")), dir.File(name));
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(SystemFileSystem(), dir.File(name), bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'x', 'y'}));
}

}  // namespace
