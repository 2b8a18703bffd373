#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <vector>

#include "platform/console_keys.h"
#include "platform/cp437.h"
#include "platform/device_attributes.h"
#include "platform/signal_hold_windows.h"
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
  ExitProcess(static_cast<UINT>(status));
}

void OnTerminate() {
  LeaveConsole();
  if (gConsole.previousTerminate) gConsole.previousTerminate();
  std::abort();
}

void OnExit() { LeaveConsole(); }

int Elapsed(std::chrono::steady_clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
          .count());
}

// The console's attribute for a cell: the PC's own layout (blue 1, green 2, red 4, bright 8; background
// above). The console cannot blink; blinking text shows steady.
WORD AttributeOf(int fg, int bg) { return static_cast<WORD>((fg & 15) | ((bg & 15) << 4)); }

CHAR_INFO CharOf(uint8_t byte, WORD attribute) {
  CHAR_INFO c;
  c.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(byte));
  c.Attributes = attribute;
  return c;
}

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

struct Terminal::WindowsConsole {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;  // where frames go: the console's buffer, or our own
  bool virtualTerminal = false;
  std::deque<KeyCode> keys;  // read ahead of the program
  bool resized = false;
  std::vector<CHAR_INFO> shown;             // the cell mode's last frame
  std::unique_ptr<GraphicsScreen> picture;  // the cell mode's last star map, for a repaint
  CONSOLE_CURSOR_INFO cursor{};
  COORD cursorAt{-1, -1};

  void Read(bool wait);
  void WriteCells(const std::vector<CHAR_INFO>& cells, int rows);
  void ShowCursor(const TextScreen& text);
};

// Takes what the console has (all of it, waiting for some when asked): keys into the queue, size changes
// noted.
void Terminal::WindowsConsole::Read(bool wait) {
  const bool block = wait;
  for (;;) {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(in, &count)) throw std::runtime_error("the console has gone away");
    if (count == 0 && !wait) return;
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, 64, &n)) throw std::runtime_error("the console has gone away");
    for (DWORD i = 0; i < n; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized = true;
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
    if (!keys.empty() || resized || !block) return;
    wait = true;  // only events we do not use came: wait for more
  }
}

void Terminal::WindowsConsole::WriteCells(const std::vector<CHAR_INFO>& cells, int rows) {
  if (cells.size() == shown.size() &&
      std::memcmp(cells.data(), shown.data(), cells.size() * sizeof(CHAR_INFO)) == 0)
    return;
  SMALL_RECT area{0, 0, TextScreen::kCols - 1, static_cast<SHORT>(rows - 1)};
  WriteConsoleOutputW(out, cells.data(), COORD{TextScreen::kCols, static_cast<SHORT>(rows)}, COORD{0, 0},
                      &area);
  shown = cells;
}

void Terminal::WindowsConsole::ShowCursor(const TextScreen& text) {
  CONSOLE_CURSOR_INFO info;
  info.bVisible = text.CursorVisible();
  // Scan lines of an 8-line cell as a share of the cell: 6-7 an underline, 1-7 nearly a block.
  int lines = text.CursorStopLine() - text.CursorStartLine() + 1;
  info.dwSize = static_cast<DWORD>(std::clamp(lines * 100 / 8, 1, 100));
  COORD at{static_cast<SHORT>(text.CursorCol() - 1), static_cast<SHORT>(text.CursorRow() - 1)};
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

  std::unique_ptr<Terminal> terminal(new Terminal());
  terminal->console_ = std::make_unique<WindowsConsole>();
  WindowsConsole& c = *terminal->console_;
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
  const char* forced = std::getenv("EDQSR_CONSOLE");
  bool cells = forced ? std::strcmp(forced, "cells") == 0 : UnderWine();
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
    // 80 x 25 exactly: the window first shrinks to fit, then the buffer takes the size.
    SMALL_RECT window{0, 0, TextScreen::kCols - 1, TextScreen::kRows - 1};
    SetConsoleWindowInfo(own, TRUE, &window);
    SetConsoleScreenBufferSize(own, COORD{TextScreen::kCols, TextScreen::kRows});
    SetConsoleWindowInfo(own, TRUE, &window);
    SetConsoleActiveScreenBuffer(own);
    gConsole.own = own;
    c.out = own;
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
  terminal->Enter("");
  return terminal;
}

Terminal::Terminal() {}

Terminal::~Terminal() { Restore(); }

