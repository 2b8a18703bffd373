#pragma once
// The program's own text on stdout and stderr: messages, help, file names. It is UTF-8; a console that
// would read the bytes in another code page is handed the characters instead.
#include <cstdio>
#include <string_view>

// Each writes and flushes; returns 0, or the errno of a write that failed or fell short (a full disk, a
// closed pipe or stream).
int PrintOut(std::string_view utf8);
int PrintError(std::string_view utf8);

// The bytes as they are, written and flushed; the same result as the two above.
int WriteStream(std::FILE* stream, std::string_view bytes);

// A console window made for this run alone (the program was started by a double-click) closes with the
// program, and what it printed with it. So when such a window holds a message at the end, the program asks
// for a key first. Decided from what the system tells.
struct ClosingFacts {
  bool printed = false;         // something went to stdout or stderr
  bool inputIsConsole = false;  // a key can be read
  int consoleProcesses = 0;     // the processes attached to the console, this one included; 0 unknown
  bool underWine = false;       // wine's console is the terminal it runs in, never a window of its own
};
bool WaitBeforeClosing(const ClosingFacts& facts);

// Put in main: on the way out, "Press any key to close" and a key, when WaitBeforeClosing says so.
class KeepMessagesInSight {
 public:
  KeepMessagesInSight() = default;
  ~KeepMessagesInSight();
  KeepMessagesInSight(const KeepMessagesInSight&) = delete;
  KeepMessagesInSight& operator=(const KeepMessagesInSight&) = delete;
};
