// The real program choosing a saved game in the demo directory, at start-up and with Load Game.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "support/game_files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

bool ScreenHas(TmuxSession& t, const std::string& text) {
  for (const auto& row : t.Capture())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

bool WaitGone(TmuxSession& t, const std::string& text) {
  for (int i = 0; i < 100; ++i) {
    if (!ScreenHas(t, text)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// tmux now and then reports a dead pane without its exit status, so the status is checked only when given.
bool WaitEnded(TmuxSession& t, std::string& status) {
  for (int i = 0; i < 100; ++i) {
    std::istringstream in(t.Tmux("display-message -p '#{pane_dead} #{pane_dead_status}'"));
    int dead = 0;
    if (in >> dead && dead == 1) {
      status.clear();
      in >> status;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(PickerE2eTest, ProposesTheNewestSaveOtherThanSave7AndLoadGameKeepsItOnEsc) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());  // SAVE7.GAM is the newest, SAVE3.GAM the next
  TmuxSession t(ShellQuote(EDQSR_BINARY), dir.Path());
  ASSERT_TRUE(t.WaitFor("SAVE3   .GAM - The Long Night")) << t.Tmux("capture-pane -p");
  std::vector<std::string> rows = t.Capture();
  ASSERT_GE(rows.size(), 25u);
  EXPECT_NE(rows[0].find("╔═*.gam═"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("║SAVE1   .GAM - Amber Reach"), std::string::npos) << rows[1];
  // Records without a name use up no number: the fourth name belongs to the fourth saved game.
  EXPECT_NE(rows[4].find("║SAVE7   .GAM - Last Stand"), std::string::npos) << rows[4];
  EXPECT_NE(rows[24].find("╚═"), std::string::npos) << rows[24];

  t.SendKeys({"Enter"});
  ASSERT_TRUE(t.WaitFor("File:SAVE3.GAM")) << t.Tmux("capture-pane -p");

  // Load Game, move the highlight, leave with Esc: nothing changes.
  t.SendKeys({"F12"});
  ASSERT_TRUE(t.WaitFor("SAVE1   .GAM - Amber Reach")) << t.Tmux("capture-pane -p");
  t.SendKeys({"Down"});
  t.SendKeys({"Escape"});
  ASSERT_TRUE(WaitGone(t, "Amber Reach")) << t.Tmux("capture-pane -p");
  EXPECT_TRUE(ScreenHas(t, "File:SAVE3.GAM"));

  // The next Load Game starts on the entry chosen last, so Up lands on SAVE2.GAM.
  t.SendKeys({"F12"});
  ASSERT_TRUE(t.WaitFor("SAVE1   .GAM - Amber Reach")) << t.Tmux("capture-pane -p");
  t.SendKeys({"Up"});
  t.SendKeys({"Enter"});
  ASSERT_TRUE(t.WaitFor("File:SAVE2.GAM")) << t.Tmux("capture-pane -p");

  t.SendKeys({"Escape"});
  ASSERT_TRUE(t.WaitFor("Quit(Y/N):"));
  t.SendKeys({"y"});
  std::string status;
  ASSERT_TRUE(WaitEnded(t, status)) << t.Tmux("capture-pane -p");
  if (!status.empty()) {
    EXPECT_EQ(status, "0");
  }
}

}  // namespace