void Terminal::Enter(const std::string&) {
  WindowsConsole& c = *console_;
  UpdateSize();
  if (!c.virtualTerminal) return;
  // Windows Terminal sets WT_SESSION: every colour exactly, and a font with the braille dots. The classic
  // console's fonts have the block elements but not those.
  const bool windowsTerminal = std::getenv("WT_SESSION") != nullptr;
  caps_.trueColour = windowsTerminal || ColourTermIsTrueColour();
  caps_.colours = caps_.trueColour ? ColourDepth::kTrue : ColourDepth::k16;
  caps_.glyphs = windowsTerminal ? GlyphSet::kUnicode : GlyphSet::kNoBraille;
  renderer_.SetOutput(caps_.colours, caps_.glyphs);
  WriteAll(kEnterModes);

  // Ask for the device attributes once. With virtual-terminal input for the while, the answer arrives as
  // typed characters, untranslated; whatever else comes meanwhile goes back as typed input.
  DWORD inMode = 0;
  GetConsoleMode(c.in, &inMode);
  SetConsoleMode(c.in, inMode | ENABLE_VIRTUAL_TERMINAL_INPUT);
  WriteAll("\x1b[c");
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

void Terminal::UpdateSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(console_->out, &info)) {
    int cols = info.srWindow.Right - info.srWindow.Left + 1;
    int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (cols > 0 && rows > 0) {
      caps_.cols = cols;
      caps_.rows = rows;
    }
  }
  // Our own buffer is 80 x 25 whatever the window shows of it.
  tooSmall_ = console_->virtualTerminal && (caps_.cols < TextScreen::kCols || caps_.rows < TextScreen::kRows);
}

void Terminal::HandleWakeUps() {
  if (!console_->resized) return;
  console_->resized = false;
  UpdateSize();
  Repaint();
}

void Terminal::Repaint() {
  WindowsConsole& c = *console_;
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

std::string Terminal::SizeNoticeLine() const {
  std::string notice = "The console is " + std::to_string(caps_.cols) + " x " + std::to_string(caps_.rows) +
                       "; please make it at least 80 x 25.";
  if (static_cast<int>(notice.size()) > caps_.cols) notice.resize(static_cast<size_t>(caps_.cols));
  return notice;
}

namespace {

// The star map as cells of the console's own: the text layer where it is written, else one glyph per
// cell for the pixels under it, in the colour that covers most of them.
std::vector<CHAR_INFO> GraphicsCells(const GraphicsScreen& screen, int rows) {
  constexpr int kCellW = GraphicsScreen::kWidth / GraphicsScreen::kTextCols;
  std::vector<CHAR_INFO> cells(static_cast<size_t>(rows) * TextScreen::kCols, CharOf(' ', 0));
  for (int r = 0; r < rows; ++r) {
    int y0 = r * GraphicsScreen::kHeight / rows, y1 = (r + 1) * GraphicsScreen::kHeight / rows;
    for (int col = 0; col < TextScreen::kCols; ++col) {
      int counts[16] = {};
      int lit = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = col * kCellW; x < (col + 1) * kCellW; ++x) {
          int p = screen.Pixel(x, y);
          if (p != 0) {
            ++counts[p];
            ++lit;
          }
        }
      }
      if (lit == 0) continue;
      int best = 1;
      for (int k = 2; k < 16; ++k)
        if (counts[k] > counts[best]) best = k;
      int area = (y1 - y0) * kCellW;
      uint8_t glyph = lit * 4 < area ? 250 : lit * 4 < area * 3 ? 254 : 219;  // "·", "■", "█"
      cells[static_cast<size_t>(r) * TextScreen::kCols + col] = CharOf(glyph, AttributeOf(best, 0));
    }
  }
  const auto rowOf = MapGraphicsTextRows(screen, rows);
  for (int t = 1; t <= GraphicsScreen::kTextRows; ++t) {
    if (rowOf[t] == 0) continue;
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      if (screen.TextWritten(t, col))
        cells[static_cast<size_t>(rowOf[t] - 1) * TextScreen::kCols + (col - 1)] =
            CharOf(screen.TextAt(t, col), AttributeOf(15, 0));
    }
  }
  return cells;
}

}  // namespace

void Terminal::Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) {
  WindowsConsole& c = *console_;
  if (c.resized) HandleWakeUps();
  bool modeChanged = NoteFrame(mode, text);
  if (!c.virtualTerminal) {
    if (mode == ScreenMode::kText) {
      std::vector<CHAR_INFO> cells(static_cast<size_t>(TextScreen::kRows) * TextScreen::kCols);
      for (int row = 1; row <= TextScreen::kRows; ++row) {
        for (int col = 1; col <= TextScreen::kCols; ++col) {
          const Cell& cell = text.At(row, col);
          cells[static_cast<size_t>(row - 1) * TextScreen::kCols + (col - 1)] =
              CharOf(cell.ch, AttributeOf(cell.fg, cell.bg));
        }
      }
      c.WriteCells(cells, TextScreen::kRows);
      c.ShowCursor(text);
    } else {
      if (!c.picture) c.picture = std::make_unique<GraphicsScreen>();
      if (&graphics != c.picture.get()) *c.picture = graphics;
      c.WriteCells(GraphicsCells(graphics, TextScreen::kRows), TextScreen::kRows);
      TextScreen hidden;
      hidden.ShowCursor(false);
      c.ShowCursor(hidden);
    }
    return;
  }
  PresentSequences(mode, modeChanged, text, graphics);
}

KeyCode Terminal::ReadKey() {
  WindowsConsole& c = *console_;
  for (;;) {
    HandleWakeUps();
    if (!c.keys.empty()) {
      KeyCode key = c.keys.front();
      c.keys.pop_front();
      // Keys typed while the screen cannot be shown would act unseen.
      if (!tooSmall_) return key;
      continue;
    }
    c.Read(true);
  }
}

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
