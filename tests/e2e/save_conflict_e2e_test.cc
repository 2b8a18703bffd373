// The game saves over the file while the editor has it open: the editor's Alt-S writes nothing, says so,
// and lets the player keep editing or load the file again, as a person sees it in a real terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tools/demo_content.h"

namespace {

constexpr int kPointsOfComputers = 29770 + 24;  // PointsLeft of the first research field
const char kMessage[] = "SAVE1.GAM was changed by another program since it was loaded;";

bool ScreenHas(TmuxSession& tmux, const std::string& text) {
  for (const std::string& row : tmux.Capture())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// Waits until no row holds `text`.
bool WaitGone(TmuxSession& tmux, const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    if (!ScreenHas(tmux, text)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(SaveConflictEndToEnd, AFileChangedByTheGameIsNotOverwrittenAndCanBeLoadedAgain) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  TmuxSession tmux(ShellQuote(EDQSR_BINARY) + " SAVE1.GAM", dir.Path());
  ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff"));
  tmux.SendKeys({"F2"});
  ASSERT_TRUE(tmux.WaitFor("--- Main Data Editing ---"));
  tmux.SendKeys({"Down", "DC"});

  // The game saves in place: 54,321 points left for the first field.
  demo::Bytes theirs = dir.Read("SAVE1.GAM");
  theirs[kPointsOfComputers] = 0x31, theirs[kPointsOfComputers + 1] = 0xD4;
  theirs[kPointsOfComputers + 2] = theirs[kPointsOfComputers + 3] = 0;
  {
    std::fstream f(dir.File("SAVE1.GAM"), std::ios::in | std::ios::out | std::ios::binary);
    f.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
  }

  tmux.SendKeys({"M-s"});
  ASSERT_TRUE(tmux.WaitFor(kMessage)) << tmux.Tmux("capture-pane -p");
  EXPECT_TRUE(ScreenHas(tmux, "written")) << tmux.Tmux("capture-pane -p");
  EXPECT_TRUE(ScreenHas(tmux, "Load the file again and drop your changes (Y/N)?"));
  tmux.SendKeys({"n"});  // keep editing: the screen as it was
  ASSERT_TRUE(WaitGone(tmux, kMessage));
  EXPECT_TRUE(ScreenHas(tmux, "--- Main Data Editing ---"));
  EXPECT_EQ(dir.Read("SAVE1.GAM"), theirs);

  tmux.SendKeys({"M-s"});
  ASSERT_TRUE(tmux.WaitFor(kMessage));
  tmux.SendKeys({"y"});  // load again: the main menu, on the file as the game left it
  ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff"));
  tmux.SendKeys({"F2"});
  ASSERT_TRUE(tmux.WaitFor("54,321")) << tmux.Tmux("capture-pane -p");
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff"));
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Quit(Y/N):"));
  tmux.SendKeys({"y"});
  int status = tmux.WaitExit();
  if (status != -1) {
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(dir.Read("SAVE1.GAM"), theirs);
  EXPECT_FALSE(std::ifstream(dir.File("SAVE1.GAM.journal")).good());
}

}  // namespace
