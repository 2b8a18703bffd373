#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console_cells_windows.h"
#include "platform/console_keys.h"
#include "platform/cp437.h"
#include "platform/device_attributes.h"
#include "platform/signal_hold_windows.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"
#include "platform/wide_text.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif
#ifndef DISABLE_NEWLINE_AUTO_RETURN
#define DISABLE_NEWLINE_AUTO_RETURN 0x0008
#endif

static_assert(ConsoleMouseEvent::kLeftButton == FROM_LEFT_1ST_BUTTON_PRESSED &&
              ConsoleMouseEvent::kMoved == MOUSE_MOVED && ConsoleMouseEvent::kDoubleClick == DOUBLE_CLICK &&
              ConsoleMouseEvent::kWheeled == MOUSE_WHEELED &&
              ConsoleMouseEvent::kHorizontalWheeled == MOUSE_HWHEELED);
static_assert(ConsoleKeyEvent::kRightAlt == RIGHT_ALT_PRESSED &&
              ConsoleKeyEvent::kLeftAlt == LEFT_ALT_PRESSED &&
              ConsoleKeyEvent::kRightCtrl == RIGHT_CTRL_PRESSED &&
              ConsoleKeyEvent::kLeftCtrl == LEFT_CTRL_PRESSED && ConsoleKeyEvent::kShift == SHIFT_PRESSED &&
              ConsoleKeyEvent::kEnhanced == ENHANCED_KEY);

namespace {

// Alternate screen, cursor hidden; and back: colours, cursor shape and visibility, main screen.
constexpr char kEnterModes[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeaveModes[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
// How long the console may take to answer the device-attributes question.
constexpr int kAttributesWait = 100;
// Exit statuses of the console's ending events, as a signal would give them on POSIX: an interrupt
// (Ctrl-C, Ctrl-Break) and a hang-up (the window closed, the user logging off, the machine shutting down).
constexpr int kInterruptStatus = 128 + 2;
constexpr int kHangUpStatus = 128 + 1;

// What the control handler (a thread of its own) needs to put the console back. Set while it is open.
struct ConsoleState {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;  // the console's own screen buffer
  HANDLE own = INVALID_HANDLE_VALUE;  // ours, in the cell mode
  DWORD inMode = 0;
  DWORD outMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  bool virtualTerminal = false;
  volatile LONG active = 0;
  // The console's title before ours, put back on the way out once ours was set.
  wchar_t oldTitle[1024] = {};
  bool titleSet = false;
  // What an ending event leaves unsaved, written on stderr after the console is back; the control handler
  // runs on a thread of its own.
  CRITICAL_SECTION noteLock;
  bool noteLockReady = false;
  std::string note;
  std::terminate_handler previousTerminate = nullptr;
  bool exitHookInstalled = false;
};
ConsoleState gConsole;

// Frames go out in pieces that end before an escape sequence, never inside one: some consoles parse each
// write on its own.
void WriteWide(HANDLE out, const std::wstring& text) {
  constexpr size_t kPiece = 2048;
  const wchar_t* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    size_t piece = left;
    if (piece > kPiece) {
      piece = kPiece;
      while (piece > 1 && p[piece] != L'\x1b') --piece;
      if (piece == 1) piece = kPiece;
    }
    DWORD n = 0;
    if (!WriteConsoleW(out, p, static_cast<DWORD>(piece), &n, nullptr) || n == 0) {
      // Not a console after all (redirected): the bytes as they are.
      std::string utf8 = Utf8FromWide(std::wstring_view(p, left));
      DWORD written = 0;
      WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
      return;
    }
    p += n;
    left -= n;
  }
}

void WriteUtf8(HANDLE out, const std::string& bytes) { WriteWide(out, WideFromUtf8(bytes)); }

// Puts the console back as it was; safe to call more than once and from the control handler.
void LeaveConsole() {
  if (InterlockedExchange(&gConsole.active, 0) == 0) return;
  if (gConsole.virtualTerminal) {
    WriteUtf8(gConsole.out, kLeaveModes);
  } else {
    SetConsoleActiveScreenBuffer(gConsole.out);
    CloseHandle(gConsole.own);
    gConsole.own = INVALID_HANDLE_VALUE;
  }
  SetConsoleCursorInfo(gConsole.out, &gConsole.cursor);
  SetConsoleMode(gConsole.out, gConsole.outMode);
  SetConsoleMode(gConsole.in, gConsole.inMode);
  if (gConsole.titleSet) SetConsoleTitleW(gConsole.oldTitle);
}

void WriteEndNote() {
  if (!gConsole.noteLockReady) return;
  EnterCriticalSection(&gConsole.noteLock);
  std::string note;
  note.swap(gConsole.note);
  LeaveCriticalSection(&gConsole.noteLock);
  if (!note.empty()) PrintError(note);
}

// Ctrl-C, Ctrl-Break, a closed window: a save under way finishes first, then the console goes back.
BOOL WINAPI OnControl(DWORD event) {
  int status;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      status = kInterruptStatus;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      status = kHangUpStatus;
      break;
    default:
      return FALSE;
  }
  WaitUntilNoSaveRuns();
  LeaveConsole();
  WriteEndNote();
  ExitProcess(static_cast<UINT>(status));
}

void OnTerminate() {
  LeaveConsole();
  WriteEndNote();
  if (gConsole.previousTerminate) gConsole.previousTerminate();
  std::abort();
}

void OnExit() { LeaveConsole(); }

int Elapsed(std::chrono::steady_clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
          .count());
}

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

