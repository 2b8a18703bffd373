#pragma once
// File services. Every transfer goes through one narrow seam (FileSystem) so that tests can fail any call;
// GameFile turns every failure into a FileError that carries the file name and a plain-words message.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class FileError : public std::runtime_error {
 public:
  FileError(std::string file, std::string message)
      : std::runtime_error(file + ": " + message), file_(std::move(file)), message_(std::move(message)) {}
  const std::string& File() const { return file_; }
  const std::string& Message() const { return message_; }

 private:
  std::string file_;
  std::string message_;
};

// The seam. Each call returns 0 or a positive byte count on success and -errno on failure.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  enum class Mode { kRead, kReadWrite };
  // Returns a handle >= 0, or -errno. Never creates a file.
  virtual int Open(const std::string& path, Mode mode) = 0;
  virtual long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) = 0;
  virtual long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) = 0;
  virtual int Sync(int handle) = 0;
  virtual long long Size(int handle) = 0;
  virtual int Close(int handle) = 0;
};

// The real file system (POSIX).
FileSystem& PosixFileSystem();

// The plain-words text of an errno value ("No such file or directory", "Permission denied", ...).
std::string ErrorText(int errnoValue);

// An open file with positioned transfers of exact sizes. A short transfer or any error throws FileError.
class GameFile {
 public:
  GameFile(FileSystem& fs, std::string path, FileSystem::Mode mode);
  ~GameFile();  // closes, ignoring errors
  GameFile(const GameFile&) = delete;
  GameFile& operator=(const GameFile&) = delete;

  void ReadAt(int64_t offset, void* buffer, size_t size);
  void WriteAt(int64_t offset, const void* buffer, size_t size);
  void Sync();
  int64_t Size();
  void Close();  // throws on a failed close
  const std::string& Path() const { return path_; }
  FileSystem& Fs() { return fs_; }

 private:
  FileSystem& fs_;
  std::string path_;
  int handle_ = -1;
};

// Reads a whole small file (a game data file). Returns false when it cannot be opened or read.
bool ReadWholeFile(FileSystem& fs, const std::string& path, std::vector<uint8_t>& bytes);

// One entry of a directory search.
struct DirEntry {
  std::string name;  // as the file system gives it, no path
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;  // local last-write time
};

// Regular files in a directory whose names match a pattern with "*" and "?" without regard to letter
// case, in the order the directory delivers them. Returns an empty list when the directory cannot be read.
std::vector<DirEntry> FindFiles(const std::string& directory, const std::string& pattern);

// The local last-write time of one file; false when it does not exist.
bool StatFile(const std::string& path, DirEntry& entry);

// The path on disk that matches `path` without regard to letter case, component by component (an exact
// match wins). Returns `path` itself when nothing matches.
std::string ResolvePathNoCase(const std::string& path);

// `directory` joined with `name`, found without regard to letter case.
std::string FindInDirectoryNoCase(const std::string& directory, const std::string& name);
