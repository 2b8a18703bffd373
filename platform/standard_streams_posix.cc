#include <cerrno>
#include <cstdio>

#include "platform/standard_streams.h"

namespace {

int Print(std::FILE* stream, std::string_view utf8) {
  errno = 0;
  bool whole = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  bool flushed = std::fflush(stream) == 0;
  if (whole && flushed && !std::ferror(stream)) return 0;
  return errno ? errno : EIO;
}

}  // namespace

int PrintOut(std::string_view utf8) { return Print(stdout, utf8); }

int PrintError(std::string_view utf8) { return Print(stderr, utf8); }

// A terminal stays when the program ends.
KeepMessagesInSight::~KeepMessagesInSight() {}
