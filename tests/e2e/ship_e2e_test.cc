// The ship design editor in the real program: one record edit through the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "tools/demo_content.h"

namespace {

// The number is padded to three places as on the screen: 5 gives "Armour Type:[  5]", and without
// the padding WaitFor would not find it.
std::string ArmourLine(int armour) {
  char text[32];
  std::snprintf(text, sizeof text, "Armour Type:[%3d]", armour);
  return text;
}

TEST(ShipDesignProgram, RecordEditChangesOnlyThatDesignsArmour) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  const std::vector<uint8_t> before = dir.Read("SAVE1.GAM");
  ASSERT_GE(before.size(), size_t(kMinSaveGameSize));
  const int64_t armourAt = kDesignRegionOffset + kDesignRecordSize + 62;  // design 2, offset 62
  // Two bytes, low one first, read as signed: 0xFF 0xFF becomes -1, which the next check refuses.
  const int armour = static_cast<int16_t>(before[armourAt] | before[armourAt + 1] << 8);
  ASSERT_GE(armour, 0);
  ASSERT_LT(armour, 13) << "the demo's design 2 must leave room for one step up";

  TmuxSession tmux(std::string(EDQSR_BINARY) + " SAVE1.GAM", dir.Path());
  ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
  tmux.SendKeys({"F1"});
  ASSERT_TRUE(tmux.WaitFor("NUM:{1}"));
  tmux.SendKeys({"Down"});
  ASSERT_TRUE(tmux.WaitFor("NUM:{2}"));
  // Ties the screen to the file: the value shown for design 2 must be the one read at armourAt.
  ASSERT_TRUE(tmux.WaitFor(ArmourLine(armour)));
  tmux.SendKeys({"Enter", "Right"});
  ASSERT_TRUE(tmux.WaitFor(ArmourLine(armour + 1)));
  EXPECT_EQ(dir.Read("SAVE1.GAM"), before) << "record editing writes only on Enter";
  tmux.SendKeys({"Enter"});
  std::vector<uint8_t> expected = before;
  // The old value is 0 to 12, so the new one is at most 13 and fits the low byte; the high byte
  // stays 0.
  expected[armourAt] = static_cast<uint8_t>(armour + 1);
  // Enter writes at once; wait for the file rather than for the screen, which barely changes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Ends early once the whole file matches; after five seconds the check below reports the
  // difference.
  while (dir.Read("SAVE1.GAM") != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(dir.Read("SAVE1.GAM"), expected);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("F1=Edit Ship Designs"));
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Quit(Y/N):"));
  tmux.SendKeys({"y"});
  EXPECT_EQ(tmux.WaitExit(), 0);
  // Leaving through the menu and the quit question must add no further write.
  EXPECT_EQ(dir.Read("SAVE1.GAM"), expected);
}

}  // namespace
