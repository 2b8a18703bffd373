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
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/files_posix.h"

namespace {

// clang-format off
// Each returns 0 or one of the page's refusals below. A path outside the page's folder is none of the
// page's business: 0.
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

// The page's refusals as the program's errno values (the page does not know the C library's numbers).
int PageResult(int result) {
  switch (result) {
    case 0:
      return 0;
    case -1:
      return -EACCES;  // the browser's permission is refused or withdrawn
    case -2:
      return -ENOSPC;  // the origin's storage is full
    case -3:
      return -ENOENT;
    default:
      return -EIO;
  }
}

int Refresh(const std::string& path) { return PageResult(PageRefresh(path.c_str())); }
int WriteBack(const std::string& path) { return PageResult(PageWriteBack(path.c_str())); }
int RemoveFromPage(const std::string& path) { return PageResult(PageRemove(path.c_str())); }

class WebFs : public FileSystem {
 public:
  int Open(const std::string& path, Mode mode) override {
    const std::string whole = AbsolutePath(path);
    if (int r = Refresh(whole); r < 0) return r;
    int handle = disk_.Open(path, mode);
    if (handle < 0) return handle;
    Opened& opened = open_[handle];
    opened.path = whole;
    disk_.IdentifyHandle(handle, opened.identity);
    // A created file exists in the folder from now on, as it would on a disk.
    if (mode == Mode::kCreateNew) {
      if (int r = WriteBack(whole); r < 0) {
        disk_.Close(handle);
        open_.erase(handle);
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
    auto at = open_.find(handle);
    if (at == open_.end()) return -EBADF;
    if (int r = disk_.Sync(handle); r < 0) return r;
    return WriteBack(at->second.path);
  }
  // The copy answers a handle's questions by the name it was opened under; the file's own length is its
  // end.
  long long Size(int handle) override {
    const off_t end = ::lseek(handle, 0, SEEK_END);
    return end < 0 ? -errno : static_cast<long long>(end);
  }
  int Close(int handle) override {
    open_.erase(handle);
    return disk_.Close(handle);
  }
  // Likewise its identity, and it counts no names: once the name leads to another file or to none, the
  // handle's file is the one opened, with no name left.
  int IdentifyHandle(int handle, FileIdentity& identity) override {
    auto at = open_.find(handle);
    if (at == open_.end()) return disk_.IdentifyHandle(handle, identity);
    if (int r = Refresh(at->second.path); r < 0) return r;
    const FileIdentity& opened = at->second.identity;
    const int r = disk_.IdentifyHandle(handle, identity);
    if (r < 0 && r != -ENOENT) return r;
    const long long size = Size(handle);
    if (size < 0) return static_cast<int>(size);
    if (r != 0 || identity.device != opened.device || identity.file != opened.file) {
      identity = opened;
      identity.links = 0;
    }
    identity.size = size;
    return 0;
  }
  int IdentifyPath(const std::string& path, FileIdentity& identity) override {
    const std::string whole = AbsolutePath(path);
    if (int r = Refresh(whole); r < 0) return r;
    return disk_.IdentifyPath(path, identity);
  }
  int IdentifyName(const std::string& path, FileIdentity& identity) override {
    const std::string whole = AbsolutePath(path);
    if (int r = Refresh(whole); r < 0) return r;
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
  // The copy keeps finding a file renamed over under its name once the new one is removed again: the name
  // is freed first (the folder, not the copy, is what a crash leaves).
  int Replace(const std::string& from, const std::string& to) override {
    FileIdentity there;
    if (disk_.IdentifyName(from, there) == 0) {
      if (int r = disk_.Remove(to); r < 0 && r != -ENOENT) return r;
    }
    return Moved(from, to, disk_.Replace(from, to));
  }
  int MakeDirectory(const std::string& path) override { return disk_.MakeDirectory(path); }
  // A name a rename went over outside this seam can still hold the file it replaced in the copy: removed
  // too, so the name leads nowhere afterwards.
  int Remove(const std::string& path) override {
    const std::string whole = AbsolutePath(path);
    if (int r = disk_.Remove(path); r < 0) return r;
    for (int stale = 0; stale < 8 && disk_.Remove(path) == 0; ++stale) {
    }
    return RemoveFromPage(whole);
  }
  // The browser keeps a folder's names by itself; the copy's folder must be there.
  int SyncDirectory(const std::string& directory) override { return disk_.SyncDirectory(directory); }

 private:
  int Moved(const std::string& from, const std::string& to, int renamed) {
    if (renamed < 0) return renamed;
    if (int r = WriteBack(AbsolutePath(to)); r < 0) return r;
    return RemoveFromPage(AbsolutePath(from));
  }

  struct Opened {
    std::string path;       // from the root
    FileIdentity identity;  // the file as it was opened
  };
  FileSystem& disk_ = PosixFileSystem();
  std::map<int, Opened> open_;
};

}  // namespace

// The words of glibc's messages where the page's C library has others, so the screens read the same.
std::string ErrorText(int errnoValue) {
  switch (errnoValue) {
    case EIO:
      return "Input/output error";
    case ENOMEM:
      return "Cannot allocate memory";
    case EBUSY:
      return "Device or resource busy";
    case EXDEV:
      return "Invalid cross-device link";
    case EMFILE:
      return "Too many open files";
    case ESPIPE:
      return "Illegal seek";
    case ENAMETOOLONG:
      return "File name too long";
    case ELOOP:
      return "Too many levels of symbolic links";
    case EDQUOT:
      return "Disk quota exceeded";
    case EOVERFLOW:
      return "Value too large for defined data type";
    case ENOTSUP:
      return "Operation not supported";
    default:
      return std::generic_category().message(errnoValue);
  }
}

FileSystem& SystemFileSystem() {
  static WebFs fs;
  return fs;
}
