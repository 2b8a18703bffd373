#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/name_match.h"
#include "platform/wide_text.h"

namespace {

// The plain-words errno values that the POSIX side gives for the same failures.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      return EIO;
  }
}

int LastErrno() { return ErrnoOf(GetLastError()); }

// CON, NUL, COM1 ... are devices in every directory, with any extension: never a saved game.
bool IsDeviceName(const std::string& path) {
  std::string base = BaseName(path);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == ':')) base.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (EqualNoCase(base, device)) return true;
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9') {
    std::string stem = base.substr(0, 3);
    if (EqualNoCase(stem, "COM") || EqualNoCase(stem, "LPT")) return true;
  }
  return false;
}

// A file's attributes, or INVALID_FILE_ATTRIBUTES.
DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(WideFromUtf8(path).c_str()); }

class WindowsFs : public FileSystem {
 public:
  int Open(const std::string& path, Mode mode) override {
    if (IsDeviceName(path)) return -ENODEV;
    DWORD attributes = AttributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return -EISDIR;
    // The game may read, write, rename and delete the file while the editor has it open.
    const DWORD access = GENERIC_READ | (mode == Mode::kRead ? 0 : GENERIC_WRITE);
    // CREATE_NEW fails on any existing name; a reparse point (a link) is opened as itself, never followed.
    const DWORD disposition = mode == Mode::kCreateNew ? CREATE_NEW : OPEN_EXISTING;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (mode == Mode::kCreateNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                           flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -LastErrno();
    if (GetFileType(h) != FILE_TYPE_DISK) {
      CloseHandle(h);
      return -ENODEV;
    }
    auto slot = std::find(handles_.begin(), handles_.end(), INVALID_HANDLE_VALUE);
    if (slot == handles_.end()) slot = handles_.insert(handles_.end(), INVALID_HANDLE_VALUE);
    *slot = h;
    return static_cast<int>(slot - handles_.begin());
  }

  long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) override {
    HANDLE h = Handle(handle);
    if (h == INVALID_HANDLE_VALUE) return -EBADF;
    return TransferAt(
        size, offset,
        [&](size_t done, DWORD chunk, DWORD* n, OVERLAPPED* at) {
          return ReadFile(h, static_cast<char*>(buffer) + done, chunk, n, at);
        },
        [](size_t) { return GetLastError() == ERROR_HANDLE_EOF; });
  }

