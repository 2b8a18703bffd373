#include "edqsr/save_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

// Presents nothing, but keeps the text screen as it was when last presented (what the user saw).
class SeenPresenter : public Presenter {
 public:
  void Present(ScreenMode, const TextScreen& text, const GraphicsScreen&) override { seen = text; }
  void Pause(int) override {}
  TextScreen seen;
};

// A loaded demo game whose planet 2 the editor changed, and planet 6 another program changed in place.
class SaveCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("S.GAM", demo::DemoSaveGame(2));
    ed.savePath = dir.File("S.GAM");
    ed.interactive = true;
    LoadSaveGame(ed);
    ed.save.planets[2][60] ^= 0xFF;
    theirs = dir.Read("S.GAM");
    theirs[5 * kPlanetRecordSize + 70] ^= 0x0F;
    std::fstream f(ed.savePath, std::ios::in | std::ios::out | std::ios::binary);
    f.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
    f.close();
    ed.Screen().Print("the editor's own screen");
  }
  bool Save() {
    return SaveChecked(ed, [&] { WritePlanets(ed.save); });
  }

  TempDir dir;
  ScriptedKeyboard keys;
  CountingSpeaker speaker;
  SeenPresenter presenter;
  Console console{keys, speaker, presenter};
  Editor ed{console, SystemFileSystem()};
  demo::Bytes theirs;
};

TEST_F(SaveCheckTest, KeepEditingLeavesTheFileTheEditsAndTheScreen) {
  const TextScreen before = ed.Screen();
  const PlanetRecord edited = ed.save.planets[2];
  keys.Push('n');
  EXPECT_FALSE(Save());
  EXPECT_NE(RowUtf8(presenter.seen, 10).find("S.GAM was changed by another program since it was loaded;"),
            std::string::npos)
      << RowUtf8(presenter.seen, 10);
  EXPECT_NE(RowUtf8(presenter.seen, 13).find("Load the file again and drop your changes (Y/N)?"),
            std::string::npos);
  for (int row = 1; row <= TextScreen::kRows; ++row)
    ASSERT_EQ(ed.Screen().Text(row), before.Text(row)) << row;
  EXPECT_EQ(ed.save.planets[2], edited);
  EXPECT_EQ(dir.Read("S.GAM"), theirs);
  CloseSaveGame(ed.save);
}

TEST_F(SaveCheckTest, ReloadDropsTheEditsAndTakesTheFileAsItIsNow) {
  keys.Push('Y');
  EXPECT_THROW(Save(), GameReloaded);
  EXPECT_EQ(dir.Read("S.GAM"), theirs);
  EXPECT_EQ(ed.save.planets[2], demo::DemoPlanet(2, 2));
  EXPECT_EQ(ed.save.planets[6][70], theirs[5 * kPlanetRecordSize + 70]);
  // The file as loaded now is the one the next save expects.
  ed.save.planets[2][60] ^= 0xFF;
  EXPECT_TRUE(Save());
  CloseSaveGame(ed.save);
}

TEST_F(SaveCheckTest, WithoutAPersonTheConflictEndsTheRun) {
  ed.interactive = false;
  EXPECT_THROW(Save(), SaveConflict);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(dir.Read("S.GAM"), theirs);
  CloseSaveGame(ed.save);
}

// A demo save loaded by an interactive editor, with one planet byte changed.
struct EditedSave {
  EditedSave() {
    dir.Write("S.GAM", original);
    ed.savePath = dir.File("S.GAM");
    ed.interactive = true;
    LoadSaveGame(ed);
    ed.save.planets[2][60] ^= 0xFF;
  }
  TempDir dir;
  const demo::Bytes original = demo::DemoSaveGame(2);
  ScriptedKeyboard keys;
  CountingSpeaker speaker;
  SeenPresenter presenter;
  Console console{keys, speaker, presenter};
  Editor ed{console, SystemFileSystem()};
};

// A backup or a journal that cannot be made drops no edit: the person tries again, saves without that side
// file (the journal only after a second warning), or keeps editing with nothing written.
TEST(SideFileFailure, TheEditsStayAndThePersonChoosesHowToGoOn) {
  namespace fsys = std::filesystem;
  struct Case {
    const char* what;
    const char* obstacle;  // a name in the way: "edqsr-backups" or "S.GAM.journal"
    std::vector<KeyCode> keys;
    bool saved, backupMade;
  };
  const Case cases[] = {
      {"backup: keep editing", "edqsr-backups", {kEsc}, false, false},
      {"backup: without it", "edqsr-backups", {'b'}, true, false},
      {"backup: try again once it is cleared", "edqsr-backups", {'R'}, true, true},
      {"journal: keep editing", "S.GAM.journal", {kEsc}, false, true},
      {"journal: without it, after the warning", "S.GAM.journal", {'j', 'y'}, true, true},
      {"journal: the warning declined", "S.GAM.journal", {'J', 'n'}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditedSave run;
    TempDir& dir = run.dir;
    const demo::Bytes& original = run.original;
    ScriptedKeyboard& keys = run.keys;
    Editor& ed = run.ed;
    const PlanetRecord edited = ed.save.planets[2];
    fsys::create_directory(dir.File(c.obstacle));
    if (c.obstacle == std::string("edqsr-backups")) {
      fsys::remove(dir.File(c.obstacle));
      dir.Write(c.obstacle, {1});
    }
    for (KeyCode k : c.keys) keys.Push(k);
    bool saved = SaveChecked(ed, [&] {
      if (keys.Remaining() == 0 && c.keys[0] == 'R') fsys::remove(dir.File(c.obstacle));
      WritePlanets(ed.save);
    });
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(ed.save.planets[2], edited);
    EXPECT_EQ(dir.Read("S.GAM") != original, c.saved);
    EXPECT_EQ(!ListBackups(SystemFileSystem(), ed.savePath).empty(), c.saved && c.backupMade);
    EXPECT_TRUE(ed.save.backup && ed.save.journal) << "switched off for that one save only";
    EXPECT_EQ(keys.Remaining(), 0u) << "every answer was asked for";
    CloseSaveGame(ed.save);
  }
}

// The saved game deleted by another program: the edits go into a new file of that name, through the usual
// checks, or the person keeps editing.
TEST(SideFileFailure, ADeletedSaveCanBeWrittenAnew) {
  namespace fsys = std::filesystem;
  for (KeyCode answer : {KeyCode('y'), KeyCode('n')}) {
    EditedSave run;
    TempDir& dir = run.dir;
    const demo::Bytes& original = run.original;
    ScriptedKeyboard& keys = run.keys;
    SeenPresenter& presenter = run.presenter;
    Editor& ed = run.ed;
    fsys::remove(ed.savePath);
    if (fsys::exists(ed.savePath)) {  // a system that deletes an open file only once it is closed
      CloseSaveGame(ed.save);
      return;
    }
    keys.Push(answer);
    EXPECT_EQ(SaveChecked(ed, [&] { WritePlanets(ed.save); }), answer == 'y');
    EXPECT_NE(RowUtf8(presenter.seen, 13).find("Write the game with your changes to a new file"),
              std::string::npos)
        << RowUtf8(presenter.seen, 13);
    CloseSaveGame(ed.save);
    if (answer == 'y') {
      demo::Bytes expected = original;
      expected[kPlanetRecordSize + 60] ^= 0xFF;
      EXPECT_EQ(dir.Read("S.GAM"), expected);
    } else {
      EXPECT_FALSE(fsys::exists(ed.savePath));
    }
  }
}

}  // namespace
