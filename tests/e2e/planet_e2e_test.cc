// The planet editor in the real program: one population edit saved through the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tools/demo_content.h"

namespace {

// Polls every 20 ms, since the shell writes this file only once the program has ended. After five
// seconds without text it returns an empty string, which fails the caller's comparison with "0\n".
std::string ExitStatus(const TempDir& dir) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<uint8_t> text;
  while ((text = dir.Read("exit-status")).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::string(text.begin(), text.end());
}

TEST(PlanetProgram, PopulationEditIsSavedAtItsOffsetAndNothingElseChanges) {
  TempDir dir;
  ASSERT_EQ(std::system((std::string(EDQSR_DEMO_TOOL) + " " + dir.Path() + " >/dev/null").c_str()), 0);
  const std::vector<uint8_t> before = dir.Read("SAVE1.GAM");
  ASSERT_GE(before.size(), size_t(kMinSaveGameSize));
  const size_t popAt = 184 + 58;  // planet 2's ActualPop
  // Were the population 12345 already, the edit would change no byte and the later comparisons
  // would prove nothing.
  ASSERT_NE(before[popAt] | before[popAt + 1] << 8, 12345);

  // The shell keeps the exit status in a file: tmux does not always report it for a pane that ended.
  TmuxSession tmux(std::string(EDQSR_BINARY) + " SAVE1.GAM; echo $? >exit-status", dir.Path());
  ASSERT_TRUE(tmux.WaitFor("[Enter]=Edit Planets"));
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Sort[ 0]Default"));
  tmux.SendKeys({"Down"});
  // The highlight must be on planet 2 before "p" is sent, or the edit could land on another
  // planet.
  ASSERT_TRUE(tmux.WaitFor("[  2/  0]"));
  tmux.SendKeys({"p"});
  tmux.Literal("12345");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Actual Pop= 12,345"));
  EXPECT_EQ(dir.Read("SAVE1.GAM"), before) << "nothing is written before Alt-S";

  tmux.SendKeys({"M-s"});
  std::vector<uint8_t> expected = before;
  // Low byte first: 12345 is 0x3039, so 0x39 goes to offset 242 and 0x30 to 243. The rest stays a
  // copy of the old file, so a stray change anywhere fails the comparison.
  expected[popAt] = 12345 & 0xFF;
  expected[popAt + 1] = 12345 >> 8;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (dir.Read("SAVE1.GAM") != expected && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(dir.Read("SAVE1.GAM"), expected);

  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("[Enter]=Edit Planets"));
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Quit(Y/N):"));
  tmux.SendKeys({"y"});
  EXPECT_EQ(ExitStatus(dir), "0\n");
  // Read again after the exit, so a write made while quitting would show.
  EXPECT_EQ(dir.Read("SAVE1.GAM"), expected);
}

}  // namespace
