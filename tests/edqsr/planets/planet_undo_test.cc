// Undo and redo in the planet editor: every kind of change taken back and made again, in order, across a
// save, with the screen as it was.
#include <gtest/gtest.h>

#include <vector>

#include "edqsr/editor.h"
#include "edqsr/planets/planet_editor.h"
#include "edqsr/planets/planet_record.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

namespace pf = planet_field;

// Keeps the screen each time it reached the terminal, that is before each key.
class ScreenLog : public Presenter {
 public:
  void Present(ScreenMode, const TextScreen& s, const GraphicsScreen&) override { screens.push_back(s); }
  std::vector<TextScreen> screens;
};

struct UndoFixture {
  UndoFixture() : console(keys, speaker, log), ed(console, SystemFileSystem()) {
    dir.Write("game2.gam", demo::DemoSaveGame(2));
    LoadStaticTables(ed.tables);
    LoadPlanets(ed.save, ed.fs, dir.File("game2.gam"));
    LoadEmpireData(ed.save);
    ed.planetList.Place(kPlanetListPlace);
    ed.planetList.itemCount = ed.save.planetCount;
    ed.planetList.currentItem = 1;
  }
  // Runs the editor until the keys run out; the screen before each key is in log.screens.
  void Run(const std::vector<KeyCode>& k) {
    for (KeyCode key : k) keys.Push(key);
    EXPECT_THROW(RunPlanetEditor(ed, ed.planetList), KeysExhausted);
  }
  const TextScreen& Before(size_t key) const { return log.screens.at(key); }

  TempDir dir;
  ScriptedKeyboard keys;
  CountingSpeaker speaker;
  ScreenLog log;
  Console console;
  Editor ed;
};

std::vector<KeyCode> Typed(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<KeyCode> Join(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(PlanetUndo, EachKindOfChangeUndoneAndRedone) {
  struct Case {
    const char* what;
    std::vector<KeyCode> moves;   // to the planet, and what the change needs first
    std::vector<KeyCode> change;  // one change, however many keys it takes
  };
  const std::vector<KeyCode> kFieldEdit = Join({{'p', kCtrlY}, Typed("4321"), {kEnter}});
  const std::vector<KeyCode> kRename = Join({{kCtrlEnter, kCtrlY}, Typed("Zanthor"), {kEnter}});
  const Case cases[] = {
      {"a field edit", {kDown}, kFieldEdit},           {"a direct command", {kDown, kDown}, {kF12}},
      {"a group command", {kDown, kDown}, {kCtrlF12}}, {"a group factory command", {kEnd}, {'$'}},
      {"a paste", {kAltC, kDown, kDown}, {kAltV}},     {"a new name", {kPgDn}, kRename},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UndoFixture fx;
    const auto before = fx.ed.save.planets;
    // The change, a move away, then undo and a key that is no command; then redo.
    fx.Run(Join({c.moves, c.change, {kHome, kDown, kAltU, '*', kAltR}}));
    const size_t atChange = c.moves.size(), afterChange = atChange + c.change.size();
    const size_t afterUndo = afterChange + 3, afterStar = afterUndo + 1;
    const auto after = fx.ed.save.planets;
    ASSERT_NE(after, before);

    EXPECT_EQ(RowUtf8(fx.Before(afterUndo), 14, 25, 14), "Change undone.");
    EXPECT_EQ(ScreenRowsUtf8(fx.Before(afterStar)), ScreenRowsUtf8(fx.Before(atChange)))
        << "undone, the list is back on the planet and the screen as it was";
    EXPECT_TRUE(SameCells(fx.Before(afterStar), fx.Before(atChange))) << "colours too";
    EXPECT_EQ(RowUtf8(fx.log.screens.back(), 14, 25, 14), "Change redone.");
    EXPECT_EQ(fx.speaker.tones, 0);

    fx.Run({kAltU});
    EXPECT_EQ(fx.ed.save.planets, before);
    fx.Run({kAltR});
    EXPECT_EQ(fx.ed.save.planets, after);
  }
}

TEST(PlanetUndo, StepsGoBackInOrderAcrossASaveAndANewChangeEndsTheRedo) {
  UndoFixture fx;
  auto pop = [&](int n) { return GetPlanetField(fx.ed.save.planets[n], pf::kActualPop); };
  const int pop1 = pop(1), pop2 = pop(2);
  ASSERT_NE(pop1, 300);
  ASSERT_NE(pop2, 0);
  fx.Run({kF12, kDown, kDel, kAltS});
  ASSERT_EQ(pop(1), 300);
  ASSERT_EQ(pop(2), 0);
  EXPECT_TRUE(UnsavedRegions(fx.ed.save).empty());
  EXPECT_EQ(fx.dir.Read("game2.gam")[1 * 184 + pf::kActualPop.offset], 0);

  fx.Run({kAltU});
  EXPECT_EQ(pop(2), pop2) << "the last change first";
  EXPECT_EQ(pop(1), 300);
  EXPECT_EQ(UnsavedRegions(fx.ed.save), std::vector<std::string_view>{"planets"})
      << "undone past the save, the planets are unsaved again";
  fx.Run({kAltU});
  EXPECT_EQ(pop(1), pop1);
  fx.Run({kAltR});
  EXPECT_EQ(pop(1), 300);

  // A new change after an undo: what was undone cannot come back.
  ASSERT_EQ(fx.speaker.tones, 0);
  fx.Run({kDown, kF12, kAltR});
  EXPECT_EQ(fx.speaker.tones, 1) << "nothing to redo";
  EXPECT_EQ(pop(2), 300) << "the new change, not the Del undone before it";
  fx.Run({kAltU});
  EXPECT_EQ(pop(2), pop2);
}

TEST(PlanetUndo, NothingToUndoSoundsTheToneAndChangesNothing) {
  UndoFixture fx;
  const auto before = fx.ed.save.planets;
  fx.Run({kDown, kAlt1, kAltU, kAltR});
  EXPECT_EQ(fx.speaker.tones, 2) << "moves and sorts are no changes";
  EXPECT_EQ(fx.ed.save.planets, before);
  EXPECT_TRUE(SameCells(fx.Before(3), fx.Before(2)));
  EXPECT_TRUE(SameCells(fx.Before(4), fx.Before(2)));
}

}  // namespace
