/*
 * Matches file names against wildcard patterns and wraps the errno-style FileSystem calls in an
 * object that throws. A GameFile holds one handle from construction until Close or destruction; -1
 * marks it closed, and file operations check for that first. Negative results become a FileError
 * carrying the path, and so do transfers that move fewer bytes than asked. ReadWholeFile turns
 * those exceptions back into a plain false.
 */
#include "platform/files.h"

#include <cerrno>

#include "platform/ascii.h"
#include "platform/name_match.h"

namespace {

std::string Counted(long long done, size_t size, int64_t offset) {
  return std::to_string(done) + " of " + std::to_string(size) + " bytes at offset " + std::to_string(offset);
}

}  // namespace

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
      // On a mismatch the latest star takes one more character and matching restarts behind it.
      // For *.gam against a.b.gam, the first dot fits but b fails against g, so the star grows
      // until .gam lines up.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

GameFile::GameFile(FileSystem& fs, std::string path, FileSystem::Mode mode)
    : fs_(fs), path_(std::move(path)) {
  int h = fs_.Open(path_, mode);
  // Throwing here means the destructor never runs, and there is no handle to close.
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
  // The sign is checked before this cast, which would turn a negative result into a huge count.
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

void GameFile::SetPermissions(uint32_t permissions) {
  if (handle_ < 0) throw FileError(path_, ErrorText(EBADF));
  int r = fs_.SetPermissions(handle_, permissions);
  if (r < 0) throw FileError(path_, ErrorText(-r));
}

int64_t GameFile::Size() {
  if (handle_ < 0) throw FileError(path_, ErrorText(EBADF));
  long long n = fs_.Size(handle_);
  if (n < 0) throw FileError(path_, ErrorText(static_cast<int>(-n)));
  return n;
}

void GameFile::Close() {
  // Closing twice is harmless: the second call finds -1 and returns.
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

bool ReadWholeFile(FileSystem& fs, const std::string& path, std::vector<uint8_t>& bytes) {
  try {
    GameFile file(fs, path, FileSystem::Mode::kRead);
    int64_t size = file.Size();
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size > 0) file.ReadAt(0, data.data(), data.size());
    // Closed explicitly so that a failed close also gives false; the destructor would ignore it.
    // The caller's bytes are replaced only after this, so a false return leaves them as they were.
    file.Close();
    bytes = std::move(data);
    return true;
  } catch (const FileError&) {
    return false;
  }
}
