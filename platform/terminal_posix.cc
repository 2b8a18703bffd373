#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/key_decoder.h"

namespace {

// Alternate screen, xterm's modifyOtherKeys level 2, kitty's "disambiguate" flag, cursor hidden.
constexpr char kEnterModes[] = "\x1b[?1049h\x1b[>4;2m\x1b[>1u\x1b[?25l";
// Colours reset, both keyboard modes back, the terminal's own cursor shape, cursor shown, main screen.
constexpr char kLeaveModes[] = "\x1b[0m\x1b[>4m\x1b[<u\x1b[0 q\x1b[?25h\x1b[?1049l";

// How long the rest of an escape sequence may take before a lone Esc is taken as the Esc key.
constexpr int kEscInterval = 25;
// How long the terminal may take to answer the device-attributes question.
constexpr int kAttributesWait = 100;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Signal handlers can reach nothing but this: the open terminal's settings and its wake-up pipe. It is the
// one piece of state outside the editor, and only async-signal-safe calls touch it.
struct SignalState {
  termios saved{};
  termios raw{};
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
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gSignals.saved);
}

void EnterTerminal() {
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gSignals.raw);
  WriteRaw(kEnterModes, sizeof kEnterModes - 1);
  gSignals.active = 1;
}

void OnFatalSignal(int sig) {
  LeaveTerminal();
  _exit(128 + sig);
}

void OnSuspend(int);

void InstallSuspend() {
  struct sigaction action {};
  action.sa_handler = OnSuspend;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

// Ctrl-Z: the shell gets its terminal back while we are stopped; `fg` brings raw mode back and the main
// loop draws the screen again.
void OnSuspend(int) {
  int savedErrno = errno;
  bool wasActive = gSignals.active;
  LeaveTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued.
  InstallSuspend();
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
  if (gSignals.previousTerminate) gSignals.previousTerminate();
  std::abort();
}

void OnExit() { LeaveTerminal(); }

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnFatalSignal;
  for (int sig : kFatalSignals) sigaction(sig, &action, &gSignals.previous[sig]);
  sigaction(SIGTSTP, nullptr, &gSignals.previous[SIGTSTP]);
  InstallSuspend();
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, &gSignals.previous[SIGWINCH]);
  gSignals.previousTerminate = std::set_terminate(OnTerminate);
}

void RemoveHandlers() {
  for (int sig : kFatalSignals) sigaction(sig, &gSignals.previous[sig], nullptr);
  sigaction(SIGTSTP, &gSignals.previous[SIGTSTP], nullptr);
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

bool SameGraphics(const GraphicsScreen& a, const GraphicsScreen& b) {
  if (a.Pixels() != b.Pixels()) return false;
  for (int row = 1; row <= GraphicsScreen::kTextRows; ++row) {
    for (int col = 1; col <= GraphicsScreen::kTextCols; ++col) {
      if (a.TextAt(row, col) != b.TextAt(row, col) || a.TextWritten(row, col) != b.TextWritten(row, col))
        return false;
    }
  }
  return true;
}

// The parameters of a primary device attributes answer (ESC [ ? 62 ; 4 ; 22 c): attribute 4 is sixel.
bool AnswerHasSixel(const std::string& answer) {
  size_t start = answer.find("\x1b[?");
  if (start == std::string::npos) return false;
  int value = 0;
  bool digits = false;
  for (size_t i = start + 3; i < answer.size(); ++i) {
    char ch = answer[i];
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      digits = true;
    } else {
      if (digits && value == 4) return true;
      value = 0;
      digits = false;
      if (ch == 'c') break;
    }
  }
  return false;
}

int Elapsed(std::chrono::steady_clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
          .count());
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  if (gSignals.active) throw std::runtime_error("the terminal is already open");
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

  std::unique_ptr<Terminal> terminal(new Terminal());
  // atexit cannot unregister, so the hook goes in once per process.
  if (!gSignals.exitHookInstalled) {
    std::atexit(OnExit);
    gSignals.exitHookInstalled = true;
  }
  InstallHandlers();
  EnterTerminal();
  terminal->Enter();
  return terminal;
}

