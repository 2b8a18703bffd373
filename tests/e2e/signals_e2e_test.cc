// The real program in tmux ended by a signal or a file error, and suspended with Ctrl-Z: the terminal comes
// back as it was (modes, main screen, cursor), the saved game is unchanged, the status tells the cause.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "support/xterm_stand_in.h"
#include "tools/demo_content.h"

namespace {

using std::chrono::milliseconds;

// Waits until a file exists and holds a full line.
std::string WaitForLine(const std::string& path, milliseconds timeout = milliseconds(5000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    std::string text = ReadText(path);
    if (!text.empty() && text.back() == '\n') return text.substr(0, text.size() - 1);
    std::this_thread::sleep_for(milliseconds(20));
  }
  return "";
}

// The pane's terminal state as tmux sees it: alternate screen on or off, cursor shown or hidden.
std::string PaneModes(TmuxSession& tmux) {
  std::string s = tmux.Tmux("display-message -p -t main '#{alternate_on} #{cursor_flag}'");
  return s.substr(0, s.find('\n'));
}

// The program run by a shell that records the terminal settings before and after, the program's pid (the
// shell execs it) and its exit status, then stays so the pane can be inspected. `runner` goes before the
// shell that execs the program (a tracer).
std::string Wrapped(const std::string& before, const std::string& arguments = "SAVE1.GAM",
                    const std::string& runner = "") {
  return before + "stty -g > stty-before.txt; " + runner + "sh -c 'echo $$ > pid.txt; exec " +
         ShellQuote(EDQSR_BINARY) + " " + arguments +
         "' 2>err.txt; echo $? > status.txt; stty -g > stty-after.txt; sleep 30";
}

struct Place {
  const char* name;
  std::vector<std::string> keys;  // from the main menu
  const char* shown;              // waited for after the keys ("" = a short pause)
};

const Place kPlaces[] = {
    {"main menu", {}, "F12=Load Game"},
    {"field editor", {"Enter", "p", "7", "7"}, ""},
    {"star map", {"Enter", "M-m"}, ""},
};

TEST(SignalEnd, EachSignalAnywhereRestoresTheTerminalAndLeavesTheFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (const Place& place : kPlaces) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " on the " + place.name);
      TempDir dir;
      demo::WriteDemoGame(dir.Path());
      const std::vector<uint8_t> before = dir.Read("SAVE1.GAM");
      TmuxSession tmux(Wrapped(""), dir.Path());
      ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
      EXPECT_EQ(PaneModes(tmux), "1 0") << "the program runs on the alternate screen, cursor hidden";
      tmux.SendKeys(place.keys);
      if (*place.shown) {
        ASSERT_TRUE(tmux.WaitFor(place.shown));
      } else {
        std::this_thread::sleep_for(milliseconds(400));
      }
      const std::string pid = WaitForLine(dir.File("pid.txt"));
      ASSERT_FALSE(pid.empty());
      ASSERT_EQ(::kill(std::stoi(pid), sig), 0);
      EXPECT_EQ(WaitForLine(dir.File("status.txt")), std::to_string(128 + sig));
      const std::string sttyAfter = WaitForLine(dir.File("stty-after.txt"));
      EXPECT_EQ(sttyAfter, WaitForLine(dir.File("stty-before.txt")));
      EXPECT_EQ(PaneModes(tmux), "0 1") << "main screen and cursor back";
      EXPECT_EQ(dir.Read("SAVE1.GAM"), before);
    }
  }
}