struct Terminal::SystemConsole {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;  // where frames go: the console's buffer, or our own
  bool virtualTerminal = false;
  std::deque<KeyCode> keys;       // read ahead of the program
  std::deque<ScreenCell> clicks;  // the cells of the kClick keys among them, in order
  bool mouse = false;             // the console's mouse events are read
  DWORD buttons = 0;              // the mouse buttons held at the last mouse event
  ScreenView view;                // the screen rows the window showed in the last text frame
  bool resized = false;
  COORD size{0, 0};                         // the window's size in cells when last looked at
  std::vector<CHAR_INFO> shown;             // the cell mode's last frame
  std::unique_ptr<GraphicsScreen> picture;  // the cell mode's last star map, for a repaint
  CONSOLE_CURSOR_INFO cursor{};
  COORD cursorAt{-1, -1};

  void Read(bool wait);
  // A mouse event: the wheel as Up and Down, a left click on the text screen as kClick at its cell.
  void ReadMouse(const MOUSE_EVENT_RECORD& m);
  // Our own buffer: 80 x 25, or as much of it as the console can show at all, so that what is written at
  // its top left is in view (under wine the terminal shows the buffer's last rows).
  void FitBuffer();
  // The part of the buffer the window shows, in cells: no more than the console can show at all (under
  // wine, the terminal it runs in).
  COORD WindowSize() const;
  // Notes a change of the window's size that came without an event; true when the size changed.
  bool NoteSize();
  void WriteCells(const std::vector<CHAR_INFO>& cells);
  // The cursor where the text screen has it, as `view` shows the screen; hidden where the view hides it.
  void ShowCursor(const TextScreen& text, const ScreenView& view);
  void HideCursor();
};

COORD Terminal::SystemConsole::WindowSize() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return COORD{0, 0};
  COORD size{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
             static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  const COORD largest = GetLargestConsoleWindowSize(out);
  if (largest.X > 0 && largest.X < size.X) size.X = largest.X;
  if (largest.Y > 0 && largest.Y < size.Y) size.Y = largest.Y;
  return size;
}