  long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) override {
    HANDLE h = Handle(handle);
    if (h == INVALID_HANDLE_VALUE) return -EBADF;
    // A failure after some bytes reports what was written; the caller sees the short count.
    return TransferAt(
        size, offset,
        [&](size_t done, DWORD chunk, DWORD* n, OVERLAPPED* at) {
          return WriteFile(h, static_cast<const char*>(buffer) + done, chunk, n, at);
        },
        [](size_t done) { return done > 0; });
  }

  int Sync(int handle) override {
    HANDLE h = Handle(handle);
    if (h == INVALID_HANDLE_VALUE) return -EBADF;
    return FlushFileBuffers(h) ? 0 : -LastErrno();
  }

  long long Size(int handle) override {
    HANDLE h = Handle(handle);
    if (h == INVALID_HANDLE_VALUE) return -EBADF;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) return -LastErrno();
    return size.QuadPart;
  }

  int Close(int handle) override {
    HANDLE h = Handle(handle);
    if (h != INVALID_HANDLE_VALUE) handles_[static_cast<size_t>(handle)] = INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) return -EBADF;
    return CloseHandle(h) ? 0 : -LastErrno();
  }

  int IdentifyHandle(int handle, FileIdentity& identity) override {
    HANDLE h = Handle(handle);
    if (h == INVALID_HANDLE_VALUE) return -EBADF;
    return Identify(h, identity);
  }

  int IdentifyPath(const std::string& path, FileIdentity& identity) override {
    if (IsDeviceName(path)) {
      identity = FileIdentity{};  // a device: never the saved game
      return 0;
    }
    // Attributes only, directories too; nothing that would keep the game from using the file.
    HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -LastErrno();
    int r = Identify(h, identity);
    CloseHandle(h);
    // A name deleted while the file is open stays until the last handle goes: it leads nowhere already.
    if (r == 0 && identity.links == 0) return -ENOENT;
    return r;
  }

  int IdentifyName(const std::string& path, FileIdentity& identity) override {
    if (IsDeviceName(path)) {
      identity = FileIdentity{};
      return 0;
    }
    HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -LastErrno();
    int r = Identify(h, identity);
    CloseHandle(h);
    if (r == 0 && identity.links == 0) return -ENOENT;
    return r;
  }

  int SetPermissions(int handle, uint32_t) override {
    return Handle(handle) == INVALID_HANDLE_VALUE ? -EBADF : 0;
  }

  // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that is taken.
  int Rename(const std::string& from, const std::string& to) override {
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return -EEXIST;
    return -ErrnoOf(error);
  }

  int Replace(const std::string& from, const std::string& to) override {
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 0;
    return -LastErrno();
  }

  int MakeDirectory(const std::string& path) override {
    if (CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) return 0;
    DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? -EEXIST : -ErrnoOf(error);
  }

  int Remove(const std::string& path) override {
    FileIdentity identity;
    if (IdentifyPath(path, identity) == -ENOENT) return -ENOENT;
    return DeleteFileW(WideFromUtf8(path).c_str()) ? 0 : -LastErrno();
  }

  // The system keeps the names of a directory durable by itself; only a directory that is not there fails.
  int SyncDirectory(const std::string& directory) override {
    DWORD attributes = AttributesOf(directory);
    if (attributes == INVALID_FILE_ATTRIBUTES) return -LastErrno();
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : -ENOTDIR;
  }

 private:
  // The volume and the file index name the file; a file deleted while open has no name left.
  static int Identify(HANDLE h, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return -LastErrno();
    FileIdentity id;
    id.device = info.dwVolumeSerialNumber;
    id.file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.links = info.nNumberOfLinks;
    id.size = static_cast<int64_t>((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    id.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    id.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    id.regular = !(info.dwFileAttributes &
                   (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                 GetFileType(h) == FILE_TYPE_DISK;
    FILE_STANDARD_INFO standard;
    if (GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending)
      id.links = 0;
    identity = id;
    return 0;
  }

  // Transfers at an explicit offset: the handle's own position is neither used nor trusted.
  static OVERLAPPED At(int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return at;
  }

  // One positioned ReadFile or WriteFile per chunk a DWORD can count. `transfer` moves one chunk; when it
  // fails, `ends_short(done)` says whether that is the end of the data (the count so far) rather than an
  // error.
  template <typename Transfer, typename EndsShort>
  static long long TransferAt(size_t size, int64_t offset, Transfer transfer, EndsShort ends_short) {
    size_t done = 0;
    while (done < size) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 30));
      DWORD n = 0;
      OVERLAPPED at = At(offset + static_cast<int64_t>(done));
      if (!transfer(done, chunk, &n, &at)) {
        if (ends_short(done)) break;
        return -LastErrno();
      }
      if (n == 0) break;
      done += n;
    }
    return static_cast<long long>(done);
  }

  HANDLE Handle(int handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= handles_.size()) return INVALID_HANDLE_VALUE;
    return handles_[static_cast<size_t>(handle)];
  }

  // The seam hands out small numbers; they index the system's handles.
  std::vector<HANDLE> handles_;
};

void FillTime(const FILETIME& written, DirEntry& entry) {
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&written, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return;
  entry.year = local.wYear;
  entry.month = local.wMonth;
  entry.day = local.wDay;
  entry.hour = local.wHour;
  entry.minute = local.wMinute;
  entry.second = local.wSecond;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

const PathSyntax& SystemPathSyntax() { return kWindowsPaths; }

// The system matches without regard to case; the name on disk is the one it found.
bool FindEntryNoCase(const std::string& directory, const std::string& name, std::string& found) {
  if (name.empty() || HasWildcard(name) || IsDeviceName(name)) return false;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(WideFromUtf8(JoinPath(directory, name)).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  found = Utf8FromWide(data.cFileName);
  return true;
}

// The C library's words for each error (the POSIX numbers the seam returns).
std::string ErrorText(int errnoValue) { return std::generic_category().message(errnoValue); }

FileSystem& SystemFileSystem() {
  static WindowsFs fs;
  return fs;
}

std::vector<DirEntry> FindFiles(const std::string& directory, const std::string& pattern) {
  std::vector<DirEntry> found;
  std::string dirPath = directory.empty() ? "." : directory;
  WIN32_FIND_DATAW data;
  // Every entry, matched here: the system's own "*.gam" would also match a long name through its short
  // 8.3 alias ("SAVE1.GAMX" as "SAVE1~1.GAM").
  HANDLE find = FindFirstFileW(WideFromUtf8(JoinPath(dirPath, "*")).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
    std::string name = Utf8FromWide(data.cFileName);
    if (!MatchNoCase(pattern, name)) continue;
    DirEntry entry;
    entry.name = name;
    FillTime(data.ftLastWriteTime, entry);
    found.push_back(entry);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

bool StatFile(const std::string& path, DirEntry& entry) {
  if (IsDeviceName(path)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
  entry.name = BaseName(path);
  FillTime(data.ftLastWriteTime, entry);
  return true;
}

std::string AbsolutePath(const std::string& path) {
  // The system's own rule: relative to the current directory (of the drive), "." and ".." taken out.
  const std::wstring wide = WideFromUtf8(path);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return path;
  full.resize(size);
  // "C:\Games\" as "C:\Games", but a drive's root keeps its separator.
  if (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return Utf8FromWide(full);
}