// Faults and the other signals whose default ends the program: the terminal comes back, then the signal
// takes its default course (the shell sees the signal itself, as without the editor).
TEST(SignalEnd, FaultSignalsRestoreTheTerminalThenEndByTheSignal) {
  std::vector<int> signals = {SIGSEGV, SIGABRT, SIGBUS, SIGUSR1, SIGALRM, SIGPIPE, SIGIO};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
  for (int sig : {SIGRTMIN, SIGRTMIN + 1, SIGRTMAX}) signals.push_back(sig);
#endif
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    const std::vector<uint8_t> before = dir.Read("SAVE1.GAM");
    TmuxSession tmux(Wrapped("ulimit -c 0; "), dir.Path());
    ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
    tmux.SendKeys({"F2"});
    ASSERT_TRUE(tmux.WaitFor("--- Main Data Editing ---"));
    const std::string pid = WaitForLine(dir.File("pid.txt"));
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(::kill(std::stoi(pid), sig), 0);
    EXPECT_EQ(WaitForLine(dir.File("status.txt")), std::to_string(128 + sig));
    EXPECT_EQ(WaitForLine(dir.File("stty-after.txt")), WaitForLine(dir.File("stty-before.txt")));
    EXPECT_EQ(PaneModes(tmux), "0 1") << "main screen and cursor back";
    EXPECT_EQ(tmux.Tmux("display-message -p -t main '#{keypad_flag}'").substr(0, 1), "0")
        << "keypad mode off";
    EXPECT_EQ(dir.Read("SAVE1.GAM"), before);
  }
}

// A signal that comes during a save (every flush slowed by a tracer, the signal sent once the journal is
// there) waits for it: the save is written whole, nothing is called unsaved, then the run ends by the
// signal with the terminal restored.
TEST(SignalEnd, SignalsDuringASaveWaitForItToBeWritten) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  TempDir clean;
  demo::WriteDemoGame(clean.Path());
  const std::vector<uint8_t> old = clean.Read("SAVE1.GAM");
  ASSERT_EQ(
      RunEdqsr(clean.Path(), clean.Path(), {"--keys", "F2 Down Del Alt-S Esc Esc \"y\"", "SAVE1.GAM"}).status,
      0);
  const std::vector<uint8_t> saved = clean.Read("SAVE1.GAM");
  ASSERT_NE(saved, old);
  std::vector<int> signals = {SIGTERM, SIGPIPE, SIGIO};
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
  signals.push_back(SIGRTMIN);
  signals.push_back(SIGRTMAX);
#endif
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    // The leak checker of a sanitizer build cannot run under a tracer.
    TmuxSession tmux(Wrapped("export ASAN_OPTIONS=detect_leaks=0; ", "SAVE1.GAM",
                             "strace -f -o /dev/null -e inject=fsync:delay_enter=200000 "),
                     dir.Path());
    ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
    tmux.SendKeys({"F2"});
    ASSERT_TRUE(tmux.WaitFor("--- Main Data Editing ---"));
    const std::string pid = WaitForLine(dir.File("pid.txt"));
    ASSERT_FALSE(pid.empty());
    tmux.SendKeys({"Down", "DC", "M-s"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(dir.File("SAVE1.GAM.journal")) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(dir.File("SAVE1.GAM.journal")))
        << "the save never got to its journal";
    ASSERT_EQ(::kill(std::stoi(pid), sig), 0);
    EXPECT_EQ(WaitForLine(dir.File("status.txt"), milliseconds(10000)), std::to_string(128 + sig));
    EXPECT_EQ(ReadText(dir.File("err.txt")), "") << "nothing is left unsaved";
    EXPECT_EQ(dir.Read("SAVE1.GAM"), saved);
    EXPECT_FALSE(std::filesystem::exists(dir.File("SAVE1.GAM.journal")));
    EXPECT_EQ(WaitForLine(dir.File("stty-after.txt")), WaitForLine(dir.File("stty-before.txt")));
    EXPECT_EQ(PaneModes(tmux), "0 1");
    EXPECT_EQ(tmux.Tmux("display-message -p -t main '#{keypad_flag}'").substr(0, 1), "0");
  }
}