void Terminal::SystemConsole::FitBuffer() {
  const COORD largest = GetLargestConsoleWindowSize(out);
  const SHORT cols = largest.X > 0 ? std::min<SHORT>(largest.X, TextScreen::kCols) : SHORT(TextScreen::kCols);
  const SHORT rows = largest.Y > 0 ? std::min<SHORT>(largest.Y, TextScreen::kRows) : SHORT(TextScreen::kRows);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info) && info.dwSize.X == cols && info.dwSize.Y == rows) return;
  // The window first shrinks to fit, then the buffer takes the size.
  SMALL_RECT window{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(out, TRUE, &window);
  SetConsoleScreenBufferSize(out, COORD{cols, rows});
  SetConsoleWindowInfo(out, TRUE, &window);
  shown.clear();
}

bool Terminal::SystemConsole::NoteSize() {
  const COORD now = WindowSize();
  if (now.X != size.X || now.Y != size.Y) {
    size = now;
    resized = true;
  }
  return resized;
}

// Takes what the console has (all of it, waiting for some when asked): keys into the queue, size changes
// noted.
void Terminal::SystemConsole::Read(bool wait) {
  for (;;) {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(in, &count)) throw std::runtime_error("the console has gone away");
    if (count == 0) {
      if (NoteSize() || !wait) return;
      // A window can change its size without an event (a classic console's window over a larger buffer),
      // so it is looked at again now and then while nothing comes.
      WaitForSingleObject(in, 250);
      continue;
    }
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, 64, &n)) throw std::runtime_error("the console has gone away");
    for (DWORD i = 0; i < n; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized = true;
      } else if (r.EventType == MOUSE_EVENT && mouse) {
        ReadMouse(r.Event.MouseEvent);
      } else if (r.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
        ConsoleKeyEvent e;
        e.keyDown = k.bKeyDown;
        e.virtualKey = k.wVirtualKeyCode;
        e.scanCode = k.wVirtualScanCode;
        e.character = static_cast<char16_t>(k.uChar.UnicodeChar);
        e.controlState = k.dwControlKeyState;
        if (KeyCode code = ConsoleKeyCode(e)) {
          for (WORD repeat = k.wRepeatCount ? k.wRepeatCount : 1; repeat > 0; --repeat) keys.push_back(code);
        }
      }
    }
    if (!keys.empty() || resized || !wait) return;
    // Only events we do not use came: wait for more.
  }
}

void Terminal::SystemConsole::ReadMouse(const MOUSE_EVENT_RECORD& m) {
  // The position is in the buffer; the window may show a part of it further down.
  CONSOLE_SCREEN_BUFFER_INFO info;
  SMALL_RECT window{0, 0, 0, 0};
  if (GetConsoleScreenBufferInfo(out, &info)) window = info.srWindow;
  ConsoleMouseEvent e;
  e.x = m.dwMousePosition.X - window.Left;
  e.y = m.dwMousePosition.Y - window.Top;
  e.buttonState = m.dwButtonState;
  e.controlState = m.dwControlKeyState;
  e.eventFlags = m.dwEventFlags;
  const MouseReport report = ConsoleMouseReport(e, buttons);
  // The wheel's events carry its distance where the buttons are.
  if (m.dwEventFlags != MOUSE_WHEELED && m.dwEventFlags != MOUSE_HWHEELED) buttons = m.dwButtonState;
  const KeyCode key = KeyOfMouse(report);
  if (key == kClick) {
    const ScreenCell cell = ScreenCellOf(report, view);
    if (cell.row == 0) return;
    clicks.push_back(cell);
  }
  if (key != 0) keys.push_back(key);
}

void Terminal::SystemConsole::WriteCells(const std::vector<CHAR_INFO>& cells) {
  if (cells.size() == shown.size() &&
      std::memcmp(cells.data(), shown.data(), cells.size() * sizeof(CHAR_INFO)) == 0)
    return;
  SMALL_RECT area{0, 0, TextScreen::kCols - 1, TextScreen::kRows - 1};
  WriteConsoleOutputW(out, cells.data(), COORD{TextScreen::kCols, TextScreen::kRows}, COORD{0, 0}, &area);
  shown = cells;
}

