// The terminal in a web page: the page's terminal widget gets the frames' bytes as they are, and its typed
// bytes come back through the same decoder as a real terminal's. The waits for keys hand the thread back
// to the browser (Asyncify) until the page has input or the time is up.
#include <emscripten.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/device_attributes.h"
#include "platform/key_decoder.h"
#include "platform/mouse_decoder.h"
#include "platform/terminal.h"
#include "platform/terminfo.h"

namespace {

// Alternate screen and cursor hidden; on the way out only the colours are reset: the page keeps the last
// frame in view, with the program's end said beside it.
constexpr char kEnterModes[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeaveModes[] = "\x1b[0m";

// How long the rest of an escape sequence may take before a lone Esc is taken as the Esc key. The page
// hands a key's whole sequence over at once, so this only ever waits after a real Esc.
constexpr int kEscInterval = 25;
// How long the widget may take to answer the start-up questions (it answers as it draws what came before).
constexpr int kAttributesWait = 200;

// clang-format off
EM_JS(int, PageOpen, (), {
  return Module.edqsrPage ? 1 : 0;
});
EM_JS(void, PageWrite, (const char* bytes, int length), {
  Module.edqsrPage.write(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(int, PageCols, (), { return Module.edqsrPage.cols(); });
EM_JS(int, PageRows, (), { return Module.edqsrPage.rows(); });
// 1: input is waiting; 2: the page's cells changed size (the window did); 0: the time ran out (-1 waits for
// as long as it takes).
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

struct Terminal::SystemConsole {
  bool mouse = false;  // mouse reporting was switched on
};

std::unique_ptr<Terminal> Terminal::Open() {
  if (!PageOpen()) throw std::runtime_error("the page has no terminal");
  std::unique_ptr<Terminal> terminal(new Terminal());
  const TerminalEnvironment environment = TerminalEnvironment::FromProcess();
  terminal->Describe(environment, LoadTerminalDescription(environment.term));
  terminal->console_ = std::make_unique<SystemConsole>();
  terminal->WriteAll(kEnterModes);
  terminal->Enter(environment.term);
  return terminal;
}

Terminal::Terminal() {}

Terminal::~Terminal() { Restore(); }

void Terminal::Enter(const std::string&) {
  // The widget's device attributes say whether it shows sixel pictures (its image add-on answers), and the
  // cell size places them; asked again whenever the page's cells change size.
  WriteAll(std::string(kAskCellSize) + "\x1b[c");
  answersDue_ = true;
  auto start = std::chrono::steady_clock::now();
  while (answersDue_) {
    const int left = kAttributesWait - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now() - start)
                                                            .count());
    if (left <= 0 || PageWaitInput(left) == 0) break;
    ReadInput();
  }
}

void Terminal::TakeAnswers() {
  if (!answersDue_) return;
  const CellPixels cell = TakeCellSizeAnswers(input_, caps_.cols, caps_.rows);
  if (cell.width > 0 && !(cell == answeredCell_)) {
    answeredCell_ = cell;
    UpdateSize();
    // A picture placed by the old cells is drawn again by the new ones.
    if (havePicture_) Repaint();
  }
  const size_t at = input_.find("\x1b[?");
  const size_t end = at == std::string::npos ? std::string::npos : input_.find('c', at);
  if (end == std::string::npos) return;
  const bool sixel = DeviceAttributesHaveSixel(input_.substr(at, end - at + 1));
  input_.erase(at, end - at + 1);
  answersDue_ = false;
  if (sixel != caps_.sixel) {
    caps_.sixel = sixel;
    if (havePicture_) Repaint();
  }
}

void Terminal::Restore() {
  if (restored_) return;
  restored_ = true;
  WriteAll(kLeaveModes);
  if (console_ && console_->mouse) WriteAll(kMouseOff);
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

// The widget reports the wheel once asked, as a terminal does; Shift with the mouse still selects text.
void Terminal::EnableMouse() {
  if (restored_ || console_->mouse) return;
  WriteAll(kMouseOn);
  console_->mouse = true;
}

void Terminal::UpdateSize() {
  caps_.cellWidth = answeredCell_.width;
  caps_.cellHeight = answeredCell_.height;
  SetSize(PageCols(), PageRows());
}

void Terminal::Repaint() { RepaintSequences(); }

void Terminal::Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) {
  bool modeChanged = NoteFrame(mode, text);
  PresentSequences(mode, modeChanged, text, graphics);
}

Terminal::Wait Terminal::WaitInput(int milliseconds) {
  switch (PageWaitInput(milliseconds)) {
    case 1:
      return Wait::kInput;
    case 2:
      return Wait::kWakeUp;
    default:
      return Wait::kTimeOut;
  }
}

void Terminal::HandleWakeUps() {
  // The page's cells changed size: the cell size is asked again and the answer draws everything anew.
  if (!answersDue_) {
    WriteAll(kAskCellSize);
    WriteAll("\x1b[c");
    answersDue_ = true;
  }
}

void Terminal::ReadInput() {
  char buffer[512];
  int n = PageTakeInput(buffer, sizeof buffer);
  input_.append(buffer, static_cast<size_t>(n));
  TakeAnswers();
}

KeyCode Terminal::ReadKey() { return NextKey(false); }

KeyCode Terminal::ReadTextKey() { return NextKey(true); }

KeyCode Terminal::NextKey(bool text) {
  for (;;) {
    if (!input_.empty()) {
      // The mouse's reports, where it was switched on: the wheel as Up and Down, a left click on the text
      // screen as kClick at its cell, the rest dropped.
      if (console_->mouse) {
        MouseReport m = DecodeMouse(input_, false);
        if (m.status == MouseReport::kNeedMore) {
          Wait w = WaitInput(kEscInterval);
          if (w == Wait::kInput) ReadInput();
          if (w == Wait::kWakeUp) HandleWakeUps();
          if (w != Wait::kTimeOut) continue;
          m = DecodeMouse(input_, true);
        }
        if (m.status == MouseReport::kReport) {
          input_.erase(0, m.consumed);
          if (const KeyCode key = MouseKey(m)) return key;
          continue;
        }
      }
      DecodedKey d = DecodeKey(input_, false, keys_, keyRules_);
      if (d.status == DecodedKey::kNeedMore) {
        Wait w = WaitInput(kEscInterval);
        if (w == Wait::kInput) ReadInput();
        if (w == Wait::kWakeUp) HandleWakeUps();
        if (w != Wait::kTimeOut) continue;
        d = DecodeKey(input_, true, keys_, keyRules_);
      }
      input_.erase(0, d.consumed);
      d = ForScreen(d, text, keyState_);
      if (d.status == DecodedKey::kKey && !tooSmall_) return d.key;
      continue;
    }
    const Wait w = WaitInput(-1);
    if (w == Wait::kInput) ReadInput();
    if (w == Wait::kWakeUp) HandleWakeUps();
  }
}

void Terminal::Tone(int, int) { WriteAll("\a"); }

void Terminal::Pause(int milliseconds) {
  // Keys typed meanwhile stay in the page's queue for the next ReadKey.
  emscripten_sleep(static_cast<unsigned>(milliseconds > 0 ? milliseconds : 0));
}
