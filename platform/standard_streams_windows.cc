#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/standard_streams.h"
#include "platform/wide_text.h"

namespace {

// Set once anything was printed: only then is there something to keep in sight.
bool gPrinted = false;

// To a console as UTF-16, whatever its output code page (the C library would pass the bytes on to be read
// in that code page); redirected, the bytes as they are: the stream in binary mode, so a line end the
// program writes as CR LF (the CSV's) is not made CR CR LF, and the others stay LF as on every system.
int Print(std::FILE* stream, DWORD which, std::string_view utf8) {
  if (!utf8.empty()) gPrinted = true;
  HANDLE out = GetStdHandle(which);
  DWORD mode = 0;
  if (!utf8.empty() && out != INVALID_HANDLE_VALUE && out != nullptr && GetConsoleMode(out, &mode)) {
    std::fflush(stream);
    const std::wstring wide = WideFromUtf8(utf8);
    const wchar_t* p = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD n = 0;
      if (!WriteConsoleW(out, p, static_cast<DWORD>(std::min<size_t>(left, 8192)), &n, nullptr) || n == 0)
        break;
      p += n;
      left -= n;
    }
    if (left == 0) return 0;
    if (left < wide.size()) return EIO;
  }
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
  return WriteStream(stream, utf8);
}

}  // namespace

int PrintOut(std::string_view utf8) { return Print(stdout, STD_OUTPUT_HANDLE, utf8); }

int PrintError(std::string_view utf8) { return Print(stderr, STD_ERROR_HANDLE, utf8); }

KeepMessagesInSight::~KeepMessagesInSight() {
  ClosingFacts facts;
  facts.printed = gPrinted;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  facts.inputIsConsole = in != INVALID_HANDLE_VALUE && in != nullptr && GetConsoleMode(in, &mode);
  DWORD processes[4];
  facts.consoleProcesses = static_cast<int>(GetConsoleProcessList(processes, 4));
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  facts.underWine = ntdll && GetProcAddress(ntdll, "wine_get_version");
  if (!WaitBeforeClosing(facts)) return;
  std::fflush(stdout);
  std::fflush(stderr);
  PrintError("\nPress any key to close\n");
  FlushConsoleInputBuffer(in);
  SetConsoleMode(in, ENABLE_PROCESSED_INPUT);
  for (;;) {
    INPUT_RECORD r;
    DWORD n = 0;
    if (!ReadConsoleInputW(in, &r, 1, &n) || n == 0) break;
    if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown) break;
  }
  SetConsoleMode(in, mode);
}