// The real program in a pseudo-terminal whose far end is this test, answering as xterm and keeping every
// byte the program writes: the modes tmux does not report (the keyboard modes) are seen in those bytes.
class RecordingTerminal {
 public:
  explicit RecordingTerminal(const std::string& dir) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      execl(EDQSR_BINARY, EDQSR_BINARY, "SAVE1.GAM", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~RecordingTerminal() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  // Reads, answering the program's questions, until `text` has come after byte `from` (true), or the
  // program has been quiet for two seconds or has gone.
  bool ReadUntil(const std::string& text, size_t from = 0) {
    while (got_.find(text, from) == std::string::npos)
      if (!ReadSome(2000)) return false;
    return true;
  }
  // Reads until the program has been quiet for `ms`.
  void ReadQuiet(int ms) {
    while (ReadSome(ms)) {
    }
  }
  // The program's end: its wait status, once the rest of its output is read.
  int Wait() {
    ReadQuiet(200);
    waitpid(pid_, &status_, 0);
    ReadQuiet(100);
    return status_;
  }
  // The terminal's settings as the program left them.
  termios Settings() const {
    termios t{};
    tcgetattr(fd_, &t);
    return t;
  }
  pid_t Pid() const { return pid_; }
  const std::string& Got() const { return got_; }

 private:
  bool ReadSome(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    got_.append(buffer, static_cast<size_t>(n));
    const std::string answer = xterm_.Read(std::string_view(buffer, static_cast<size_t>(n)));
    if (!answer.empty()) [[maybe_unused]]
      ssize_t w = write(fd_, answer.data(), answer.size());
    return true;
  }

  XtermStandIn xterm_;
  std::string got_;
  int fd_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
};

// Each way a signal leaves the terminal (ending with the program's own status, ending by the signal's
// default action, stopping) writes the whole way out: both keyboard modes off, then the keypad, the
// cursor and the main screen, and the terminal is cooked again. A stop takes the terminal again after.
TEST(SignalEnd, EveryKindOfSignalSwitchesTheKeyboardModesOff) {
  const struct {
    const char* kind;
    int sig;
  } kinds[] = {{"ends with 128 + n", SIGTERM}, {"ends by its default", SIGRTMIN}, {"stops", SIGTTIN}};
  const std::string enter = "\x1b[>4;2m\x1b[>1u";
  const std::vector<std::string> wayOut = {"\x1b[>4m", "\x1b[<u", "\x1b[?1l\x1b>", "\x1b[?25h",
                                           "\x1b[?1049l"};
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::string(k.kind) + ": " + strsignal(k.sig));
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    RecordingTerminal t(dir.Path());
    ASSERT_TRUE(t.ReadUntil(enter)) << "the program turns both keyboard modes on";
    t.ReadQuiet(300);
    const size_t sent = t.Got().size();
    ASSERT_EQ(::kill(t.Pid(), k.sig), 0);
    ASSERT_TRUE(t.ReadUntil("\x1b[?1049l", sent)) << "no way out";
    size_t at = sent;
    for (const std::string& mode : wayOut) {
      at = t.Got().find(mode, at);
      ASSERT_NE(at, std::string::npos) << "missing or out of order: " << mode.substr(1);
    }
    if (k.sig == SIGTTIN) {
      // Continued (or never stopped, with no shell to stop for): the modes come back on.
      ::kill(t.Pid(), SIGCONT);
      EXPECT_TRUE(t.ReadUntil(enter, at));
      t.ReadQuiet(300);
      ASSERT_EQ(::kill(t.Pid(), SIGTERM), 0);
    }
    const int status = t.Wait();
    if (k.sig == SIGRTMIN) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGRTMIN) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    }
    const termios cooked = t.Settings();
    EXPECT_TRUE((cooked.c_lflag & ICANON) && (cooked.c_lflag & ECHO)) << "the terminal is cooked again";
  }
}

TEST(SignalEnd, AFileErrorRestoresTheTerminalAndPrintsTheMessage) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  const std::vector<uint8_t> before = dir.Read("SAVE1.GAM");
  // The treasury at 29716 lies past a file size limit of 29 blocks (of 512 or 1024 bytes, by the shell):
  // Alt-S fails, and the program is not killed by the limit's signal.
  TmuxSession tmux(Wrapped("ulimit -f 29; ", "--no-backup SAVE1.GAM"), dir.Path());
  ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
  tmux.SendKeys({"F2"});
  ASSERT_TRUE(tmux.WaitFor("--- Main Data Editing ---"));
  tmux.SendKeys({"Down", "DC", "M-s"});
  EXPECT_EQ(WaitForLine(dir.File("status.txt")), "1");
  EXPECT_EQ(ReadText(dir.File("err.txt")),
            "edqsr: SAVE1.GAM: File too large; the old bytes were put back, the file is as it was\n"
            "edqsr: unsaved changes not written to SAVE1.GAM: research\n");
  EXPECT_EQ(WaitForLine(dir.File("stty-after.txt")), WaitForLine(dir.File("stty-before.txt")));
  EXPECT_EQ(PaneModes(tmux), "0 1");
  EXPECT_EQ(dir.Read("SAVE1.GAM"), before);
}

