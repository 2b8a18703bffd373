// The web build's file seam over the page's folder (tests/web/folder_harness.js): what the program syncs
// is in the folder, and what another program changes in the folder is what the program reads.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

// clang-format off
EM_JS(void, FolderPut, (const char* path, const uint8_t* bytes, int size), {
  Module.testFolder.file(UTF8ToString(path), true).set(HEAPU8.slice(bytes, bytes + size));
});
// The file's size in the folder, -1 when it is not there; its first `size` bytes into `buffer`.
EM_JS(int, FolderRead, (const char* path, uint8_t* buffer, int size), {
  const file = Module.testFolder.file(UTF8ToString(path));
  if (!file) return -1;
  HEAPU8.set(file.bytes.subarray(0, size), buffer);
  return file.bytes.length;
});
EM_JS(void, FolderRemove, (const char* path), { Module.testFolder.remove(UTF8ToString(path)); });
EM_JS(void, FolderRefuse, (const char* path, const char* error), {
  Module.testFolder.file(UTF8ToString(path)).refusal = UTF8ToString(error);
});
// clang-format on

// The folder's bytes of `path` (false when it is not there).
bool InFolder(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.assign(4096, 0);
  int n = FolderRead(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  if (n < 0) return false;
  bytes.resize(static_cast<size_t>(n));
  return true;
}

void PutInFolder(const std::string& path, const std::vector<uint8_t>& bytes) {
  FolderPut(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

const std::vector<uint8_t> kFirst = {1, 2, 3, 4, 5};

TEST(WebFilesTest, AWriteReachesTheFolderOnSync) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  const std::string path = dir.File("NEW.BIN");
  std::vector<uint8_t> folder;
  {
    GameFile f(fs, path, FileSystem::Mode::kCreateNew);
    ASSERT_TRUE(InFolder(path, folder)) << "a created file is in the folder at once";
    EXPECT_TRUE(folder.empty());
    f.WriteAt(0, kFirst.data(), kFirst.size());
    ASSERT_TRUE(InFolder(path, folder));
    EXPECT_TRUE(folder.empty()) << "written, not yet synced";
    f.Sync();
  }
  ASSERT_TRUE(InFolder(path, folder));
  EXPECT_EQ(folder, kFirst);
}

TEST(WebFilesTest, AnotherProgramsChangeInTheFolderIsReadAndADeletionSeen) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  const std::string path = dir.File("GAME.GAM");
  PutInFolder(path, kFirst);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(fs, path, bytes));
  EXPECT_EQ(bytes, kFirst);

  const std::vector<uint8_t> changed = {9, 8, 7};
  PutInFolder(path, changed);
  FileIdentity identity;
  ASSERT_EQ(fs.IdentifyPath(path, identity), 0);
  EXPECT_EQ(identity.size, 3);
  ASSERT_TRUE(ReadWholeFile(fs, path, bytes));
  EXPECT_EQ(bytes, changed);

  FolderRemove(path.c_str());
  EXPECT_EQ(fs.IdentifyPath(path, identity), -ENOENT);
}

TEST(WebFilesTest, RenamesAndRemovalsReachTheFolder) {
  TempDir dir;
  FileSystem& fs = SystemFileSystem();
  const std::string a = dir.File("A.BIN"), b = dir.File("B.BIN"), c = dir.File("C.BIN");
  PutInFolder(a, kFirst);
  PutInFolder(c, {7});
  std::vector<uint8_t> folder;
  ASSERT_TRUE(ReadWholeFile(fs, a, folder) && ReadWholeFile(fs, c, folder));

  ASSERT_EQ(fs.Rename(a, b), 0);
  EXPECT_FALSE(InFolder(a, folder));
  ASSERT_TRUE(InFolder(b, folder));
  EXPECT_EQ(folder, kFirst);

  EXPECT_EQ(fs.Rename(c, b), -EEXIST);
  ASSERT_EQ(fs.Replace(b, c), 0);
  EXPECT_FALSE(InFolder(b, folder));
  ASSERT_TRUE(InFolder(c, folder));
  EXPECT_EQ(folder, kFirst);

  // Removed after a replace, the name leads nowhere in the copy either (not to the file replaced).
  ASSERT_EQ(fs.Remove(c), 0);
  EXPECT_FALSE(InFolder(c, folder));
  FileIdentity gone;
  EXPECT_EQ(fs.IdentifyPath(c, gone), -ENOENT);
}

TEST(WebFilesTest, AWriteTheFolderRefusesIsTheSyncsError) {
  const struct {
    const char* refusal;
    int error;
  } cases[] = {{"NotAllowedError", EACCES}, {"QuotaExceededError", ENOSPC}, {"InvalidStateError", EIO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    TempDir dir;
    FileSystem& fs = SystemFileSystem();
    const std::string path = dir.File("GAME.GAM");
    PutInFolder(path, kFirst);
    int handle = fs.Open(path, FileSystem::Mode::kReadWrite);
    ASSERT_GE(handle, 0);
    FolderRefuse(path.c_str(), c.refusal);
    ASSERT_EQ(fs.WriteAt(handle, "x", 1, 0), 1);
    EXPECT_EQ(fs.Sync(handle), -c.error);
    fs.Close(handle);
    std::vector<uint8_t> folder;
    ASSERT_TRUE(InFolder(path, folder));
    EXPECT_EQ(folder, kFirst);
  }
}

}  // namespace

// The tests' status as the process's, whichever wait for the page the run went through.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  emscripten_force_exit(RUN_ALL_TESTS());
}
