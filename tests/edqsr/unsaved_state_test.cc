// Unsaved changes in sight: the window title and the note for an end by a signal follow what the run holds.
#include "edqsr/unsaved_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/start_up.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

// What the program asked the terminal to show as its title and to say should a signal end it.
class TitleLog : public Presenter {
 public:
  void Present(ScreenMode, const TextScreen&, const GraphicsScreen&) override {}
  void SetTitle(std::string_view t) override { titles.emplace_back(t); }
  void SetSignalNote(std::string_view n) override { notes.emplace_back(n); }
  std::vector<std::string> titles, notes;
};

// A demo game and an editor whose title and signal note are logged before every key.
struct UnsavedRun {
  UnsavedRun() {
    demo::WriteDemoGame(dir.Path());
    ed.directory = dir.Path();
    console.SetBeforeKey([this] { ShowUnsavedState(ed); });
  }
  TempDir dir;
  ScriptedKeyboard keys;
  CountingSpeaker speaker;
  TitleLog log;
  Console console{keys, speaker, log};
  Editor ed{console, SystemFileSystem()};
};

TEST(UnsavedState, TitleAndSignalNoteFollowEachChangeAndSave) {
  UnsavedRun run;
  Editor& ed = run.ed;

  // Enter: a planet changes; F2: the treasury, then it is saved; Enter again: the planet is put back.
  // A change to the planets is announced, as the planet editor does.
  MenuActions actions;
  int visits = 0;
  actions.planets = [&](Editor& e, ListWindow&) {
    PlanetRecord& r = e.save.planets[1];
    r[20] = static_cast<uint8_t>(r[20] ^ (++visits == 1 ? 0x55 : 0));
    if (visits == 2) r = e.save.loadedPlanets[1];
    ++e.save.planetChanges;
  };
  actions.empire = [](Editor& e) {
    e.save.planetaryReserves += 5;
    e.console.WaitKey();
    WriteEmpireData(e.save);
  };
  run.keys.Push({kEnter, kF2, 'x', kEnter, kEsc});
  EXPECT_THROW(StartUp(ed, "SAVE1.GAM", actions), KeysExhausted);

  const std::vector<std::string> titles = {
      "edqsr - " + ed.saveFileName,
      "edqsr - " + ed.saveFileName + " (unsaved: planets)",
      "edqsr - " + ed.saveFileName + " (unsaved: planets, treasury)",
      "edqsr - " + ed.saveFileName + " (unsaved: planets)",
      "edqsr - " + ed.saveFileName,
  };
  EXPECT_EQ(run.log.titles, titles) << "set once per change, not once per key";
  ASSERT_EQ(run.log.notes.size(), titles.size());
  EXPECT_EQ(run.log.notes[0], "");
  EXPECT_EQ(run.log.notes[2],
            "edqsr: unsaved changes not written to " + ed.saveFileName + ": planets, treasury\n");
  EXPECT_EQ(run.log.notes[4], "");
  EXPECT_EQ(UnsavedEndNote(ed), "");
}

// The planet editor's own changes: a command, its undo and redo, and the save.
TEST(UnsavedState, TitleFollowsThePlanetEditorsCommandsUndoAndSave) {
  UnsavedRun run;
  Editor& ed = run.ed;
  // F2 raises the planet's type; Alt-U takes it back, Alt-R makes it again, Alt-S saves it.
  run.keys.Push({kEnter, kDown, kF2, kDown, kAltU, kAltR, kUp, kAltS, kDown});
  EXPECT_THROW(StartUp(ed, "SAVE1.GAM", EditorMenu()), KeysExhausted);
  const std::string clean = "edqsr - " + ed.saveFileName, changed = clean + " (unsaved: planets)";
  EXPECT_EQ(run.log.titles, (std::vector<std::string>{clean, changed, clean, changed, clean}));
}

}  // namespace
