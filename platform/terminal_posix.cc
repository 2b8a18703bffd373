#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/device_attributes.h"
#include "platform/key_decoder.h"
#include "platform/mouse_decoder.h"
#include "platform/terminal.h"
#include "platform/terminfo.h"

namespace {

// Alternate screen, xterm's modifyOtherKeys level 2, kitty's "disambiguate" flag, cursor hidden; the
// entry's keypad-transmit string follows.
constexpr char kEnterModes[] = "\x1b[?1049h\x1b[>4;2m\x1b[>1u\x1b[?25l";
// Colours reset, both keyboard modes back; then the keypad's local mode, the cursor's shape as it was,
// cursor shown, main screen, and the window's size where we asked for another.
constexpr char kLeaveModes[] = "\x1b[0m\x1b[>4m\x1b[<u";
constexpr char kLeaveScreen[] = "\x1b[?25h\x1b[?1049l";
// xterm's title stack (XTWINOPS 22 and 23): the title before ours is kept and put back.
constexpr char kPushTitle[] = "\x1b[22;2t";
constexpr char kPopTitle[] = "\x1b[23;2t";
// The cursor shape's setting (DECSCUSR) asked for with DECRQSS.
constexpr char kAskCursorShape[] = "\x1bP$q q\x1b\\";

// How long the rest of an escape sequence may take before a lone Esc is taken as the Esc key.
constexpr int kEscInterval = 25;
// How long the terminal may take to answer the device-attributes question.
constexpr int kAttributesWait = 100;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Faults of the program and every other signal whose default ends it: the terminal is put back, then the
// signal is raised again with its default action, so the status (and a core dump) tell the real cause.
// (SIGXFSZ is ignored by the program: a write past the size limit fails and is undone instead.)
constexpr int kCrashSignals[] = {
    SIGSEGV,   SIGBUS,  SIGILL,  SIGFPE,  SIGABRT,   SIGSYS,  SIGTRAP,
    SIGXCPU,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
// The signals that stop the program: the terminal is handed back first and taken again on `fg`.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The real-time signals end the program by default too; their numbers are known only when it runs.
template <typename Each>
void ForEachRealTimeSignal(Each each) {
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
#else
  (void)each;
#endif
}

// Signal handlers can reach nothing but this: the open terminal's settings and its wake-up pipe. It is the
// one piece of state outside the editor, and only async-signal-safe calls touch it.
struct SignalState {
  termios saved{};
  termios raw{};
  // What entering and leaving send, fixed when the terminal opens (keypad strings, window size).
  char enter[256] = {};
  size_t enterLength = 0;
  char keypadOff[64] = {};
  size_t keypadOffLength = 0;
  // Sent on the way out only while the window is as we asked it to be: a window the player resized
  // since keeps its size.
  char windowSize[32] = {};
  volatile sig_atomic_t windowSizeLength = 0;
  // The cursor shape to put back: the terminal's answer, or the terminal's default once we changed it
  // without an answer; nothing before then.
  char cursorShape[32] = {};
  volatile sig_atomic_t cursorShapeLength = 0;
  // Our window title with the push of the one before it, sent again on a resume; the pop goes out on the
  // way out once a title was set.
  char title[600] = {};
  volatile sig_atomic_t titleLength = 0;
  // Written on standard error when a signal ends the program: what was not saved.
  char note[600] = {};
  volatile sig_atomic_t noteLength = 0;
  volatile sig_atomic_t mouse = 0;  // mouse reporting was switched on
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  struct sigaction previous[NSIG] {};
  std::terminate_handler previousTerminate = nullptr;
  bool exitHookInstalled = false;
};
SignalState gSignals;

void WriteRaw(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void Wake() {
  if (gSignals.wakeWrite >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(gSignals.wakeWrite, &byte, 1);
  }
}

// Puts the terminal back as it was; async-signal-safe, so it serves the signal handlers too.
void LeaveTerminal() {
  if (!gSignals.active) return;
  gSignals.active = 0;
  WriteRaw(kLeaveModes, sizeof kLeaveModes - 1);
  if (gSignals.mouse) WriteRaw(kMouseOff, sizeof kMouseOff - 1);
  WriteRaw(gSignals.keypadOff, gSignals.keypadOffLength);
  WriteRaw(gSignals.cursorShape, static_cast<size_t>(gSignals.cursorShapeLength));
  WriteRaw(kLeaveScreen, sizeof kLeaveScreen - 1);
  WriteRaw(gSignals.windowSize, static_cast<size_t>(gSignals.windowSizeLength));
  if (gSignals.titleLength > 0) WriteRaw(kPopTitle, sizeof kPopTitle - 1);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gSignals.saved);
}

void EnterTerminal() {
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gSignals.raw);
  WriteRaw(gSignals.enter, gSignals.enterLength);
  WriteRaw(gSignals.title, static_cast<size_t>(gSignals.titleLength));
  if (gSignals.mouse) WriteRaw(kMouseOn, sizeof kMouseOn - 1);
  gSignals.active = 1;
}

// After the terminal is back: the note of what a signal's end leaves unsaved.
void WriteSignalNote() {
  const size_t length = static_cast<size_t>(gSignals.noteLength);
  gSignals.noteLength = 0;
  for (size_t done = 0; done < length;) {
    ssize_t n = write(STDERR_FILENO, gSignals.note + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void OnFatalSignal(int sig) {
  LeaveTerminal();
  WriteSignalNote();
  _exit(128 + sig);
}

// Installed with SA_RESETHAND | SA_NODEFER: the raise below meets the default action at once.
void OnCrashSignal(int sig) {
  LeaveTerminal();
  WriteSignalNote();
  raise(sig);
}

void OnSuspend(int);

// The stop signals are held while one is handled: the terminal settings are then changed even from the
// background, where a change would otherwise raise SIGTTOU again.
void InstallSuspend(int sig) {
  struct sigaction action {};
  action.sa_handler = OnSuspend;
  sigemptyset(&action.sa_mask);
  for (int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
  sigaction(sig, &action, nullptr);
}

// Ctrl-Z (and a read or a write of the terminal from the background): the shell gets its terminal back
// while we are stopped; `fg` brings raw mode back and the main loop draws the screen again.
void OnSuspend(int sig) {
  int savedErrno = errno;
  bool wasActive = gSignals.active;
  LeaveTerminal();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // Continued.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  InstallSuspend(sig);
  if (wasActive) EnterTerminal();
  gSignals.resumed = 1;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  gSignals.resized = 1;
  Wake();
  errno = savedErrno;
}

void OnTerminate() {
  LeaveTerminal();
  WriteSignalNote();
  if (gSignals.previousTerminate) gSignals.previousTerminate();
  std::abort();
}

void OnExit() { LeaveTerminal(); }

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnFatalSignal;
  for (int sig : kFatalSignals) sigaction(sig, &action, &gSignals.previous[sig]);
  struct sigaction crash {};
  sigemptyset(&crash.sa_mask);
  crash.sa_handler = OnCrashSignal;
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : kCrashSignals) sigaction(sig, &crash, &gSignals.previous[sig]);
  ForEachRealTimeSignal([&](int sig) { sigaction(sig, &crash, &gSignals.previous[sig]); });
  for (int sig : kStopSignals) {
    sigaction(sig, nullptr, &gSignals.previous[sig]);
    InstallSuspend(sig);
  }
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, &gSignals.previous[SIGWINCH]);
  gSignals.previousTerminate = std::set_terminate(OnTerminate);
}

void RemoveHandlers() {
  for (int sig : kFatalSignals) sigaction(sig, &gSignals.previous[sig], nullptr);
  for (int sig : kCrashSignals) sigaction(sig, &gSignals.previous[sig], nullptr);
  ForEachRealTimeSignal([](int sig) { sigaction(sig, &gSignals.previous[sig], nullptr); });
  for (int sig : kStopSignals) sigaction(sig, &gSignals.previous[sig], nullptr);
  sigaction(SIGWINCH, &gSignals.previous[SIGWINCH], nullptr);
  std::set_terminate(gSignals.previousTerminate);
}

termios RawMode(const termios& saved) {
  termios raw = saved;
  // No flow control, so Ctrl-S and Ctrl-Q are keys; Enter stays 13 and Ctrl-J 10.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // ISIG stays: Ctrl-C interrupts and Ctrl-Z suspends. IEXTEN off frees Ctrl-V and Ctrl-O.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
#ifdef VDSUSP
  raw.c_cc[VDSUSP] = _POSIX_VDISABLE;  // Ctrl-Y must reach us where the system would suspend on it
#endif
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The signal the terminal raises for a control key, by the settings it had before we started (Ctrl-C,
// Ctrl-Z, Ctrl-\ unless the user chose others); 0 for any other key. xterm's modifyOtherKeys and kitty's
// keyboard mode report these keys as sequences, which the terminal driver never sees as the signal keys.
int SignalOfKey(KeyCode key, const termios& settings) {
  if (!(settings.c_lflag & ISIG) || key == 0 || key >= 0x20) return 0;
  const struct {
    int index;
    int sig;
  } kSignalKeys[] = {{VINTR, SIGINT}, {VSUSP, SIGTSTP}, {VQUIT, SIGQUIT}};
  for (const auto& k : kSignalKeys) {
    cc_t c = settings.c_cc[k.index];
    if (c != _POSIX_VDISABLE && c == key) return k.sig;
  }
  return 0;
}

int Elapsed(std::chrono::steady_clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
          .count());
}

// Copies `text` into one of the fixed buffers the signal handlers send from; too long is left out.
template <size_t N>
void SetSignalText(char (&buffer)[N], size_t& length, const std::string& text) {
  length = 0;
  if (text.size() > N) return;
  std::memcpy(buffer, text.data(), text.size());
  length = text.size();
}

// The DECSCUSR value in a DECRQSS answer (ESC P 1 $ r 2 SP q ESC \), or -1 when there is none. Some
// terminals have answered 0 for a valid request; the setting itself is what counts.
int CursorShapeFromAnswer(const std::string& answer) {
  size_t at = answer.find("$r");
  if (at == std::string::npos) return -1;
  int value = 0;
  size_t i = at + 2;
  size_t digits = 0;
  for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9' && digits < 3; ++i, ++digits)
    value = value * 10 + (answer[i] - '0');
  if (digits == 0 || answer.compare(i, 2, " q") != 0) return -1;
  return value;
}

// Takes the first complete DCS string (ESC P ... ESC \) out of `bytes`; "" when there is none.
std::string TakeDcs(std::string& bytes) {
  size_t at = bytes.find("\x1bP");
  if (at == std::string::npos) return "";
  size_t end = bytes.find("\x1b\\", at + 2);
  if (end == std::string::npos) return "";
  std::string dcs = bytes.substr(at, end + 2 - at);
  bytes.erase(at, end + 2 - at);
  return dcs;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  if (gSignals.active) throw std::runtime_error("the terminal is already open");
  const TerminalEnvironment environment = TerminalEnvironment::FromProcess();
  const std::string& term = environment.term;
  TerminalDescription description = LoadTerminalDescription(term);
  if (term.empty() || term == "dumb" || (description.found && !description.cursorAddressing)) {
    throw std::runtime_error("the terminal (TERM=" + (term.empty() ? std::string("unset") : term) +
                             ") cannot place the cursor, which the screens need; use --keys SCRIPT "
                             "--screen to run without one (see --help)");
  }
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) throw std::runtime_error(std::strerror(errno));
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error(std::strerror(errno));
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  gSignals.saved = saved;
  gSignals.raw = RawMode(saved);
  gSignals.wakeRead = fds[0];
  gSignals.wakeWrite = fds[1];
  gSignals.resized = 0;
  gSignals.resumed = 0;
  gSignals.cursorShapeLength = 0;
  gSignals.titleLength = 0;
  gSignals.noteLength = 0;
  gSignals.mouse = 0;

  std::unique_ptr<Terminal> terminal(new Terminal());
  terminal->Describe(environment, description);
  // A window a row or two short is asked to grow to the screen's 25 rows, and put back on the way out.
  std::string grow, shrink;
  const TerminalCaps& caps = terminal->caps_;
  if (caps.rows < TextScreen::kRows && caps.cols >= TextScreen::kCols) {
    grow = "\x1b[8;" + std::to_string(TextScreen::kRows) + ";" + std::to_string(caps.cols) + "t";
    shrink = "\x1b[8;" + std::to_string(caps.rows) + ";" + std::to_string(caps.cols) + "t";
  }
  SetSignalText(gSignals.enter, gSignals.enterLength, kEnterModes + description.keypadOn + grow);
  SetSignalText(gSignals.keypadOff, gSignals.keypadOffLength, description.keypadOff);
  gSignals.windowSizeLength = 0;
  SetSignalText(gSignals.windowSize, terminal->shrinkLength_, shrink);
  terminal->askedCols_ = grow.empty() ? 0 : caps.cols;

  // atexit cannot unregister, so the hook goes in once per process.
  if (!gSignals.exitHookInstalled) {
    std::atexit(OnExit);
    gSignals.exitHookInstalled = true;
  }
  InstallHandlers();
  // The cursor's shape is asked for on the main screen, whose shape is the one to put back: some
  // terminals (kitty) keep another for the alternate screen. Only the first entry asks.
  const std::string enter(gSignals.enter, gSignals.enterLength);
  if (!IsLinuxConsole(term)) SetSignalText(gSignals.enter, gSignals.enterLength, kAskCursorShape + enter);
  EnterTerminal();
  SetSignalText(gSignals.enter, gSignals.enterLength, enter);
  terminal->Enter(term);
  return terminal;
}

struct Terminal::SystemConsole {};

Terminal::Terminal() {}

Terminal::~Terminal() { Restore(); }

void Terminal::Enter(const std::string& term) {
  // The cursor's shape has been asked for (not on the Linux console: it would print the question); then
  // the device attributes, which every terminal answers: by then the shape's answer has come or never will.
  // Whatever else arrives meanwhile is typed input.
  // The cell size too, which a sixel picture is placed by; the Linux console has no pictures.
  WriteAll(std::string(IsLinuxConsole(term) ? "" : kAskCellSize) + "\x1b[c");
  auto start = std::chrono::steady_clock::now();
  std::string answer;
  for (;;) {
    int left = kAttributesWait - Elapsed(start);
    if (left <= 0) break;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buffer[256];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
    size_t at = answer.find("\x1b[?");
    if (at != std::string::npos && answer.find('c', at) != std::string::npos) break;
  }
  answersDue_ = true;
  input_ += answer;
  TakeAnswers();
  renderer_.SetKeepsCursorShape(!shapeKnown_);
}

void Terminal::TakeAnswers() {
  if (!answersDue_) return;
  // The answers come in the order asked: the shape's and the cell size's (if any) before the
  // attributes'. A slow terminal sends them after the wait, among the first keys; they are taken out
  // here, never read as keys.
  const CellPixels cell = TakeCellSizeAnswers(input_, caps_.cols, caps_.rows);
  if (cell.width > 0) {
    answeredCell_ = cell;
    UpdateSize();
  }
  size_t at = input_.find("\x1b[?");
  size_t end = at == std::string::npos ? std::string::npos : input_.find('c', at);
  std::string before = end == std::string::npos ? input_ : input_.substr(0, at);
  int shape = CursorShapeFromAnswer(TakeDcs(before));
  if (shape >= 0 && !shapeKnown_) {
    SetSignalText(gSignals.cursorShape, shapeLength_, "\x1b[" + std::to_string(shape) + " q");
    gSignals.cursorShapeLength = static_cast<sig_atomic_t>(shapeLength_);
    shapeKnown_ = true;
    renderer_.SetKeepsCursorShape(false);
  }
  if (end == std::string::npos) {
    input_ = before;
    return;
  }
  caps_.sixel = DeviceAttributesHaveSixel(input_.substr(at, end - at + 1));
  input_ = before + input_.substr(end + 1);
  answersDue_ = false;
}

void Terminal::Restore() {
  if (restored_) return;
  restored_ = true;
  LeaveTerminal();
  RemoveHandlers();
  close(gSignals.wakeRead);
  close(gSignals.wakeWrite);
  gSignals.wakeRead = gSignals.wakeWrite = -1;
}

void Terminal::WriteAll(const std::string& bytes) { WriteRaw(bytes.data(), bytes.size()); }

void Terminal::SetTitle(std::string_view title) {
  if (!titles_ || restored_) return;
  const std::string sequence = TitleSequence(title);
  if (sequence == title_) return;
  const bool first = title_.empty();
  title_ = sequence;
  WriteAll(first ? kPushTitle + sequence : sequence);
  size_t length = 0;
  gSignals.titleLength = 0;
  SetSignalText(gSignals.title, length, kPushTitle + sequence);
  gSignals.titleLength = static_cast<sig_atomic_t>(length);
}

void Terminal::EnableMouse() {
  if (restored_ || gSignals.mouse) return;
  WriteAll(kMouseOn);
  gSignals.mouse = 1;
}

void Terminal::SetSignalNote(std::string_view line) {
  size_t length = 0;
  gSignals.noteLength = 0;
  SetSignalText(gSignals.note, length, std::string(line));
  gSignals.noteLength = static_cast<sig_atomic_t>(length);
}

void Terminal::UpdateSize() {
  winsize size{};
  int cols = caps_.cols, rows = caps_.rows;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols = size.ws_col;
    rows = size.ws_row;
    // The window-size call's pixels where it has them, else what the terminal answered.
    const bool pixels = size.ws_xpixel > 0 && size.ws_ypixel > 0;
    caps_.cellWidth = pixels ? size.ws_xpixel / size.ws_col : answeredCell_.width;
    caps_.cellHeight = pixels ? size.ws_ypixel / size.ws_row : answeredCell_.height;
  }
  SetSize(cols, rows);
  if (askedCols_ > 0) {
    const bool asAsked = caps_.rows == TextScreen::kRows && caps_.cols == askedCols_;
    gSignals.windowSizeLength = asAsked ? static_cast<sig_atomic_t>(shrinkLength_) : 0;
  }
}

void Terminal::HandleWakeUps() {
  char drain[64];
  while (read(gSignals.wakeRead, drain, sizeof drain) > 0) {
  }
  bool again = false;
  if (gSignals.resized) {
    gSignals.resized = 0;
    again = true;
  }
  if (gSignals.resumed) {
    gSignals.resumed = 0;
    again = true;
  }
  if (again) {
    UpdateSize();
    Repaint();
  }
}

void Terminal::Repaint() { RepaintSequences(); }

void Terminal::Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) {
  HandleWakeUps();
  bool modeChanged = NoteFrame(mode, text);
  if (PresentSequences(mode, modeChanged, text, graphics) && !shapeKnown_ && renderer_.CursorShapeSent() &&
      gSignals.cursorShapeLength == 0) {
    // The terminal did not say its shape, and we changed it: its default is the best guess (nothing
    // better can be sent where the shape was never told).
    SetSignalText(gSignals.cursorShape, shapeLength_, "\x1b[0 q");
    gSignals.cursorShapeLength = static_cast<sig_atomic_t>(shapeLength_);
  }
}

