#pragma once
// File services. Every transfer goes through one narrow seam (FileSystem) so that tests can fail any call;
// GameFile turns every failure into a FileError that carries the file name and a plain-words message.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/paths.h"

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

// Which file a handle or a name leads to. Two names of one file give equal identities; a file written
// elsewhere and renamed over the name, or a new file of the same name, gives another.
struct FileIdentity {
  uint64_t device = 0;  // POSIX st_dev; Windows the volume serial number
  uint64_t file = 0;    // POSIX st_ino; Windows the 64-bit file index
  uint64_t links = 0;   // names the file has; 0 once it was deleted while open
  int64_t size = 0;
  bool regular = false;      // a plain file (not a directory, FIFO, device or socket)
  bool directory = false;    // a folder
  bool link = false;         // the name itself is a symbolic link (or a reparse point): IdentifyName only
  uint32_t permissions = 0;  // POSIX permission bits (07777); 0 where the system has none (Windows)
};

// The seam. Each call returns 0 or a positive byte count on success and -errno on failure.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // kRead and kReadWrite never create a file. kCreateNew creates a file that must not exist yet (-EEXIST
  // when the name is taken, by anything, a link included: a link is never followed), owner-only until
  // SetPermissions, and opens it for reading and writing: only for the program's own side files.
  enum class Mode { kRead, kReadWrite, kCreateNew };
  // Returns a handle >= 0, or -errno.
  virtual int Open(const std::string& path, Mode mode) = 0;
  virtual long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) = 0;
  virtual long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) = 0;
  // Flushes the file's data to the disk (fsync; Windows FlushFileBuffers).
  virtual int Sync(int handle) = 0;
  virtual long long Size(int handle) = 0;
  virtual int Close(int handle) = 0;
  // The identity of an open file, and of the file a name leads to now (links followed; -ENOENT when the
  // name leads nowhere).
  virtual int IdentifyHandle(int handle, FileIdentity& identity) = 0;
  virtual int IdentifyPath(const std::string& path, FileIdentity& identity) = 0;
  // The name itself, a link not followed (lstat): `link` says it is one.
  virtual int IdentifyName(const std::string& path, FileIdentity& identity) = 0;
  // Gives an open file these permission bits (fchmod; Windows has none to give).
  virtual int SetPermissions(int handle, uint32_t permissions) = 0;
  // Renames within one directory, never over an existing name (-EEXIST then): what was written under a
  // fresh name takes its place in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Renames `from` over `to` in one step, within one directory: `to` then names the file `from` named,
  // and the file it named before is gone (a restore puts a whole copy in place of a saved game this way).
  virtual int Replace(const std::string& from, const std::string& to) = 0;
  // Creates a folder (-EEXIST when the name is taken).
  virtual int MakeDirectory(const std::string& path) = 0;
  // Deletes a name (unlink; Windows DeleteFile).
  virtual int Remove(const std::string& path) = 0;
  // Makes the names created and removed in a directory durable (fsync of the directory). Returns 0 where
  // the system keeps names durable by itself (Windows).
  virtual int SyncDirectory(const std::string& directory) = 0;
};

// The real file system of the system the program is built for.
FileSystem& SystemFileSystem();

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
  void SetPermissions(uint32_t permissions);
  int64_t Size();
  void Close();  // throws on a failed close
  FileIdentity Identity();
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

// `path` from the root, for messages: relative to the current directory, with "." and ".." steps and
// doubled separators taken out by their names alone (no links followed). `path` itself when the current
// directory cannot be learnt.
std::string AbsolutePath(const std::string& path);
