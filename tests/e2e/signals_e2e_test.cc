// The real program in tmux ended by a signal or a file error, and suspended with Ctrl-Z: the terminal comes
// back as it was (modes, main screen, cursor), the saved game is unchanged, the status tells the cause.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tools/demo_content.h"

namespace {

using std::chrono::milliseconds;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
// shell execs it) and its exit status, then stays so the pane can be inspected.
std::string Wrapped(const std::string& before, const std::string& arguments = "SAVE1.GAM") {
  return before + "stty -g > stty-before.txt; sh -c 'echo $$ > pid.txt; exec " + ShellQuote(EDQSR_BINARY) +
         " " + arguments + "' 2>err.txt; echo $? > status.txt; stty -g > stty-after.txt; sleep 30";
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
  for (const auto& place : places) {
    SCOPED_TRACE(place.seen);
    tmux.SendKeys(place.keys);
    ASSERT_TRUE(tmux.WaitFor(place.seen));
    std::this_thread::sleep_for(milliseconds(300));
    const std::string shown = Visible(tmux.CaptureWithEscapes());
    SendBytes(tmux, place.ctrlZ);
    ASSERT_TRUE(tmux.WaitFor("Stopped"));
    EXPECT_EQ(PaneModes(tmux), "0 1") << "the shell gets the main screen and the cursor";
    tmux.Literal("clear; fg");
    tmux.SendKeys({"Enter"});
    std::string back;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end && (back = Visible(tmux.CaptureWithEscapes())) != shown)
      std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(back, shown) << LinesThatDiffer(back, shown);
    EXPECT_EQ(PaneModes(tmux), "1 0");
  }

  // A read or a write of the terminal from the background stops the program as Ctrl-Z does.
  for (int sig : {SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string shown = Visible(tmux.CaptureWithEscapes());
    ASSERT_EQ(::kill(std::stoi(pid), sig), 0);
    ASSERT_TRUE(tmux.WaitFor("Stopped"));
    EXPECT_EQ(PaneModes(tmux), "0 1");
    tmux.Literal("clear; fg");
    tmux.SendKeys({"Enter"});
    std::string back;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end && (back = Visible(tmux.CaptureWithEscapes())) != shown)
      std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(back, shown) << LinesThatDiffer(back, shown);
    EXPECT_EQ(PaneModes(tmux), "1 0");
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

}  // namespace