Terminal::Wait Terminal::WaitInput(int milliseconds) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gSignals.wakeRead, POLLIN, 0}};
  int n = poll(fds, 2, milliseconds);
  if (n < 0) {
    if (errno == EINTR) return Wait::kWakeUp;  // a signal: its handler may have left work for us
    throw std::runtime_error(std::strerror(errno));
  }
  if (n == 0) return Wait::kTimeOut;
  if (fds[1].revents & POLLIN) return Wait::kWakeUp;
  return Wait::kInput;
}

void Terminal::ReadInput() {
  char buffer[512];
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) throw std::runtime_error("the terminal has gone away");
  lastReadFrom_ = input_.size();
  ++reads_;
  input_.append(buffer, static_cast<size_t>(n));
  TakeAnswers();
}

KeyCode Terminal::ReadKey() { return NextKey(false); }

KeyCode Terminal::ReadTextKey() { return NextKey(true); }

KeyCode Terminal::NextKey(bool text) {
  for (;;) {
    HandleWakeUps();
    if (!input_.empty()) {
      // Half an answer to the start-up questions waits for the rest rather than being read as Alt-P.
      if (answersDue_ && input_.rfind("\x1bP", 0) == 0 && input_.find("\x1b\\") == std::string::npos &&
          WaitInput(kAttributesWait) == Wait::kInput) {
        ReadInput();
        continue;
      }
      // The mouse's reports, where it was switched on: the wheel as Up and Down, a left click on the text
      // screen as kClick at its cell, the rest dropped.
      if (gSignals.mouse) {
        MouseReport m = DecodeMouse(input_, false);
        if (m.status == MouseReport::kNeedMore) {
          Wait w = WaitInput(kEscInterval);
          if (w == Wait::kInput) ReadInput();
          if (w != Wait::kTimeOut) continue;
          m = DecodeMouse(input_, true);
        }
        if (m.status == MouseReport::kReport) {
          input_.erase(0, m.consumed);
          lastReadFrom_ = lastReadFrom_ > m.consumed ? lastReadFrom_ - m.consumed : 0;
          if (const KeyCode key = MouseKey(m)) return key;
          continue;
        }
      }
      DecodedKey d = DecodeKey(input_, false, keys_, keyRules_);
      if (d.status == DecodedKey::kNeedMore) {
        Wait w = WaitInput(kEscInterval);
        if (w == Wait::kInput) ReadInput();
        if (w != Wait::kTimeOut) continue;
        d = DecodeKey(input_, true, keys_, keyRules_);
      }
      if (inputTap_) {
        const unsigned firstRead = lastReadFrom_ == 0 ? reads_ : reads_ - 1;
        inputTap_(std::string_view(input_).substr(0, d.consumed), firstRead == lastDecodedRead_);
        lastDecodedRead_ = d.consumed > lastReadFrom_ ? reads_ : reads_ - 1;
      }
      lastReadFrom_ = lastReadFrom_ > d.consumed ? lastReadFrom_ - d.consumed : 0;
      input_.erase(0, d.consumed);
      // A signal key that came as a sequence acts as the signal would have: the handlers end or suspend
      // the program, and a save holding the signals back is never in the middle of this.
      if (d.status == DecodedKey::kKey && d.consumed > 1) {
        if (int sig = SignalOfKey(d.key, gSignals.saved)) {
          raise(sig);
          continue;
        }
      }
      d = ForScreen(d, text, keyState_);
      // Keys typed while the screen cannot be shown would act unseen.
      if (d.status == DecodedKey::kKey && !tooSmall_) return d.key;
      continue;
    }
    if (WaitInput(-1) == Wait::kInput) ReadInput();
  }
}

void Terminal::Tone(int, int) { WriteAll("\a"); }

void Terminal::Pause(int milliseconds) {
  // Keys typed meanwhile stay in the terminal's queue for the next ReadKey.
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int left = milliseconds - Elapsed(start);
    if (left <= 0) return;
    pollfd p{gSignals.wakeRead, POLLIN, 0};
    if (poll(&p, 1, left) > 0) HandleWakeUps();
  }
}