void Terminal::SystemConsole::HideCursor() {
  TextScreen hidden;
  hidden.ShowCursor(false);
  ShowCursor(hidden, ScreenView{});
}

void Terminal::SystemConsole::ShowCursor(const TextScreen& text, const ScreenView& view) {
  CONSOLE_CURSOR_INFO info;
  const int row = view.WindowRow(text.CursorRow());
  info.bVisible = text.CursorVisible() && row != 0;
  // Scan lines of an 8-line cell as a share of the cell: 6-7 an underline, 1-7 nearly a block.
  int lines = text.CursorStopLine() - text.CursorStartLine() + 1;
  info.dwSize = static_cast<DWORD>(std::clamp(lines * 100 / 8, 1, 100));
  COORD at{static_cast<SHORT>(text.CursorCol() - 1), static_cast<SHORT>(row - 1)};
  if (info.bVisible && (at.X != cursorAt.X || at.Y != cursorAt.Y)) {
    SetConsoleCursorPosition(out, at);
    cursorAt = at;
  }
  if (info.bVisible != cursor.bVisible || info.dwSize != cursor.dwSize) {
    SetConsoleCursorInfo(out, &info);
    cursor = info;
  }
}

std::unique_ptr<Terminal> Terminal::Open() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD inMode = 0, outMode = 0;
  if (!GetConsoleMode(in, &inMode) || !GetConsoleMode(out, &outMode))
    throw std::runtime_error("standard input and output must be a console");
  if (gConsole.active) throw std::runtime_error("the console is already open");
  const TerminalEnvironment environment = TerminalEnvironment::FromProcess();
  const ConsoleModeChoice choice = ParseConsoleMode(environment.console);
  if (!choice.error.empty()) throw std::runtime_error(choice.error);

  std::unique_ptr<Terminal> terminal(new Terminal());
  terminal->console_ = std::make_unique<SystemConsole>();
  SystemConsole& c = *terminal->console_;
  c.in = in;
  gConsole.in = in;
  gConsole.out = out;
  gConsole.inMode = inMode;
  gConsole.outMode = outMode;
  GetConsoleCursorInfo(out, &gConsole.cursor);

  // Keys one by one, no echo, size changes reported; Ctrl-C stays the console's own (the control
  // handler), and the mouse does not start selecting text that would stop our output.
  SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);

  // Sequences where the console takes them; else cells written into a screen buffer of our own. Wine's
  // console takes sequences but draws a line that reaches the last column wrongly; its cells are right.
  // EDQSR_CONSOLE=cells or =vt chooses.
  const bool cells = choice.mode == ConsoleMode::kChoose ? UnderWine() : choice.mode == ConsoleMode::kCells;
  // No wrap at the line end: a glyph in column 80 leaves the cursor there, as the frame renderer expects
  // of a terminal that defers the wrap, and one in the last cell never scrolls the screen.
  const DWORD vtMode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  bool vt =
      !cells && (SetConsoleMode(out, vtMode | DISABLE_NEWLINE_AUTO_RETURN) || SetConsoleMode(out, vtMode));
  if (!vt) {
    HANDLE own = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (own == INVALID_HANDLE_VALUE) {
      SetConsoleMode(in, inMode);
      throw std::runtime_error("the console cannot make a screen of its own");
    }
    SetConsoleActiveScreenBuffer(own);
    gConsole.own = own;
    c.out = own;
    c.FitBuffer();
  } else {
    c.out = out;
  }
  c.virtualTerminal = vt;
  gConsole.virtualTerminal = vt;
  GetConsoleCursorInfo(c.out, &c.cursor);
  InterlockedExchange(&gConsole.active, 1);

  if (!gConsole.exitHookInstalled) {
    std::atexit(OnExit);
    gConsole.exitHookInstalled = true;
  }
  SetConsoleCtrlHandler(OnControl, TRUE);
  gConsole.previousTerminate = std::set_terminate(OnTerminate);
  terminal->Enter(environment.wtSession);
  return terminal;
}