// The window title names the saved game and its unsaved regions; every end with changes unwritten (a key, the
// quit question, a signal) says which on stderr once the screen is gone.
TEST(UnsavedEnd, TitleShowsUnsavedChangesAndEveryEndNamesThem) {
  struct End {
    const char* what;
    std::vector<std::string> keys;  // from the planet editor
    int signal;                     // sent instead, when not 0
    const char* status;
  };
  const End ends[] = {
      {"Ctrl-Q", {"C-q"}, 0, "0"},
      {"the quit question", {"Escape", "Escape", "y"}, 0, "0"},
      {"SIGTERM", {}, SIGTERM, "143"},
      {"SIGHUP", {}, SIGHUP, "129"},
  };
  for (const End& end : ends) {
    SCOPED_TRACE(end.what);
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    TmuxSession tmux(Wrapped(""), dir.Path());
    ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
    auto title = [&] {
      std::string t = tmux.Tmux("display-message -p -t main '#{pane_title}'");
      return t.substr(0, t.find('\n'));
    };
    EXPECT_EQ(title(), "edqsr - SAVE1.GAM");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Missile"));
    tmux.SendKeys({"F12"});
    for (int i = 0; i < 50 && title() == "edqsr - SAVE1.GAM"; ++i)
      std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(title(), "edqsr - SAVE1.GAM (unsaved: planets)");
    if (end.signal != 0) {
      const std::string pid = WaitForLine(dir.File("pid.txt"));
      ASSERT_FALSE(pid.empty());
      ASSERT_EQ(::kill(std::stoi(pid), end.signal), 0);
    } else {
      for (const std::string& key : end.keys) {
        tmux.SendKeys({key});
        std::this_thread::sleep_for(milliseconds(100));
      }
    }
    EXPECT_EQ(WaitForLine(dir.File("status.txt")), end.status);
    EXPECT_EQ(ReadText(dir.File("err.txt")), "edqsr: unsaved changes not written to SAVE1.GAM: planets\n");
    EXPECT_EQ(PaneModes(tmux), "0 1");
  }
}

// Bytes written to the pane as they are, the way a terminal in a keyboard mode reports a key.
void SendBytes(TmuxSession& tmux, std::string_view bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, " %02x", c);
    hex += two;
  }
  tmux.Tmux("send-keys -t main -H" + hex);
}

