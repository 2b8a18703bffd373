/*
 * Writes and flushes a stream, and decides whether a closing window waits.
 */
#include "platform/standard_streams.h"

#include <cerrno>

int WriteStream(std::FILE* stream, std::string_view bytes) {
  // Cleared first, so an older error is not reported as this write's.
  errno = 0;
  bool whole = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  bool flushed = std::fflush(stream) == 0;
  if (whole && flushed && !std::ferror(stream)) return 0;
  return errno ? errno : EIO;
}

bool WaitBeforeClosing(const ClosingFacts& facts) {
  return facts.printed && facts.inputIsConsole && facts.consoleProcesses == 1 && !facts.underWine;
}