Terminal::Terminal() {}

Terminal::~Terminal() { Restore(); }

void Terminal::Enter(const std::string&) {
  SystemConsole& c = *console_;
  DisplayFacts facts;
  facts.display = c.virtualTerminal ? Display::kWindowsSequences : Display::kWindowsCells;
  facts.environment = TerminalEnvironment::FromProcess();
  caps_.colours = DecideColourDepth(facts);
  caps_.trueColour = caps_.colours == ColourDepth::kTrue;
  caps_.glyphs = DecideGlyphSet(facts);
  renderer_.SetOutput(caps_.colours, caps_.glyphs);
  UpdateSize();
  if (!c.virtualTerminal) return;
  WriteAll(kEnterModes);

  // Ask for the device attributes once. With virtual-terminal input for the while, the answer arrives as
  // typed characters, untranslated; whatever else comes meanwhile goes back as typed input.
  DWORD inMode = 0;
  GetConsoleMode(c.in, &inMode);
  SetConsoleMode(c.in, inMode | ENABLE_VIRTUAL_TERMINAL_INPUT);
  // The cell size too (Windows Terminal answers CSI 16t): the window-size call never gives it here.
  WriteAll(std::string(kAskCellSize) + "\x1b[c");
  auto start = std::chrono::steady_clock::now();
  std::string answer;
  std::vector<INPUT_RECORD> others;
  for (;;) {
    int left = kAttributesWait - Elapsed(start);
    if (left <= 0 || WaitForSingleObject(c.in, static_cast<DWORD>(left)) != WAIT_OBJECT_0) break;
    INPUT_RECORD r;
    DWORD n = 0;
    if (!ReadConsoleInputW(c.in, &r, 1, &n) || n == 0) break;
    bool part = false;
    if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown) {
      wchar_t ch = r.Event.KeyEvent.uChar.UnicodeChar;
      if (ch == 0x1b || (!answer.empty() && ch > 0 && ch < 0x7f)) {
        answer += static_cast<char>(ch);
        part = true;
      }
    } else if (r.EventType == KEY_EVENT && !answer.empty()) {
      part = true;  // the answer's own key-up events
    }
    if (!part) others.push_back(r);
    if (!answer.empty() && answer.back() == 'c') break;
  }
  SetConsoleMode(c.in, inMode);
  answeredCell_ = TakeCellSizeAnswers(answer, caps_.cols, caps_.rows);
  caps_.cellWidth = answeredCell_.width;
  caps_.cellHeight = answeredCell_.height;
  caps_.sixel = DeviceAttributesHaveSixel(answer);
  if (!others.empty()) {
    DWORD n = 0;
    WriteConsoleInputW(c.in, others.data(), static_cast<DWORD>(others.size()), &n);
  }
}

void Terminal::Restore() {
  if (restored_) return;
  restored_ = true;
  LeaveConsole();
  SetConsoleCtrlHandler(OnControl, FALSE);
  std::set_terminate(gConsole.previousTerminate);
}

void Terminal::WriteAll(const std::string& bytes) { WriteUtf8(console_->out, bytes); }

void Terminal::SetTitle(std::string_view title) {
  if (restored_) return;
  // The sequence's text without its frame: the same controls left out.
  std::string sequence = TitleSequence(title);
  if (sequence == title_) return;
  title_ = sequence;
  if (!gConsole.titleSet) {
    if (GetConsoleTitleW(gConsole.oldTitle, static_cast<DWORD>(std::size(gConsole.oldTitle))) == 0)
      gConsole.oldTitle[0] = L'\0';
    gConsole.titleSet = true;
  }
  const std::string text = sequence.substr(4, sequence.size() - 5);
  SetConsoleTitleW(WideFromUtf8(text).c_str());
}

