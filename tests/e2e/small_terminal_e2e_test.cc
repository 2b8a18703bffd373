// The real program in an 80 x 24 terminal: every row of the 25-row screen can be brought into view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

TEST(SmallTerminal, EightyByTwentyFourShowsEveryRowOfThePlanetEditor) {
  TempDir dir;
  ASSERT_EQ(std::system((std::string(EDQSR_DEMO_TOOL) + " " + dir.Path() + " >/dev/null").c_str()), 0);
  TmuxSession tmux(std::string(EDQSR_BINARY) + " SAVE1.GAM", dir.Path(), 80, 24);
  ASSERT_TRUE(tmux.WaitFor("[Esc]=quit"));
  EXPECT_NE(tmux.Capture()[0].find("Quasarch Editor"), std::string::npos);

  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Sort[ 0]Default"));
  // The highlight on the first planets: row 1 (the current planet) is shown, row 25 not.
  std::vector<std::string> rows = tmux.Capture();
  ASSERT_GE(rows.size(), 24u);
  EXPECT_NE(rows[0].find("[  1/  0]"), std::string::npos) << rows[0];
  EXPECT_EQ(rows[23].find("Xpos="), std::string::npos) << rows[23];

  // Further down the list the bottom row, with the coordinates and the frames' lower edges, comes in.
  for (int i = 0; i < 14; ++i) tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("Xpos=")) << tmux.Capture()[23];
  rows = tmux.Capture();
  EXPECT_NE(rows[23].find("\u255a"), std::string::npos) << rows[23];
  EXPECT_NE(rows[14].find("[ 15]\u00bb"), std::string::npos) << rows[14];

  // Back to the top: the current planet's line is shown again.
  tmux.SendKeys({"Home"});
  ASSERT_TRUE(tmux.WaitFor("[  1/  0]"));
  EXPECT_EQ(tmux.Capture()[23].find("Xpos="), std::string::npos);
}

TEST(SmallTerminal, SmallerThanThatSaysWhatIsNeededAndHowToLeave) {
  TempDir dir;
  ASSERT_EQ(std::system((std::string(EDQSR_DEMO_TOOL) + " " + dir.Path() + " >/dev/null").c_str()), 0);
  TmuxSession tmux(std::string(EDQSR_BINARY) + " SAVE1.GAM", dir.Path(), 80, 23);
  EXPECT_TRUE(tmux.WaitFor("The terminal is 80 x 23; the editor needs at least 80 x 24."));
  EXPECT_TRUE(tmux.WaitFor("Ctrl-C"));
}

}  // namespace
