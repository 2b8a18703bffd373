// The terminal in a web page: the page's terminal widget gets the frames' bytes as they are, and its typed
// bytes come back through the same decoder as a real terminal's. The waits for keys hand the thread back
// to the browser (Asyncify) until the page has input or the time is up.
#include <emscripten.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "platform/terminfo.h"

namespace {

// Alternate screen and cursor hidden; colours reset and the cursor shown again on the way out.
constexpr char kEnterModes[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeaveModes[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// How long the rest of an escape sequence may take before a lone Esc is taken as the Esc key. The page
// hands a key's whole sequence over at once, so this only ever waits after a real Esc.
constexpr int kEscInterval = 25;

// clang-format off
EM_JS(int, PageOpen, (), {
  return Module.edqsrPage ? 1 : 0;
});
EM_JS(void, PageWrite, (const char* bytes, int length), {
  Module.edqsrPage.write(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(int, PageCols, (), { return Module.edqsrPage.cols(); });
EM_JS(int, PageRows, (), { return Module.edqsrPage.rows(); });
// 1: input is waiting; 0: the time ran out (-1 waits for as long as it takes).
EM_ASYNC_JS(int, PageWaitInput, (int milliseconds), {
  return await Module.edqsrPage.waitInput(milliseconds);
});
// Moves up to `size` waiting input bytes into `buffer`; returns how many.
EM_JS(int, PageTakeInput, (char* buffer, int size), {
  const bytes = Module.edqsrPage.takeInput(size);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
EM_JS(void, PageClosed, (), { Module.edqsrPage.closed(); });
// clang-format on

}  // namespace

std::unique_ptr<Terminal> Terminal::Open() {
  if (!PageOpen()) throw std::runtime_error("the page has no terminal");
  std::unique_ptr<Terminal> terminal(new Terminal());
  const TerminalEnvironment environment = TerminalEnvironment::FromProcess();
  terminal->Describe(environment, LoadTerminalDescription(environment.term));
  terminal->WriteAll(kEnterModes);
  return terminal;
}

struct Terminal::SystemConsole {};

Terminal::Terminal() {}

Terminal::~Terminal() { Restore(); }

void Terminal::Restore() {
  if (restored_) return;
  restored_ = true;
  WriteAll(kLeaveModes);
  PageClosed();
}

void Terminal::WriteAll(const std::string& bytes) {
  if (!bytes.empty()) PageWrite(bytes.data(), static_cast<int>(bytes.size()));
}

void Terminal::SetTitle(std::string_view title) {
  // The page takes the title sequence as the tab's title.
  if (!titles_ || restored_) return;
  const std::string sequence = TitleSequence(title);
  if (sequence == title_) return;
  title_ = sequence;
  WriteAll(sequence);
}

// Nothing outside the program can end it with a note to print: closing the tab ends the page too.
void Terminal::SetSignalNote(std::string_view) {}

// The page's terminal widget keeps the mouse for its own selection and scrolling.
void Terminal::EnableMouse() {}

void Terminal::UpdateSize() { SetSize(PageCols(), PageRows()); }

void Terminal::Repaint() { RepaintSequences(); }

void Terminal::Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) {
  bool modeChanged = NoteFrame(mode, text);
  PresentSequences(mode, modeChanged, text, graphics);
}

Terminal::Wait Terminal::WaitInput(int milliseconds) {
  return PageWaitInput(milliseconds) ? Wait::kInput : Wait::kTimeOut;
}

void Terminal::ReadInput() {
  char buffer[512];
  int n = PageTakeInput(buffer, sizeof buffer);
  input_.append(buffer, static_cast<size_t>(n));
}

KeyCode Terminal::ReadKey() { return NextKey(false); }

KeyCode Terminal::ReadTextKey() { return NextKey(true); }

KeyCode Terminal::NextKey(bool text) {
  for (;;) {
    if (!input_.empty()) {
      DecodedKey d = DecodeKey(input_, false, keys_, keyRules_);
      if (d.status == DecodedKey::kNeedMore) {
        Wait w = WaitInput(kEscInterval);
        if (w == Wait::kInput) {
          ReadInput();
          continue;
        }
        d = DecodeKey(input_, true, keys_, keyRules_);
      }
      input_.erase(0, d.consumed);
      d = ForScreen(d, text, keyState_);
      if (d.status == DecodedKey::kKey && !tooSmall_) return d.key;
      continue;
    }
    if (WaitInput(-1) == Wait::kInput) ReadInput();
  }
}

void Terminal::Tone(int, int) { WriteAll("\a"); }

void Terminal::Pause(int milliseconds) {
  // Keys typed meanwhile stay in the page's queue for the next ReadKey.
  emscripten_sleep(static_cast<unsigned>(milliseconds > 0 ? milliseconds : 0));
}
