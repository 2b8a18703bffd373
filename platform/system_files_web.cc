// Files in a web page: the player's game folder is copied into the in-memory POSIX file system at start
// (the page does that), and the program works on the copy as on a disk. The folder stays the truth: a file
// another program changed there since it was copied is copied again before the program looks at it, and
// a sync writes the file back to the folder and waits until the browser has it. So the checks before a
// write see the folder's file, and a save is in the folder when it says so.
//
// The copy rather than the browser's file handles directly: a handle's writes land only when it is closed,
// and reads meanwhile see the old bytes; the saves read back what they wrote, which the copy answers as a
// disk would.
#include <emscripten.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/files.h"
#include "platform/files_posix.h"

namespace {

// clang-format off
// Each returns 0 or -errno. A path outside the page's folder is none of the page's business: 0.
EM_ASYNC_JS(int, PageRefresh, (const char* path), {
  return await Module.edqsrPage.files.refresh(UTF8ToString(path));
});
EM_ASYNC_JS(int, PageWriteBack, (const char* path), {
  return await Module.edqsrPage.files.writeBack(UTF8ToString(path));
});
EM_ASYNC_JS(int, PageRemove, (const char* path), {
  return await Module.edqsrPage.files.remove(UTF8ToString(path));
});
// clang-format on

class WebFs : public FileSystem {
 public:
  int Open(const std::string& path, Mode mode) override {
    const std::string whole = AbsolutePath(path);
    if (int r = PageRefresh(whole.c_str()); r < 0) return r;
    int handle = disk_.Open(path, mode);
    if (handle < 0) return handle;
    paths_[handle] = whole;
    // A created file exists in the folder from now on, as it would on a disk.
    if (mode == Mode::kCreateNew) {
      if (int r = PageWriteBack(whole.c_str()); r < 0) {
        disk_.Close(handle);
        paths_.erase(handle);
        return r;
      }
    }
    return handle;
  }
  long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) override {
    return disk_.ReadAt(handle, buffer, size, offset);
  }
  long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) override {
    return disk_.WriteAt(handle, buffer, size, offset);
  }
  int Sync(int handle) override {
    auto at = paths_.find(handle);
    if (at == paths_.end()) return -EBADF;
    if (int r = disk_.Sync(handle); r < 0) return r;
    return PageWriteBack(at->second.c_str());
  }
  long long Size(int handle) override { return disk_.Size(handle); }
  int Close(int handle) override {
    paths_.erase(handle);
    return disk_.Close(handle);
  }
  int IdentifyHandle(int handle, FileIdentity& identity) override {
    auto at = paths_.find(handle);
    if (at != paths_.end()) {
      if (int r = PageRefresh(at->second.c_str()); r < 0) return r;
    }
    return disk_.IdentifyHandle(handle, identity);
  }
  int IdentifyPath(const std::string& path, FileIdentity& identity) override {
    const std::string whole = AbsolutePath(path);
    if (int r = PageRefresh(whole.c_str()); r < 0) return r;
    return disk_.IdentifyPath(path, identity);
  }
  int IdentifyName(const std::string& path, FileIdentity& identity) override {
    const std::string whole = AbsolutePath(path);
    if (int r = PageRefresh(whole.c_str()); r < 0) return r;
    return disk_.IdentifyName(path, identity);
  }
  int SetPermissions(int handle, uint32_t permissions) override {
    return disk_.SetPermissions(handle, permissions);
  }
  // The folder sees a rename as the file under its new name and the old name gone; in a folder below the
  // game's (the backups) too.
  // The page's copy has no second name for a file (its link() always fails) and no other writer: a name
  // found free just before the rename is free in it.
  int Rename(const std::string& from, const std::string& to) override {
    FileIdentity there;
    if (int r = IdentifyName(to, there); r != -ENOENT) return r == 0 ? -EEXIST : r;
    return Moved(from, to, disk_.Replace(from, to));
  }
  int Replace(const std::string& from, const std::string& to) override {
    return Moved(from, to, disk_.Replace(from, to));
  }
  int MakeDirectory(const std::string& path) override { return disk_.MakeDirectory(path); }
  int Remove(const std::string& path) override {
    const std::string whole = AbsolutePath(path);
    if (int r = disk_.Remove(path); r < 0) return r;
    return PageRemove(whole.c_str());
  }
  // The browser keeps a folder's names by itself.
  int SyncDirectory(const std::string&) override { return 0; }

 private:
  int Moved(const std::string& from, const std::string& to, int renamed) {
    if (renamed < 0) return renamed;
    if (int r = PageWriteBack(AbsolutePath(to).c_str()); r < 0) return r;
    return PageRemove(AbsolutePath(from).c_str());
  }

  FileSystem& disk_ = PosixFileSystem();
  std::map<int, std::string> paths_;  // what each open handle was opened as, from the root
};

}  // namespace

FileSystem& SystemFileSystem() {
  static WebFs fs;
  return fs;
}
