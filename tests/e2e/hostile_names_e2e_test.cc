// Names the program did not choose: saved games whose file names hold control bytes are shown as glyphs and
// never reach the terminal as commands; a command-line name with a path is opened as given, while the
// game's data files are read from the current directory only.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tools/demo_content.h"

namespace {

struct Hostile {
  std::string file;   // as stored in the directory
  std::string shown;  // the picker's 12 characters, as CP437 bytes
};

// Each would do something visible if it reached the terminal: clear the screen, set the window title,
// move the cursor.
const Hostile kHostile[] = {
    {"\x1b[2JWIPE.GAM", "\x1b[2JWIPE.GAM"},
    {"\x1b]0;T\x07.GAM", "\x1b]0;T\x07  .GAM"},
    {"TAB\tBS\b.GAM", "TAB\tBS\b .GAM"},
};

bool ScreenHas(TmuxSession& t, const std::string& text) {
  for (const auto& row : t.Capture())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

std::string WaitForStatus(const std::string& path) {
  for (int i = 0; i < 100; ++i) {
    std::string text = ReadText(path);
    if (!text.empty() && text.back() == '\n') return text.substr(0, text.size() - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

TEST(HostileNames, ControlBytesInFileNamesAreShownAsGlyphsAndNeverSent) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  for (const Hostile& h : kHostile) dir.Write(h.file, demo::DemoSaveGame(5));
  // The name the player gave the first saved game, from the configuration file, holds control bytes too.
  const std::string evilName = "E\x1b[2J\x1b]0;T\x07\x1b[H";
  dir.Write("CONFIG.QSR", demo::ConfigFile({evilName, "Second Dawn"}));
  // tmux may report a dead pane without its status: the shell records it.
  TmuxSession t(ShellQuote(EDQSR_BINARY) + "; echo $? > status.txt", dir.Path());
  ASSERT_TRUE(t.WaitFor("SAVE1   .GAM")) << t.Tmux("capture-pane -p");
  for (const Hostile& h : kHostile) {
    EXPECT_TRUE(ScreenHas(t, "\xE2\x95\x91" + Cp437StringToUtf8(h.shown) + " - "))
        << Cp437StringToUtf8(h.shown) << "\n"
        << t.Tmux("capture-pane -p");
  }
  EXPECT_TRUE(ScreenHas(t, Cp437StringToUtf8(kHostile[0].shown + " - " + evilName)))
      << t.Tmux("capture-pane -p");
  // Nothing was cleared or moved, and the window title is the editor's own, not the name's.
  EXPECT_EQ(t.Capture().at(0).rfind("Quasarch Editor", 0), 0u) << t.Tmux("capture-pane -p");
  EXPECT_EQ(t.Tmux("display-message -p -t main '#{pane_title}'"), "edqsr\n");

  // The first in name order is the one starting with Esc [; its name on the menu is glyphs too.
  t.SendKeys({"Home", "Enter"});
  ASSERT_TRUE(t.WaitFor("File:" + Cp437StringToUtf8("\x1b[2JWIPE.GAM"))) << t.Tmux("capture-pane -p");
  EXPECT_EQ(t.Capture().at(0).rfind("Quasarch Editor Game Editor", 0), 0u);
  t.SendKeys({"Escape"});
  ASSERT_TRUE(t.WaitFor("Quit(Y/N):"));
  t.SendKeys({"y"});
  EXPECT_EQ(WaitForStatus(dir.File("status.txt")), "0");
}

// The program headless in `cwd`, its output collected in files of `dir`.
ProgramResult RunIn(const std::string& cwd, const TempDir& dir, const std::vector<std::string>& args) {
  return RunEdqsr(cwd, dir.Path(), args);
}

TEST(HostileNames, AMissingNameWithControlBytesIsReportedWithoutThem) {
  TempDir dir;
  ProgramResult r = RunIn(dir.Path(), dir, {"--keys", "Esc", "GONE\x1b[2J\x07.GAM"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "edqsr: GONE\\x1B[2J\\x07.GAM: No such file or directory\n");
}

bool HasAny(const std::string& screen, const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (!n.empty() && screen.find(n) != std::string::npos) return true;
  return false;
}

TEST(HostileNames, APathIsOpenedAsGivenAndDataFilesComeFromTheCurrentDirectory) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());  // the data files the program must use
  // Another game directory below, with its own data files under the same names.
  const std::string other = dir.File("games/old");
  std::filesystem::create_directories(other);
  const std::vector<std::pair<std::string, std::string>> wrongSpecials(30, {"Misplaced Device", "Wrong"});
  demo::WriteFileBytes(other + "/STARMAP.EXE", demo::StarmapFile(wrongSpecials));
  demo::WriteFileBytes(
      other + "/RESEARCH.LBX",
      demo::ResearchFile(std::vector<std::string>(187, "Misplaced Tech"), demo::DemoTechSlots()));
  const demo::Bytes save = demo::DemoSaveGame(2);
  demo::WriteFileBytes(other + "/SAVE2.GAM", save);

  std::vector<std::string> specials, techs = demo::DemoTechNames();
  for (const auto& s : demo::DemoSpecials()) specials.push_back(s.first);
  struct Case {
    std::vector<std::string> args;
    std::string expect;  // on the last screen
    const std::vector<std::string>* demoNames;
  };
  const Case cases[] = {
      {{"--keys", "Esc", "--screen", "games/old/save2.gam"}, "File:GAMES/OLD/SAVE2.GAM", nullptr},
      {{"--keys", "Esc", "--screen", other + "/SAVE2.GAM"}, "File:", nullptr},
      {{"--keys", "F1 Down Down", "--screen", "games/old/SAVE2.GAM"}, "NUM:{3}", &specials},
      {{"--keys", "F2", "--screen", "./games/old/SAVE2.GAM"}, "--- Main Data Editing ---", &techs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ProgramResult r = RunIn(dir.Path(), dir, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Misplaced"), std::string::npos) << r.out;
    if (c.demoNames) {
      EXPECT_TRUE(HasAny(r.out, *c.demoNames)) << r.out;
    }
  }
  EXPECT_EQ(ReadText(other + "/SAVE2.GAM").size(), save.size());
}

}  // namespace
