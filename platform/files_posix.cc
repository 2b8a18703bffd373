#include "platform/files_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/name_match.h"

namespace {

class PosixFs : public FileSystem {
 public:
  int Open(const std::string& path, Mode mode) override {
    // Non-blocking for the open only: a FIFO in the game's directory would otherwise wait for a writer.
    int flags = (mode == Mode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    // O_EXCL fails on any existing name, a dangling link too; O_NOFOLLOW says so once more.
    if (mode == Mode::kCreateNew) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -errno;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A directory opens read-only on POSIX; it is not a file the program can use.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return -EISDIR;
    }
    return fd;
  }

  // Loops over partial transfers so a short count only ever means the end of the file (or a full disk).
  long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) override {
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::pread(handle, static_cast<char*>(buffer) + done, size - done, offset + done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -errno;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
  }

  long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) override {
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::pwrite(handle, static_cast<const char*>(buffer) + done, size - done, offset + done);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (done > 0) break;  // report what was written; the caller sees the short count
        return -errno;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
  }

  int Sync(int handle) override { return ::fsync(handle) == 0 ? 0 : -errno; }

  long long Size(int handle) override {
    struct stat st;
    if (::fstat(handle, &st) != 0) return -errno;
    return static_cast<long long>(st.st_size);
  }

  int Close(int handle) override { return ::close(handle) == 0 ? 0 : -errno; }

  int IdentifyHandle(int handle, FileIdentity& identity) override {
    struct stat st;
    if (::fstat(handle, &st) != 0) return -errno;
    identity = Identity(st);
    return 0;
  }

  int IdentifyPath(const std::string& path, FileIdentity& identity) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -errno;
    identity = Identity(st);
    return 0;
  }

  int IdentifyName(const std::string& path, FileIdentity& identity) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return -errno;
    identity = Identity(st);
    return 0;
  }

  int SetPermissions(int handle, uint32_t permissions) override {
    return ::fchmod(handle, static_cast<mode_t>(permissions & 07777)) == 0 ? 0 : -errno;
  }

  int Rename(const std::string& from, const std::string& to) override {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -errno;
#endif
    // Where the system cannot refuse to replace in the rename itself, a second name first: link() never
    // replaces, and the fresh name is dropped once the other one holds the file.
    if (::link(from.c_str(), to.c_str()) != 0) return -errno;
    ::unlink(from.c_str());
    return 0;
  }

  int Replace(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
  }

  int MakeDirectory(const std::string& path) override {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : -errno;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : -errno; }

  int SyncDirectory(const std::string& directory) override {
    int fd;
    do {
      fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -errno;
    int r = ::fsync(fd) == 0 ? 0 : -errno;
    // Some file systems cannot flush a directory; their names are then as durable as they get.
    if (r == -EINVAL || r == -EROFS) r = 0;
    ::close(fd);
    return r;
  }

 private:
  static FileIdentity Identity(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.file = static_cast<uint64_t>(st.st_ino);
    id.links = static_cast<uint64_t>(st.st_nlink);
    id.size = static_cast<int64_t>(st.st_size);
    id.regular = S_ISREG(st.st_mode);
    id.directory = S_ISDIR(st.st_mode);
    id.link = S_ISLNK(st.st_mode);
    id.permissions = static_cast<uint32_t>(st.st_mode & 07777);
    return id;
  }
};

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void FillTime(const struct stat& st, DirEntry& entry) {
  time_t t = st.st_mtime;
  struct tm local;
  if (!::localtime_r(&t, &local)) return;
  entry.year = local.tm_year + 1900;
  entry.month = local.tm_mon + 1;
  entry.day = local.tm_mday;
  entry.hour = local.tm_hour;
  entry.minute = local.tm_min;
  entry.second = local.tm_sec;
}

}  // namespace

const PathSyntax& SystemPathSyntax() { return kPosixPaths; }

// The exact name when it exists, else the first entry equal without regard to case in name order (so the
// choice does not depend on the directory's order).
bool FindEntryNoCase(const std::string& directory, const std::string& name, std::string& found) {
  if (Exists(JoinPath(directory.empty() ? "." : directory, name))) {
    found = name;
    return true;
  }
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return false;
  std::vector<std::string> matches;
  while (dirent* e = ::readdir(dir)) {
    std::string entry = e->d_name;
    if (entry != "." && entry != ".." && EqualNoCase(entry, name)) matches.push_back(entry);
  }
  ::closedir(dir);
  if (matches.empty()) return false;
  found = *std::min_element(matches.begin(), matches.end());
  return true;
}

FileSystem& PosixFileSystem() {
  // Stateless: one shared instance is as good as many.
  static PosixFs fs;
  return fs;
}

std::vector<DirEntry> FindFiles(const std::string& directory, const std::string& pattern) {
  std::vector<DirEntry> found;
  std::string dirPath = directory.empty() ? "." : directory;
  DIR* dir = ::opendir(dirPath.c_str());
  if (!dir) return found;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !MatchNoCase(pattern, name)) continue;
    struct stat st;
    if (::stat(JoinPath(dirPath, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    DirEntry entry;
    entry.name = name;
    FillTime(st, entry);
    found.push_back(entry);
  }
  ::closedir(dir);
  return found;
}

bool StatFile(const std::string& path, DirEntry& entry) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  entry.name = BaseName(path);
  FillTime(st, entry);
  return true;
}

std::string AbsolutePath(const std::string& path) {
  std::string whole;
  if (path.empty() || path[0] != '/') {
    std::string here(256, '\0');
    while (::getcwd(here.data(), here.size()) == nullptr) {
      if (errno != ERANGE) return path;
      here.resize(here.size() * 2);
    }
    whole = here.c_str();
  }
  whole += '/';
  whole += path;
  // Step by step: "." stays, ".." goes up (not above the root), empty steps are doubled separators.
  std::vector<std::string_view> steps;
  const std::string_view text = whole;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('/', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view step = text.substr(at, end - at);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    at = end + 1;
  }
  std::string out;
  for (std::string_view step : steps) {
    out += '/';
    out += step;
  }
  return out.empty() ? "/" : out;
}