Terminal::Terminal() {}

Terminal::~Terminal() { Restore(); }

void Terminal::Enter() {
  const char* colourTerm = std::getenv("COLORTERM");
  caps_.trueColour =
      colourTerm && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0);
  renderer_.SetTrueColour(caps_.trueColour);
  renderer_.SetErasesInBackground(caps_.erasesInBackground);
  UpdateSize();

  // Ask for the device attributes once; whatever else arrives meanwhile is typed input.
  WriteAll("\x1b[c");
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
  size_t at = answer.find("\x1b[?");
  size_t end = at == std::string::npos ? std::string::npos : answer.find('c', at);
  if (end != std::string::npos) {
    caps_.sixel = AnswerHasSixel(answer.substr(at, end - at + 1));
    answer.erase(at, end - at + 1);
  }
  input_ += answer;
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

void Terminal::UpdateSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    caps_.cols = size.ws_col;
    caps_.rows = size.ws_row;
    caps_.cellWidth = size.ws_xpixel > 0 ? size.ws_xpixel / size.ws_col : 0;
    caps_.cellHeight = size.ws_ypixel > 0 ? size.ws_ypixel / size.ws_row : 0;
  }
  tooSmall_ = caps_.cols < TextScreen::kCols || caps_.rows < TextScreen::kRows;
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

void Terminal::Repaint() {
  renderer_.Invalidate();
  graphicsShown_ = false;
  noticeShown_ = tooSmall_;
  if (tooSmall_) {
    std::string notice = "The terminal is " + std::to_string(caps_.cols) + " x " +
                         std::to_string(caps_.rows) + "; please make it at least 80 x 25.";
    if (static_cast<int>(notice.size()) > caps_.cols) notice.resize(static_cast<size_t>(caps_.cols));
    WriteAll("\x1b[0m\x1b[?25l\x1b[2J\x1b[H" + notice);
    return;
  }
  if (!havePicture_) return;
  if (mode_ == ScreenMode::kText) {
    WriteAll(renderer_.Render(text_));
  } else {
    WriteAll("\x1b[?25l" + RenderGraphicsFrame(graphics_, caps_));
    graphicsShown_ = true;
  }
}

void Terminal::Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) {
  HandleWakeUps();
  bool modeChanged = mode != mode_ || !havePicture_;
  mode_ = mode;
  havePicture_ = true;
  text_ = text;
  if (mode == ScreenMode::kGraphics) {
    if (graphicsShown_ && !modeChanged && SameGraphics(graphics, graphics_)) return;
    graphics_ = graphics;
    graphicsShown_ = false;
  }
  if (tooSmall_) {
    if (!noticeShown_) Repaint();
    return;
  }
  if (mode == ScreenMode::kText) {
    // Back from graphics the terminal shows none of the text screen.
    if (modeChanged) renderer_.Invalidate();
    std::string frame = renderer_.Render(text);
    if (!frame.empty()) WriteAll(frame);
  } else {
    WriteAll("\x1b[?25l" + RenderGraphicsFrame(graphics_, caps_));
    graphicsShown_ = true;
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
  input_.append(buffer, static_cast<size_t>(n));
}

KeyCode Terminal::ReadKey() {
  for (;;) {
    HandleWakeUps();
    if (!input_.empty()) {
      DecodedKey d = DecodeKey(input_, false);
      if (d.status == DecodedKey::kNeedMore) {
        Wait w = WaitInput(kEscInterval);
        if (w == Wait::kInput) ReadInput();
        if (w != Wait::kTimeOut) continue;
        d = DecodeKey(input_, true);
      }
      input_.erase(0, d.consumed);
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
