#include "edqsr/save_check.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/headless.h"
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

}  // namespace
