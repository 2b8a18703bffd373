// The terminal in a real terminal emulator: this test program, started again inside tmux with
// EDQSR_TERMINAL_PROBE set, opens the terminal, shows a screen and logs every key it reads.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/console.h"
#include "platform/terminal.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

std::string Hex(KeyCode k) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", k);
  return text;
}

// The probe: 'x' ends normally, 'e' throws out of everything, 'g' and 't' switch to graphics and back.
int RunProbe() {
  std::ofstream("probe.pid") << getpid() << "\n";
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = Terminal::Open();
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "no terminal: %s\n", e.what());
    return 3;
  }
  Console console(*terminal, *terminal, *terminal);
  TextScreen& s = console.Text();
  s.Color(15, 1);
  s.Cls();
  s.Print("Probe ready");
  s.Locate(25, 1);
  s.Color(14, 4);
  s.Print("bottom line");
  std::ofstream log("keys.log");
  bool field = false;  // 'f' switches to reading keys as a field editor does, and back
  for (;;) {
    KeyCode k = field ? console.WaitTextKey() : console.WaitKey();
    log << Hex(k) << "\n" << std::flush;
    s.Color(15, 1);
    s.Locate(2, 1);
    s.Print("Key " + Hex(k));
    switch (k) {
      case 'x':
        return 0;
      case 'e':
        throw std::runtime_error("probe gives up");
      case 'g':
        console.SetMode(ScreenMode::kGraphics);
        console.Graphics().Clear();
        console.Graphics().Circle(320, 240, 100, 14);
        console.Graphics().Locate(1, 1);
        console.Graphics().Print("Star chart");
        break;
      case 't':
        console.SetMode(ScreenMode::kText);
        break;
      case 'f':
        field = !field;
        break;
      default:
        break;
    }
  }
}