// xterm's modifyOtherKeys and kitty's keyboard mode send Ctrl-C as a sequence the terminal driver never
// turns into the signal; the editor acts as the signal would, on a screen and behind the too-small notice.
TEST(SignalKeys, CtrlCAsASequenceInterrupts) {
  const struct {
    const char* form;
    std::string_view bytes;
    int rows;
  } cases[] = {
      {"modifyOtherKeys", "\x1b[27;5;99~", 25},
      {"kitty", "\x1b[99;5u", 25},
      {"kitty, too small", "\x1b[99;5u", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    const std::vector<uint8_t> before = dir.Read("SAVE1.GAM");
    TmuxSession tmux(Wrapped(""), dir.Path(), 80, c.rows);
    ASSERT_TRUE(tmux.WaitFor(c.rows >= 24 ? "F1=Edit Ship Designs" : "press Ctrl-C"));
    SendBytes(tmux, c.bytes);
    EXPECT_EQ(WaitForLine(dir.File("status.txt")), "130");
    EXPECT_EQ(WaitForLine(dir.File("stty-after.txt")), WaitForLine(dir.File("stty-before.txt")));
    EXPECT_EQ(PaneModes(tmux), "0 1");
    EXPECT_EQ(dir.Read("SAVE1.GAM"), before);
  }
}

// The rows of two captures that differ, for a readable failure.
std::string LinesThatDiffer(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string la, lb, out;
  for (int row = 1;; ++row) {
    bool moreA = static_cast<bool>(std::getline(x, la)), moreB = static_cast<bool>(std::getline(y, lb));
    if (!moreA && !moreB) break;
    if (!moreA) la.clear();
    if (!moreB) lb.clear();
    if (la != lb) out += "row " + std::to_string(row) + ":\n  now " + la + "\n  was " + lb + "\n";
  }
  return out;
}

// A capture with colours as a person sees them: the foreground colour of a blank cannot be seen and a
// repaint may set it differently, so foreground codes are dropped; characters and backgrounds stay.
std::string Visible(const std::string& capture) {
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  std::string out;
  auto last = capture.cbegin();
  for (std::sregex_iterator it(capture.begin(), capture.end(), sgr), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    last = (*it)[0].second;
    std::vector<int> codes;
    std::istringstream in((*it)[1].str());
    for (std::string code; std::getline(in, code, ';');) codes.push_back(code.empty() ? 0 : std::stoi(code));
    std::string kept;
    for (size_t i = 0; i < codes.size(); ++i) {
      int c = codes[i];
      if (c == 38 && i + 1 < codes.size()) {  // 38;5;n or 38;2;r;g;b
        i += codes[i + 1] == 5 ? 2 : 4;
        continue;
      }
      if ((c >= 30 && c <= 37) || c == 39 || (c >= 90 && c <= 97)) continue;
      kept += (kept.empty() ? "" : ";") + std::to_string(c);
    }
    if (!kept.empty()) out += "\x1b[" + kept + "m";
  }
  out.append(last, capture.cend());
  return out;
}

TEST(Suspend, CtrlZThenFgBringsTheScreenBackAsItWas) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  TmuxSession tmux("PS1='shell$ ' bash --norc --noprofile -i", dir.Path());
  ASSERT_TRUE(tmux.WaitFor("shell$"));
  tmux.Literal("sh -c \"echo \\$\\$ > pid.txt; exec " + ShellQuote(EDQSR_BINARY) + " SAVE1.GAM\"");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
  const std::string pid = WaitForLine(dir.File("pid.txt"));
  ASSERT_FALSE(pid.empty());

  // On the planet editor and on the star map: suspend, look at the shell, resume. Ctrl-Z comes as the
  // byte the terminal driver stops us for, then as kitty's keyboard mode reports it.
  const struct {
    std::vector<std::string> keys;
    const char* seen;
    std::string_view ctrlZ;
  } places[] = {{{"Enter", "Down", "Down"}, "Owner=", "\x1a"},
                {{"M-m", "Down"}, "Up/Down=Move Pointer", "\x1b[122;5u"}};
  // `fg` at the shell: the same screen as before the stop, with the alternate screen and the cursor hidden.
  const auto resumeShows = [&](const std::string& shown) {
    tmux.Literal("clear; fg");
    tmux.SendKeys({"Enter"});
    std::string back;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end && (back = Visible(tmux.CaptureWithEscapes())) != shown)
      std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(back, shown) << LinesThatDiffer(back, shown);
    EXPECT_EQ(PaneModes(tmux), "1 0");
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.seen);
    tmux.SendKeys(place.keys);
    ASSERT_TRUE(tmux.WaitFor(place.seen));
    std::this_thread::sleep_for(milliseconds(300));
    const std::string shown = Visible(tmux.CaptureWithEscapes());
    SendBytes(tmux, place.ctrlZ);
    ASSERT_TRUE(tmux.WaitFor("Stopped"));
    EXPECT_EQ(PaneModes(tmux), "0 1") << "the shell gets the main screen and the cursor";
    resumeShows(shown);
  }

  // A read or a write of the terminal from the background stops the program as Ctrl-Z does.
  for (int sig : {SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string shown = Visible(tmux.CaptureWithEscapes());
    ASSERT_EQ(::kill(std::stoi(pid), sig), 0);
    ASSERT_TRUE(tmux.WaitFor("Stopped"));
    EXPECT_EQ(PaneModes(tmux), "0 1");
    resumeShows(shown);
  }

  tmux.SendKeys({"Escape", "Escape", "Escape"});
  ASSERT_TRUE(tmux.WaitFor("Quit(Y/N):"));
  tmux.SendKeys({"y"});
  tmux.Literal("echo status=$?");
  tmux.SendKeys({"Enter"});
  EXPECT_TRUE(tmux.WaitFor("status=0"));
}

}  // namespace

