// The real program in an 80 x 24 terminal, and in the 80 x 23 of tmux's pane in one: every row of the
// 25-row screen can be brought into view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

TEST(SmallTerminal, TwentyFourAndTwentyThreeRowsShowEveryRowOfThePlanetEditor) {
  for (int height : {24, 23}) {
    SCOPED_TRACE(height);
    TempDir dir;
    ASSERT_EQ(std::system((std::string(EDQSR_DEMO_TOOL) + " " + dir.Path() + " >/dev/null").c_str()), 0);
    TmuxSession tmux(std::string(EDQSR_BINARY) + " SAVE1.GAM", dir.Path(), 80, height);
    ASSERT_TRUE(tmux.WaitFor("[Esc]=quit"));
    EXPECT_NE(tmux.Capture()[0].find("Quasarch Editor"), std::string::npos);

    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Sort[ 0]Default"));
    // The highlight on the first planets: row 1 (the current planet) is shown, row 25 not.
    const size_t last = size_t(height) - 1;
    std::vector<std::string> rows = tmux.Capture();
    ASSERT_GE(rows.size(), size_t(height));
    EXPECT_NE(rows[0].find("[  1/  0]"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[last].find("Xpos="), std::string::npos) << rows[last];

    // Further down the list the bottom row, with the coordinates and the frames' lower edges, comes in.
    for (int i = 0; i < 14; ++i) tmux.SendKeys({"Down"});
    ASSERT_TRUE(tmux.WaitFor("Xpos=")) << tmux.Capture()[last];
    rows = tmux.Capture();
    EXPECT_NE(rows[last].find("\u255a"), std::string::npos) << rows[last];
    EXPECT_NE(rows[size_t(height) - 10].find("[ 15]\u00bb"), std::string::npos) << rows[size_t(height) - 10];

    // Back to the top: the current planet's line is shown again.
    tmux.SendKeys({"Home"});
    ASSERT_TRUE(tmux.WaitFor("[  1/  0]"));
    EXPECT_EQ(tmux.Capture()[last].find("Xpos="), std::string::npos);
  }
}

TEST(SmallTerminal, SmallerThanThatSaysWhatIsNeededAndHowToLeave) {
  TempDir dir;
  ASSERT_EQ(std::system((std::string(EDQSR_DEMO_TOOL) + " " + dir.Path() + " >/dev/null").c_str()), 0);
  TmuxSession tmux(std::string(EDQSR_BINARY) + " SAVE1.GAM", dir.Path(), 80, 22);
  EXPECT_TRUE(tmux.WaitFor("The terminal is 80 x 22; the editor needs at least 80 x 23."));
  EXPECT_TRUE(tmux.WaitFor("Ctrl-C"));
}

}  // namespace