// The console's mouse events read as well. Its own selection with the mouse is off all the while the
// editor runs (see Open), so the events reach us.
void Terminal::EnableMouse() {
  SystemConsole& c = *console_;
  if (restored_ || c.mouse) return;
  DWORD mode = 0;
  if (!GetConsoleMode(c.in, &mode) ||
      !SetConsoleMode(c.in, mode | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS))
    return;
  c.mouse = true;
}

void Terminal::SetSignalNote(std::string_view line) {
  if (!gConsole.noteLockReady) {
    InitializeCriticalSection(&gConsole.noteLock);
    gConsole.noteLockReady = true;
  }
  EnterCriticalSection(&gConsole.noteLock);
  gConsole.note = std::string(line);
  LeaveCriticalSection(&gConsole.noteLock);
}

void Terminal::UpdateSize() {
  if (!console_->virtualTerminal) console_->FitBuffer();
  const COORD size = console_->WindowSize();
  console_->size = size;
  if (size.X > 0 && size.Y > 0) SetSize(size.X, size.Y);
}

void Terminal::HandleWakeUps() {
  if (!console_->resized) return;
  console_->resized = false;
  UpdateSize();
  Repaint();
}

void Terminal::Repaint() {
  SystemConsole& c = *console_;
  if (!c.virtualTerminal) {
    c.shown.clear();
    c.cursorAt = COORD{-1, -1};
    if (!havePicture_) return;
    havePicture_ = false;
    if (mode_ == ScreenMode::kGraphics && c.picture) {
      Present(mode_, text_, *c.picture);
    } else {
      Present(ScreenMode::kText, text_, GraphicsScreen());
    }
    return;
  }
  RepaintSequences();
}

void Terminal::Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) {
  SystemConsole& c = *console_;
  if (c.resized) HandleWakeUps();
  bool modeChanged = NoteFrame(mode, text);
  if (!c.virtualTerminal) {
    if (mode == ScreenMode::kGraphics) {
      if (!c.picture) c.picture = std::make_unique<GraphicsScreen>();
      if (&graphics != c.picture.get()) *c.picture = graphics;
    }
    if (tooSmall_) {
      c.WriteCells(ConsoleNoticeCells(caps_.cols, caps_.rows));
      c.HideCursor();
    } else if (mode == ScreenMode::kText) {
      const ScreenView view = ChooseView(text, caps_.rows);
      c.view = view;
      c.WriteCells(ConsoleTextCells(text, view, caps_.colours));
      c.ShowCursor(text, view);
    } else {
      c.WriteCells(ConsoleMapCells(graphics, caps_.rows, caps_.colours, caps_.glyphs));
      c.HideCursor();
    }
    return;
  }
  PresentSequences(mode, modeChanged, text, graphics);
  c.view = renderer_.View();
}

KeyCode Terminal::ReadKey() {
  SystemConsole& c = *console_;
  for (;;) {
    HandleWakeUps();
    if (!c.keys.empty()) {
      KeyCode key = c.keys.front();
      c.keys.pop_front();
      if (key == kClick) {
        clicked_ = c.clicks.front();
        c.clicks.pop_front();
        if (mode_ != ScreenMode::kText) continue;  // the star map has no rows to click
      }
      // Keys typed while the screen cannot be shown would act unseen.
      if (!tooSmall_) return key;
      continue;
    }
    c.Read(true);
  }
}

// Console key events carry Alt themselves: a typed letter is never an Alt key in disguise.
KeyCode Terminal::ReadTextKey() { return ReadKey(); }

// The PC's own tone where the system can sound one.
void Terminal::Tone(int hertz, int milliseconds) {
  if (!Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(milliseconds)) && console_->virtualTerminal)
    WriteAll("\a");
}

void Terminal::Pause(int milliseconds) {
  // Keys typed meanwhile stay in the console's queue for the next ReadKey.
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int left = milliseconds - Elapsed(start);
    if (left <= 0) return;
    Sleep(static_cast<DWORD>(std::min(left, 50)));
    console_->Read(false);
    HandleWakeUps();
  }
}