namespace {

// The real program with the mouse on: the wheel moves the planet list as Down and Up do, and every way out
// (the quit question, a signal) switches the reporting off again; --no-mouse and NO_MOUSE never switch it on.
TEST(Mouse, TheWheelMovesTheListAndTheModesGoOffOnEveryWayOut) {
  struct Run {
    const char* what;
    const char* before;  // shell words before the program
    const char* options;
    bool on;
    int signal;  // the end: 0 for the quit question
  };
  const Run runs[] = {
      {"the quit question", "", "", true, 0},
      {"SIGTERM", "", "", true, SIGTERM},
      {"--no-mouse", "", "--no-mouse ", false, 0},
      {"NO_MOUSE", "NO_MOUSE=1 ", "", false, 0},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    TmuxSession tmux(Wrapped(std::string("export ") + (*run.before ? run.before : "A=1 ") + "; ",
                             std::string(run.options) + "SAVE1.GAM"),
                     dir.Path());
    ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
    auto flags = [&] {
      std::string s = tmux.Tmux("display-message -p -t main '#{mouse_any_flag}#{mouse_sgr_flag}'");
      return s.substr(0, s.find('\n'));
    };
    EXPECT_EQ(flags(), run.on ? "11" : "00");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Missile"));
    if (run.on) {
      SendBytes(tmux, "\x1b[<65;70;5M\x1b[<65;70;5M\x1b[<65;70;5M\x1b[<64;70;5M");
      ASSERT_TRUE(tmux.WaitFor("[  3/"));
      EXPECT_NE(tmux.Capture()[0].find("[  3/"), std::string::npos) << "three down, one up: planet 3";
    }
    if (run.signal != 0) {
      const std::string pid = WaitForLine(dir.File("pid.txt"));
      ASSERT_FALSE(pid.empty());
      ASSERT_EQ(::kill(std::stoi(pid), run.signal), 0);
    } else {
      tmux.SendKeys({"Escape"});
      std::this_thread::sleep_for(milliseconds(150));
      tmux.SendKeys({"Escape"});
      std::this_thread::sleep_for(milliseconds(150));
      tmux.SendKeys({"y"});
    }
    EXPECT_FALSE(WaitForLine(dir.File("status.txt")).empty());
    EXPECT_EQ(flags(), "00") << "reporting off again";
    EXPECT_EQ(PaneModes(tmux), "0 1");
  }
}

// Left clicks as the terminal sends them: one on a main-menu entry chooses it, one on a planet's row
// highlights that planet; in a window of 24 rows whose view starts a row down the screen, the click falls on
// the row shown under it.
TEST(Mouse, ClicksChooseAMenuEntryAndAPlanetRow) {
  auto click = [](TmuxSession& tmux, int col, int row) {
    const std::string at = std::to_string(col) + ";" + std::to_string(row);
    SendBytes(tmux, "\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
  };
  for (int height : {25, 24}) {
    SCOPED_TRACE(height);
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    TmuxSession tmux(Wrapped(""), dir.Path(), 80, height);
    ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
    click(tmux, 3, 5);  // [Enter]=Edit Planets
    ASSERT_TRUE(tmux.WaitFor("Missile"));
    if (height == 25) {
      click(tmux, 65, 8);  // the seventh row of the first page
      EXPECT_TRUE(tmux.WaitFor("[  7/")) << tmux.Capture()[0];
    } else {
      // The last planet, low on the last page: the view shows rows 2 to 25, so terminal row 5 is row 6,
      // the fifth of the page that starts with planet 93. Highlighted there, the view goes back to the top.
      tmux.SendKeys({"End"});
      ASSERT_TRUE(tmux.WaitFor("[108]»"));  // its row, the status line above the view
      click(tmux, 65, 5);
      EXPECT_TRUE(tmux.WaitFor("[ 97/")) << tmux.Capture()[0];
    }
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff"));
    click(tmux, 10, 7);  // F2=Edit Main Game Stuff
    EXPECT_TRUE(tmux.WaitFor("--- Main Data Editing ---"));
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("[Esc]=quit"));
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Quit(Y/N):"));
    tmux.SendKeys({"y"});
    EXPECT_EQ(WaitForLine(dir.File("status.txt")), "0");
  }
}

}  // namespace
