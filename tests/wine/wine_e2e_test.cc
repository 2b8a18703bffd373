// The Windows build driven as a person would: edqsr.exe under wine in a tmux pane, keys typed there arriving
// as console key events. Run by tests/wine/run with EDQSR_WINDOWS_EXE naming the program; skipped without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/game_files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

constexpr int kPointsOfComputers = 29770 + 24;  // PointsLeft of the first research field
constexpr int kTreasury = 29716;

std::string WindowsProgram() {
  const char* exe = std::getenv("EDQSR_WINDOWS_EXE");
  return exe ? exe : "";
}

// F2 from the main menu until the main data screen shows: wine's console, just started, now and then drops a
// key typed at once (F2 means nothing on the main data screen, so a late one does no harm).
bool OpenMainData(TmuxSession& tmux) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    tmux.SendKeys({"F2"});
    if (tmux.WaitFor("--- Main Data Editing ---", std::chrono::seconds(2))) return true;
  }
  return false;
}

bool HaveWine() { return std::system("command -v wine >/dev/null 2>&1") == 0; }

#define SKIP_WITHOUT_WINE()                                                                \
  do {                                                                                     \
    if (WindowsProgram().empty() || !HaveWine())                                           \
      GTEST_SKIP() << "wine or EDQSR_WINDOWS_EXE missing: the Windows program is not run"; \
  } while (0)

std::string Command(const std::string& args) { return "wine " + ShellQuote(WindowsProgram()) + " " + args; }

std::vector<uint8_t> DemoSave(const TempDir& dir) {
  demo::WriteDemoGame(dir.Path());
  return dir.Read("SAVE1.GAM");
}

void SetLe32(std::vector<uint8_t>& bytes, int at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(WineEndToEnd, ResearchPointsAndTreasuryEditedByKeysChangeExactlyTheirBytes) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  std::vector<uint8_t> save = DemoSave(dir);
  SetLe32(save, kPointsOfComputers, 12345);
  dir.Write("SAVE1.GAM", save);

  TmuxSession tmux(Command("save1.gam"), dir.Path());
  ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff", std::chrono::seconds(20)))
      << tmux.Tmux("capture-pane -p");
  ASSERT_TRUE(OpenMainData(tmux)) << tmux.Tmux("capture-pane -p");
  ASSERT_TRUE(tmux.WaitFor("12,345"));
  // Del on the first field: the points left become 10. Then the treasury typed anew (wine takes no Home
  // from tmux, so Up).
  tmux.SendKeys({"Down", "DC"});
  ASSERT_TRUE(tmux.WaitFor("      10"));
  tmux.SendKeys({"Up", "Enter", "C-y"});
  tmux.Literal("4321");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("4,321")) << tmux.Tmux("capture-pane -p");
  tmux.SendKeys({"M-s"});
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff"));
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Quit(Y/N):"));
  tmux.SendKeys({"y"});
  EXPECT_EQ(tmux.WaitExit(std::chrono::seconds(20)), 0);

  std::vector<uint8_t> expected = save;
  SetLe32(expected, kPointsOfComputers, 10);
  SetLe32(expected, kTreasury, 4321);
  EXPECT_EQ(dir.Read("SAVE1.GAM"), expected);  // nothing else in the file changed
}

// Messages are UTF-8 inside; the console shows the same letters whatever its code page.
TEST(WineEndToEnd, AMessageNamingAFileBeyondAsciiShowsItsLetters) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  TmuxSession tmux(Command("\xC3\x89toile-perdue.gam"), dir.Path());
  EXPECT_EQ(tmux.WaitExit(std::chrono::seconds(20)), 1);
  // Wine's console clears the screen at the end, so the message is looked for in the scrolled-off lines.
  const std::string shown = tmux.Tmux("capture-pane -p -S -100");
  EXPECT_NE(shown.find("edqsr: \xC3\x89toile-perdue.gam: No such file or directory"), std::string::npos)
      << shown;
}

// A window too small for the screen shows the one notice in either drawing mode, and the keys typed meanwhile
// do nothing: Esc then y would quit.
TEST(WineEndToEnd, TooSmallWindowShowsTheNoticeAndTakesNoKeysInBothModes) {
  SKIP_WITHOUT_WINE();
  for (const char* mode : {"cells", "VT"}) {
    TempDir dir;
    const std::vector<uint8_t> save = DemoSave(dir);
    TmuxSession tmux(std::string("EDQSR_CONSOLE=") + mode + " " + Command("SAVE1.GAM"), dir.Path(), 70, 20);
    ASSERT_TRUE(tmux.WaitFor("or press Ctrl-C to leave.", std::chrono::seconds(20)))
        << mode << "\n"
        << tmux.Tmux("capture-pane -p");
    tmux.SendKeys({"Escape", "y", "Escape", "y"});
    EXPECT_EQ(tmux.WaitExit(std::chrono::seconds(2)), -1) << mode << ": a key acted unseen";
    tmux.SendKeys({"C-c"});
    EXPECT_EQ(tmux.WaitExit(std::chrono::seconds(20)), 130) << mode;
    EXPECT_EQ(dir.Read("SAVE1.GAM"), save);
  }
}

// A drawing mode the program does not know is refused before the console is touched.
TEST(WineEndToEnd, UnknownConsoleModeIsRefusedWithAMessage) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  DemoSave(dir);
  TmuxSession tmux("EDQSR_CONSOLE=cel " + Command("SAVE1.GAM"), dir.Path());
  EXPECT_EQ(tmux.WaitExit(std::chrono::seconds(20)), 1);
  const std::string shown = tmux.Tmux("capture-pane -p -S -100");
  EXPECT_NE(shown.find("edqsr: EDQSR_CONSOLE=cel is not a drawing mode"), std::string::npos) << shown;
}

TEST(WineEndToEndSignals, CtrlCEndsWithStatus130AndTheSaveUntouched) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  const std::vector<uint8_t> save = DemoSave(dir);
  TmuxSession tmux(Command("SAVE1.GAM"), dir.Path());
  ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff", std::chrono::seconds(20)));
  ASSERT_TRUE(OpenMainData(tmux)) << tmux.Tmux("capture-pane -p");
  tmux.SendKeys({"Down", "DC", "C-c"});
  EXPECT_EQ(tmux.WaitExit(std::chrono::seconds(20)), 130);
  EXPECT_EQ(dir.Read("SAVE1.GAM"), save);
}

}  // namespace
