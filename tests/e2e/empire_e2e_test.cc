// The treasury and research screen in the real program: a change saved with Alt-S is there when the same
// saved game is opened again.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/game_files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using std::chrono::milliseconds;

constexpr int kPointsOfComputers = 29770 + 24;  // PointsLeft of the first field

int32_t ReadLe32(const std::vector<uint8_t>& bytes, int at) {
  return static_cast<int32_t>(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                              uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24);
}

// The row that shows a research field, as tmux gives it, without trailing blanks.
std::string RowWith(TmuxSession& tmux, const std::string& text) {
  for (std::string row : tmux.Capture()) {
    if (row.find(text) == std::string::npos) continue;
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  return "";
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Waits until the row holding `text` ends with `tail`.
bool WaitForRowEnd(TmuxSession& tmux, const std::string& text, const std::string& tail) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    if (EndsWith(RowWith(tmux, text), tail)) return true;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return false;
}

// Waits until the program has ended. tmux now and then reports a dead pane without its exit status, so the
// status is checked only when it is there.
bool WaitEnded(TmuxSession& tmux, std::string& status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    std::istringstream in(tmux.Tmux("display-message -p '#{pane_dead} #{pane_dead_status}'"));
    int dead = 0;
    if (in >> dead && dead == 1) {
      status.clear();
      in >> status;
      return true;
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  return false;
}

TEST(EmpireEndToEnd, DelSavedWithAltSIsThereAfterReopening) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  std::vector<uint8_t> save = dir.Read("SAVE1.GAM");
  ASSERT_GT(save.size(), size_t(kPointsOfComputers + 4));
  // A value other than 10, so the save shows.
  save[kPointsOfComputers] = 0x39, save[kPointsOfComputers + 1] = 0x30;
  save[kPointsOfComputers + 2] = 0, save[kPointsOfComputers + 3] = 0;  // 12345
  dir.Write("SAVE1.GAM", save);

  {
    TmuxSession tmux(ShellQuote(EDQSR_BINARY) + " SAVE1.GAM", dir.Path());
    ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff"));
    tmux.SendKeys({"F2"});
    ASSERT_TRUE(tmux.WaitFor("--- Main Data Editing ---"));
    EXPECT_TRUE(EndsWith(RowWith(tmux, "Computers"), "\xE2\x94\x82  12,345")) << RowWith(tmux, "Computers");
    tmux.SendKeys({"Down", "DC"});
    ASSERT_TRUE(WaitForRowEnd(tmux, "Computers", "\xE2\x94\x82      10"));
    tmux.SendKeys({"M-s"});
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff"));
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Quit(Y/N):"));
    tmux.SendKeys({"y"});
    std::string status;
    ASSERT_TRUE(WaitEnded(tmux, status)) << tmux.Tmux("capture-pane -p");
    if (!status.empty()) {
      EXPECT_EQ(status, "0");
    }
  }
  const std::vector<uint8_t> after = dir.Read("SAVE1.GAM");
  EXPECT_EQ(ReadLe32(after, kPointsOfComputers), 10);
  std::vector<uint8_t> expected = save;
  expected[kPointsOfComputers] = 10, expected[kPointsOfComputers + 1] = 0;
  EXPECT_EQ(after, expected);  // nothing else in the file changed

  TmuxSession tmux(ShellQuote(EDQSR_BINARY) + " SAVE1.GAM", dir.Path());
  ASSERT_TRUE(tmux.WaitFor("F2=Edit Main Game Stuff"));
  tmux.SendKeys({"F2"});
  ASSERT_TRUE(tmux.WaitFor("--- Main Data Editing ---"));
  EXPECT_TRUE(WaitForRowEnd(tmux, "Computers", "\xE2\x94\x82      10")) << RowWith(tmux, "Computers");
}

}  // namespace
