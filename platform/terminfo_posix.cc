#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/terminfo.h"
#include "platform/terminfo_entry.h"

namespace {

// No compiled entry is larger (its offsets are 16-bit).
constexpr size_t kLargestEntry = 32768;

// The file at `path` when it is a regular file no larger than an entry can be.
bool ReadEntryFile(const std::string& path, std::string& bytes) {
  // Not blocking: a FIFO by the entry's name must not hold the start.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= static_cast<off_t>(kLargestEntry);
  size_t got = 0;
  if (ok) bytes.resize(kLargestEntry + 1);
  while (ok && got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return ok && got <= kLargestEntry;
}

// The entry in one folder of the database: x/xterm, or 78/xterm where the folders are named in hex.
bool LookIn(const std::string& folder, const std::string& term, TerminalDescription& d) {
  if (folder.empty()) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  const unsigned char first = static_cast<unsigned char>(term[0]);
  const std::string leaves[] = {std::string(1, term[0]), {kHex[first >> 4], kHex[first & 15]}};
  std::string bytes;
  for (const std::string& leaf : leaves) {
    if (ReadEntryFile(folder + "/" + leaf + "/" + term, bytes)) {
      d = ReadCompiledEntry(bytes);
      if (d.found) return true;
    }
  }
  return false;
}

// The folders the system's library searches after the ones the environment names.
constexpr const char* kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

bool LookInSystemFolders(const std::string& term, TerminalDescription& d) {
  for (const char* folder : kSystemFolders) {
    if (LookIn(folder, term, d)) return true;
  }
  return false;
}

}  // namespace

TerminalDescription LoadTerminalDescription(const std::string& term) {
  TerminalDescription d;
  // TERM names a file in a folder: it must not lead anywhere else.
  if (term.empty() || term.size() > 128 || term == "." || term == ".." ||
      term.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return d;
  }
  // TERMINFO, where it is set, is the only place looked in.
  if (const char* terminfo = std::getenv("TERMINFO"); terminfo != nullptr && *terminfo != '\0') {
    LookIn(terminfo, term, d);
    return d;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    if (LookIn(std::string(home) + "/.terminfo", term, d)) return d;
  }
  // TERMINFO_DIRS: folders between colons, an empty one standing for the system's.
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr && *dirs != '\0') {
    const std::string list = dirs;
    size_t from = 0;
    while (true) {
      const size_t colon = list.find(':', from);
      const std::string folder =
          list.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
      if (folder.empty() ? LookInSystemFolders(term, d) : LookIn(folder, term, d)) return d;
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  LookInSystemFolders(term, d);
  return d;
}