// Runs before the tests when this program was started as the probe.
const bool kProbeRan = [] {
  if (std::getenv("EDQSR_TERMINAL_PROBE")) std::exit(RunProbe());
  return false;
}();

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 250; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The probe in tmux, followed by its exit status and the terminal settings it left behind.
struct ProbeRun {
  TempDir dir;
  TmuxSession session;
  explicit ProbeRun(const std::string& before = "")
      : session(
            before + "EDQSR_TERMINAL_PROBE=1 " +
                ShellQuote(std::filesystem::read_symlink("/proc/self/exe").string()) +
                "; echo \"rc=$?\" > rc.tmp; stty -a > stty.txt; mv rc.tmp rc.txt; echo probe ended; sleep 30",
            dir.Path()) {
    session.Tmux("set-option -s extended-keys on");
  }
  bool Ready() { return session.WaitFor("Probe ready"); }
  std::string Pid() { return WaitForFile(dir.File("probe.pid")) ? ReadFile(dir.File("probe.pid")) : ""; }
  // The exit status and whether the terminal was put back to its cooked settings.
  std::string Ended() {
    if (!WaitForFile(dir.File("rc.txt"))) return "still running";
    std::string stty = ReadFile(dir.File("stty.txt"));
    bool cooked = stty.find(" icanon") != std::string::npos && stty.find(" echo ") != std::string::npos &&
                  stty.find(" ixon") != std::string::npos && stty.find(" icrnl") != std::string::npos;
    std::string rc = ReadFile(dir.File("rc.txt"));
    return rc.substr(0, rc.find('\n')) + (cooked ? " cooked" : " raw");
  }
  // Waits until the key log has reached `size` bytes.
  void WaitForLog(size_t size) {
    for (int i = 0; i < 100 && ReadFile(dir.File("keys.log")).size() < size; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string Screen() {
    std::string all;
    for (const std::string& row : session.Capture()) all += row + "\n";
    return all;
  }
};

TEST(Terminal, KeysArriveAsPcCodes) {
  ProbeRun run;
  ASSERT_TRUE(run.Ready()) << run.Screen();
  struct Press {
    const char* tmuxKey;
    KeyCode code;
  };
  const Press presses[] = {
      {"Up", kUp},
      {"C-Left", kCtrlLeft},
      {"C-Right", kCtrlRight},
      {"C-Home", kCtrlHome},
      {"C-End", kCtrlEnd},
      {"C-PPage", kCtrlPgUp},
      {"C-NPage", kCtrlPgDn},
      {"PPage", kPgUp},
      {"DC", kDel},
      {"IC", kIns},
      {"F1", kF1},
      {"F11", kF11},
      {"F12", kF12},
      {"S-F10", kShiftF10},
      {"C-F6", kCtrlF6},
      {"M-F6", kAltF6},
      {"C-F11", kCtrlF11},
      {"C-F12", kCtrlF12},
      {"M-s", kAltS},
      {"M-m", kAltM},
      {"M-0", kAlt0},
      {"M-9", kAlt9},
      {"C-q", kCtrlQ},
      {"C-s", 19},
      {"C-y", kCtrlY},
      {"BSpace", kBackspace},
      {"C-j", kCtrlEnter},
      {"C-Enter", kCtrlEnter},
      {"Enter", kEnter},
      {"Escape", kEsc},
      {"Tab", kTab},
      {"Escape", kEsc},
      {"a", 'a'},
  };
  std::string expected;
  for (const Press& p : presses) {
    run.session.SendKeys({p.tmuxKey});
    expected += Hex(p.code) + "\n";
    // One key at a time: an Esc followed at once by a key is that key with Alt.
    run.WaitForLog(expected.size());
  }
  // Typed as UTF-8 into a field, read as CP437 (outside a field, inside tmux, it would be Alt-I).
  run.session.SendKeys({"f"});
  run.session.Literal("\u00e9");
  run.session.SendKeys({"f"});
  expected += Hex('f') + "\n" + Hex(0x82) + "\n" + Hex('f') + "\n";
  run.session.SendKeys({"x"});
  expected += Hex('x') + "\n";
  EXPECT_EQ(run.Ended(), "rc=0 cooked");
  EXPECT_EQ(ReadFile(run.dir.File("keys.log")), expected);
  // Back on the main screen: the probe's screen is gone.
  ASSERT_TRUE(run.session.WaitFor("probe ended"));
  EXPECT_EQ(run.Screen().find("Probe ready"), std::string::npos);
}

TEST(Terminal, RestoredOnSignalsAndUncaughtExceptions) {
  struct Case {
    const char* how;
    std::string ended;
  };
  const Case cases[] = {
      {"C-c", "rc=130 cooked"}, {"TERM", "rc=143 cooked"}, {"HUP", "rc=129 cooked"}, {"e", "rc=134 cooked"}};
  for (const Case& c : cases) {
    ProbeRun run;
    ASSERT_TRUE(run.Ready()) << c.how;
    std::string how = c.how;
    if (how == "C-c" || how == "e") {
      run.session.SendKeys({how});
    } else {
      std::string pid = run.Pid();
      ASSERT_EQ(std::system(("kill -" + how + " " + pid).c_str()), 0) << how;
    }
    EXPECT_EQ(run.Ended(), c.ended) << c.how;
  }
}

TEST(Terminal, SmallTerminalShowsANoticeAndResizeDrawsAgain) {
  ProbeRun run;
  ASSERT_TRUE(run.Ready());
  run.session.SendKeys({"k"});
  run.session.Tmux("resize-window -t main -x 60 -y 20");
  EXPECT_TRUE(run.session.WaitFor("The terminal is 60 x 20; the editor needs at least 80 x 23."))
      << run.Screen();
  EXPECT_NE(run.Screen().find("or press Ctrl-C to leave."), std::string::npos) << run.Screen();
  EXPECT_EQ(run.Screen().find("Probe ready"), std::string::npos);
  run.session.SendKeys({"z"});  // not acted on while nothing can be seen
  run.session.Tmux("resize-window -t main -x 100 -y 30");
  EXPECT_TRUE(run.session.WaitFor("Probe ready")) << run.Screen();
  std::string screen = run.Screen();
  EXPECT_NE(screen.find("Key 006B"), std::string::npos) << screen;
  EXPECT_NE(screen.find("bottom line"), std::string::npos) << screen;
  run.session.SendKeys({"x"});
  EXPECT_EQ(run.Ended(), "rc=0 cooked");
  EXPECT_EQ(ReadFile(run.dir.File("keys.log")), "006B\n0078\n");
}

TEST(Terminal, GraphicsAndBackRepaintsTheTextScreen) {
  ProbeRun run;
  ASSERT_TRUE(run.Ready());
  run.session.SendKeys({"g"});
  EXPECT_TRUE(run.session.WaitFor("Star chart")) << run.Screen();
  EXPECT_EQ(run.Screen().find("Probe ready"), std::string::npos);
  run.session.SendKeys({"t"});
  EXPECT_TRUE(run.session.WaitFor("Key 0074")) << run.Screen();
  std::string screen = run.Screen();
  EXPECT_NE(screen.find("Probe ready"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Star chart"), std::string::npos) << screen;
  run.session.SendKeys({"x"});
  EXPECT_EQ(run.Ended(), "rc=0 cooked");
}

TEST(Terminal, RefusesWhatIsNotATerminal) {
  TempDir dir;
  std::string probe = ShellQuote(std::filesystem::read_symlink("/proc/self/exe").string());
  std::string out = dir.File("out.txt");
  int status = std::system(("cd " + ShellQuote(dir.Path()) + " && EDQSR_TERMINAL_PROBE=1 " + probe +
                            " </dev/null >" + ShellQuote(out) + " 2>&1")
                               .c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_EQ(ReadFile(out), "no terminal: standard input and output must be a terminal\n");
}

TEST(Terminal, SuspendAndResume) {
  TempDir dir;
  TmuxSession session("PS1='$ ' sh -i", dir.Path());
  std::string probe = ShellQuote(std::filesystem::read_symlink("/proc/self/exe").string());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  session.Literal("EDQSR_TERMINAL_PROBE=1 " + probe + "\n");
  ASSERT_TRUE(session.WaitFor("Probe ready"));
  session.SendKeys({"C-z"});
  session.Literal("stty -a | grep -o ' icanon' > cooked.txt\n");
  ASSERT_TRUE(WaitForFile(dir.File("cooked.txt")));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ReadFile(dir.File("cooked.txt")), " icanon\n");
  session.Literal("clear; fg\n");
  EXPECT_TRUE(session.WaitFor("Probe ready"));
  session.SendKeys({"C-q"});
  EXPECT_TRUE(session.WaitFor("Key 0011")) << "raw mode is back after fg";
  session.SendKeys({"x"});
  session.Literal("echo rc=$?\n");
  EXPECT_TRUE(session.WaitFor("rc=0"));
}

// The probe in a pseudo-terminal whose other end is this test: it answers the questions the probe asks
// as a terminal would, and keeps every byte the probe sends.
class FakeTerminal {
 public:
  // `lateMs`: the answers come that long after the question, when the probe has stopped waiting for them.
  FakeTerminal(const std::string& dir, const std::string& term, std::string shapeAnswer, int lateMs = 0,
               int rows = 25)
      : shapeAnswer_(std::move(shapeAnswer)), lateMs_(lateMs) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("EDQSR_TERMINAL_PROBE", "1", 1);
      setenv("TERM", term.c_str(), 1);
      std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
      execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~FakeTerminal() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  // Reads until `text` has arrived (true) or the probe has been quiet for two seconds.
  bool ReadUntil(const std::string& text) {
    while (got_.find(text) == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) return false;
      char buffer[4096];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;
      got_.append(buffer, static_cast<size_t>(n));
      if (!answered_ && got_.find("\x1b[c") != std::string::npos) {
        answered_ = true;
        if (lateMs_) std::this_thread::sleep_for(std::chrono::milliseconds(lateMs_));
        // In two writes, as a slow terminal may deliver them.
        Send(shapeAnswer_.substr(0, 4));
        Send(shapeAnswer_.substr(std::min<size_t>(4, shapeAnswer_.size())) + "\x1b[?62;22c");
      }
    }
    return true;
  }
  void Send(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(fd_, bytes.data(), bytes.size()); }
  // The window as the player or the terminal makes it: the program learns of it by SIGWINCH.
  void Resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(fd_, TIOCSWINSZ, &size);
  }
  int Wait() {
    ReadUntil("\x1b[?1049l");
    waitpid(pid_, &status_, 0);
    // What follows the main screen (the window's size) is still in the terminal's queue.
    for (pollfd p{fd_, POLLIN, 0}; poll(&p, 1, 100) > 0;) {
      char buffer[4096];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      got_.append(buffer, static_cast<size_t>(n));
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  const std::string& Got() const { return got_; }

 private:
  std::string shapeAnswer_;
  int lateMs_;
  std::string got_;
  bool answered_ = false;
  int fd_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
};

// The cursor shape is asked for at the start and put back as the terminal said it was; a terminal that
// does not answer gets nothing about the shape. The entry's keypad-transmit strings go out on both ways.
TEST(Terminal, CursorShapeAndKeypadModeRestored) {
  struct Case {
    const char* what;
    std::string answer;
    std::string restored;  // "": no shape sent
    int lateMs = 0;
  };
  const Case cases[] = {
      {"steady block", "\x1bP1$r2 q\x1b\\", "\x1b[2 q"},
      {"blinking underline, answered with 0 for valid", "\x1bP0$r3 q\x1b\\", "\x1b[3 q"},
      {"no answer", "", ""},
      {"refused", "\x1bP0$r\x1b\\", ""},
      {"answered late, among the first keys", "\x1bP1$r4 q\x1b\\", "\x1b[4 q", 300},
  };
  for (const Case& c : cases) {
    TempDir dir;
    FakeTerminal t(dir.Path(), "xterm-256color", c.answer, c.lateMs);
    ASSERT_TRUE(t.ReadUntil("Probe ready")) << c.what;
    EXPECT_NE(t.Got().find("\x1bP$q q\x1b\\"), std::string::npos) << c.what;
    // xterm's entry: application cursor keys and keypad while the editor runs.
    EXPECT_NE(t.Got().find("\x1b[?1h\x1b="), std::string::npos) << c.what;
    t.Send("x");
    EXPECT_EQ(t.Wait(), 0) << c.what;
    const std::string& out = t.Got();
    size_t leave = out.rfind("\x1b[?1l\x1b>");
    ASSERT_NE(leave, std::string::npos) << c.what;
    std::string after = out.substr(leave);
    if (c.restored.empty()) {
      EXPECT_EQ(out.find(" q"), out.find("$q q") + 2) << c.what << ": only the question is about the shape";
    } else {
      EXPECT_NE(after.find(c.restored), std::string::npos) << c.what;
    }
    EXPECT_EQ(ReadFile(dir.File("keys.log")), "0078\n") << c.what << ": the answers are not keys";
  }
}

// Inside tmux or screen a stock xterm's Alt keys come as Latin-1 letters, and Esc with a key pressed soon
// after it comes as one sequence. Outside a field editor the letters are the Alt keys; in a field they are
// letters. Elsewhere the same bytes keep their usual meaning.
TEST(Terminal, MultiplexerAltAndJoinedEsc) {
  const std::string bytes =
      "\xc3\xb3"    // Alt-S, as "ó"
      "\xc3\xb0"    // Alt-P, as "ð" (no CP437 glyph)
      "\xc2\xb1"    // Alt-1, as "±"
      "\x1b\x1bOP"  // Esc, then F1
      "\x1b\x11"    // Esc, then Ctrl-Q
      "f\xc3\xb3"
      "f"          // in a field: the letter
      "\x1bs"      // Alt-S as an Esc-prefixed letter: the terminal sends Alt so
      "\xc3\xb3";  // and "ó" is a letter from then on
  const struct {
    const char* term;
    std::string keys;
  } cases[] = {
      {"screen", "1F00\n1900\n7800\n001B\n3B00\n001B\n0011\n0066\n00A2\n0066\n1F00\n00A2\n"},
      {"tmux-256color", "1F00\n1900\n7800\n001B\n3B00\n001B\n0011\n0066\n00A2\n0066\n1F00\n00A2\n"},
      {"xterm-256color", "00A2\n00F1\n6800\n001B\n0011\n0066\n00A2\n0066\n1F00\n00A2\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    FakeTerminal t(dir.Path(), c.term, "");
    ASSERT_TRUE(t.ReadUntil("Probe ready")) << c.term;
    t.Send(bytes);
    t.Send("x");
    EXPECT_EQ(t.Wait(), 0) << c.term;
    EXPECT_EQ(ReadFile(dir.File("keys.log")), c.keys + "0078\n") << c.term;
  }
}

// A terminal that cannot place the cursor is refused before anything is sent to it.
TEST(Terminal, RefusesTerminalsWithoutCursorAddressing) {
  for (const char* term : {"dumb", ""}) {
    TempDir dir;
    FakeTerminal t(dir.Path(), term, "");
    EXPECT_EQ(t.Wait(), 3) << term;
    EXPECT_NE(t.Got().find("cannot place the cursor"), std::string::npos) << term << t.Got();
    EXPECT_NE(t.Got().find("--keys"), std::string::npos) << term;
    EXPECT_EQ(t.Got().find("\x1b["), std::string::npos) << term;
  }
}

// A window one row short is asked to grow to 25 rows. Where it did, it is put back on the way out; where
// it did not, or the player has resized it since, nothing about its size is sent.
TEST(Terminal, ShortWindowAskedToGrowAndPutBack) {
  struct Case {
    const char* what;
    int grownRows;  // what the window becomes after the request; 0: stays
    bool putBack;
  };
  const Case cases[] = {
      {"honoured", 25, true},
      {"refused", 0, false},
      {"resized by the player", 40, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    FakeTerminal t(dir.Path(), "xterm-256color", "", 0, 24);
    ASSERT_TRUE(t.ReadUntil("\x1b[8;25;80t")) << c.what;
    if (c.grownRows) t.Resize(c.grownRows, 80);
    ASSERT_TRUE(t.ReadUntil("Probe ready")) << c.what;
    // The picture is drawn again for the new size before the probe goes.
    if (c.grownRows) {
      ASSERT_TRUE(t.ReadUntil("bottom line")) << c.what;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.Send("x");
    EXPECT_EQ(t.Wait(), 0) << c.what;
    EXPECT_EQ(t.Got().find("\x1b[8;24;80t") != std::string::npos, c.putBack) << c.what;
  }
}

}  // namespace
