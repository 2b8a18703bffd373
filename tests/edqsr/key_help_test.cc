// Alt-H on the screens: the screen's keys from the key reference over it, and the screen exactly as it was
// once a key closes them.
#include "edqsr/key_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/start_up.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

// Keeps the screen and the mode each time a frame reached the terminal, that is before each key.
class ScreenLog : public Presenter {
 public:
  // Copies each frame, because the references belong to the caller. Only graphics frames go into
  // pictures, so its indexes do not run alongside those of screens and modes.
  void Present(ScreenMode mode, const TextScreen& s, const GraphicsScreen& g) override {
    screens.push_back(s);
    modes.push_back(mode);
    if (mode == ScreenMode::kGraphics) pictures.push_back(g);
  }
  std::vector<TextScreen> screens;
  std::vector<ScreenMode> modes;
  std::vector<GraphicsScreen> pictures;
};

std::string Shown(const TextScreen& s) { return ScreenRowsUtf8(s); }

// Each case plays its keys from the main menu, then Alt-H twice, and the script running out ends
// the run. What is compared is the frames the log caught on the way.
TEST(KeyHelp, EveryScreenShowsItsKeysAndComesBackAsItWas) {
  struct Case {
    const char* what;
    std::vector<KeyCode> to;  // from the main menu to the screen
    const char* listed;       // a line of the screen's keys
  };
  const Case cases[] = {
      {"the main menu", {}, "F12"},
      {"the planet editor", {kEnter, kDown}, "Ctrl-PgUp"},
      {"the find prompt", {kEnter, kAltF, 'c'}, "Backspace"},
      {"a planet field", {kEnter, 'p'}, "Ctrl-Y"},
      {"the star map", {kEnter, kAltM}, "the pointer to the previous"},
      {"the ship designs", {kF1, kDown}, "Ctrl-Home"},
      {"ship record editing", {kF1, kEnter}, "Tab"},
      {"a pick list", {kF2, kDown, kEnter}, "take the highlighted entry"},
      {"the treasury", {kF2}, "Del"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    ScriptedKeyboard keys;
    CountingSpeaker speaker;
    ScreenLog log;
    Console console(keys, speaker, log);
    Editor ed(console, SystemFileSystem());
    ed.directory = dir.Path();
    InstallKeyHelp(ed);
    for (KeyCode k : c.to) keys.Push(k);
    // The first Alt-H opens the help over the screen reached, the second closes it.
    keys.Push({kAltH, kAltH});  // any key closes the help, Alt-H too
    // The next wait finds the script empty and throws, which is the test's way out of the editor.
    // The frame shown for that wait is already in the log.
    EXPECT_THROW(StartUp(ed, "SAVE1.GAM", EditorMenu()), KeysExhausted);

    // Counted from the end, so the length of the way to the screen does not matter: the frame
    // before Alt-H, the help, and the screen after it. The main menu case has no keys of its own
    // and gives just these three.
    const size_t n = log.screens.size();
    ASSERT_GE(n, 3u);
    const TextScreen& before = log.screens[n - 3];
    const TextScreen& help = log.screens[n - 2];
    const TextScreen& after = log.screens[n - 1];
    EXPECT_NE(Shown(help).find(c.listed), std::string::npos) << Shown(help);
    EXPECT_EQ(RowUtf8(help, 1, 1, 16), "╔═ Keys (Alt-H) ");
    EXPECT_EQ(help.At(2, 2).bg, 1) << "in the screens' blue";
    EXPECT_TRUE(SameCells(after, before)) << Shown(after);
    EXPECT_EQ(after.CursorVisible(), before.CursorVisible());
    EXPECT_EQ(after.CursorRow(), before.CursorRow());
    EXPECT_EQ(after.CursorCol(), before.CursorCol());
    EXPECT_EQ(log.modes[n - 1], log.modes[n - 3]) << "the star map's picture comes back";
    EXPECT_EQ(log.modes[n - 2], ScreenMode::kText);
    EXPECT_EQ(speaker.tones, 0) << "the keys that closed the help did nothing else";
  }
}

TEST(KeyHelp, TheLinesAreTheKeyReferencesAndPageWhenTheyAreMore) {
  HeadlessConsole hc;
  Editor ed(hc.console, SystemFileSystem());
  InstallKeyHelp(ed);
  ed.helpScreens = {"Planet list", "Planet commands"};
  // Alt-H opens the help, the paging keys move within it and Esc closes it. F5 is then the first
  // key left for the caller of WaitKey.
  hc.keys.Push({kAltH, kPgDn, kPgDn, kPgDn, kPgUp, kEsc, kF5});
  const TextScreen blank = hc.console.Text();
  EXPECT_EQ(hc.console.WaitKey(), kF5) << "the keys on the help are its own";
  EXPECT_TRUE(SameCells(hc.console.Text(), blank));

  const std::vector<std::string> lines = KeyHelpLines(ed.helpScreens);
  ASSERT_GT(lines.size(), 23u) << "more than one page";
  EXPECT_EQ(lines.front(), " Planet list");
  // The size is in bytes, which is never less than the number of characters, so a line that passes
  // also fits in 78 columns.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 78u) << line;
  bool undo = false;
  // Titles are indented by one blank and key rows by two, so this finds a row for the key, not a
  // title.
  for (const std::string& line : lines) undo = undo || line.starts_with("  Alt-U");
  EXPECT_TRUE(undo);
}

}  // namespace
