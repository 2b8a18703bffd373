#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include "platform/ascii.h"
#include "platform/files.h"

namespace {

class PosixFs : public FileSystem {
 public:
  int Open(const std::string& path, Mode mode) override {
    // Non-blocking for the open only: a FIFO in the game's directory would otherwise wait for a writer.
    int flags = (mode == Mode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    if (mode == Mode::kCreate) flags |= O_CREAT | O_TRUNC;
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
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
    return id;
  }
};

std::string Counted(long long done, size_t size, int64_t offset) {
  return std::to_string(done) + " of " + std::to_string(size) + " bytes at offset " + std::to_string(offset);
}

// "*" any run of characters, "?" any one character; letters without regard to case.
bool MatchNoCase(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The entry of `directory` whose name equals `name` without regard to case: the exact name when it exists,
// else the first such entry in name order (so the choice does not depend on the directory's order).
bool FindEntryNoCase(const std::string& directory, const std::string& name, std::string& found) {
  if (Exists(Join(directory.empty() ? "." : directory, name))) {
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

FileSystem& PosixFileSystem() {
  // Stateless: one shared instance is as good as many.
  static PosixFs fs;
  return fs;
}

std::string ErrorText(int errnoValue) { return std::generic_category().message(errnoValue); }

GameFile::GameFile(FileSystem& fs, std::string path, FileSystem::Mode mode)
    : fs_(fs), path_(std::move(path)) {
  int h = fs_.Open(path_, mode);
  if (h < 0) throw FileError(path_, ErrorText(-h));
  handle_ = h;
}

GameFile::~GameFile() {
  if (handle_ >= 0) fs_.Close(handle_);
}

void GameFile::ReadAt(int64_t offset, void* buffer, size_t size) {
  if (handle_ < 0) throw FileError(path_, ErrorText(EBADF));
  long long n = fs_.ReadAt(handle_, buffer, size, offset);
  if (n < 0) throw FileError(path_, ErrorText(static_cast<int>(-n)));
  if (static_cast<size_t>(n) != size)
    throw FileError(path_, "unexpected end of file (read " + Counted(n, size, offset) + ")");
}

void GameFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
  if (handle_ < 0) throw FileError(path_, ErrorText(EBADF));
  long long n = fs_.WriteAt(handle_, buffer, size, offset);
  if (n < 0) throw FileError(path_, ErrorText(static_cast<int>(-n)));
  if (static_cast<size_t>(n) != size)
    throw FileError(path_, "incomplete write (wrote " + Counted(n, size, offset) + ")");
}

void GameFile::Sync() {
  if (handle_ < 0) throw FileError(path_, ErrorText(EBADF));
  int r = fs_.Sync(handle_);
  if (r < 0) throw FileError(path_, ErrorText(-r));
}

int64_t GameFile::Size() {
  if (handle_ < 0) throw FileError(path_, ErrorText(EBADF));
  long long n = fs_.Size(handle_);
  if (n < 0) throw FileError(path_, ErrorText(static_cast<int>(-n)));
  return n;
}

void GameFile::Close() {
  if (handle_ < 0) return;
  int h = handle_;
  handle_ = -1;  // a failed close must not be retried by the destructor
  int r = fs_.Close(h);
  if (r < 0) throw FileError(path_, ErrorText(-r));
}

FileIdentity GameFile::Identity() {
  if (handle_ < 0) throw FileError(path_, ErrorText(EBADF));
  FileIdentity id;
  int r = fs_.IdentifyHandle(handle_, id);
  if (r < 0) throw FileError(path_, ErrorText(-r));
  return id;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool ReadWholeFile(FileSystem& fs, const std::string& path, std::vector<uint8_t>& bytes) {
  try {
    GameFile file(fs, path, FileSystem::Mode::kRead);
    int64_t size = file.Size();
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size > 0) file.ReadAt(0, data.data(), data.size());
    file.Close();
    bytes = std::move(data);
    return true;
  } catch (const FileError&) {
    return false;
  }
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
    if (::stat(Join(dirPath, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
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
  size_t slash = path.find_last_of('/');
  entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
  FillTime(st, entry);
  return true;
}

std::string ResolvePathNoCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  size_t pos = 0;
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    std::string component = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? path.size() : slash + 1;
    if (component.empty()) continue;
    std::string actual = component;
    if (component != "." && component != "..") {
      std::string dir = resolved.empty() ? "." : resolved;
      if (!FindEntryNoCase(dir, component, actual)) return path;
    }
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    resolved += actual;
  }
  if (!path.empty() && path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

std::string FindInDirectoryNoCase(const std::string& directory, const std::string& name) {
  std::string actual;
  if (FindEntryNoCase(directory, name, actual)) return Join(directory, actual);
  return Join(directory, name);
}
