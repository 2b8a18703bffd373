#include "edqsr/start_up.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "edqsr/program_exit.h"
#include "edqsr/save_picker.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "samp04/text_util.h"
#include "support/faulty_fs.h"
#include "support/game_files.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace {

using Call = FaultyFileSystem::Call;

// Refuses to open one file for writing, as a read-only file does for a user other than root.
struct ReadOnlyFileSystem : FaultyFileSystem {
  int Open(const std::string& path, Mode mode) override {
    if (path == readOnly && mode == Mode::kReadWrite) return -EACCES;
    return FaultyFileSystem::Open(path, mode);
  }
  std::string readOnly;
};

// A run in a demo game directory, with every file call passing through a FaultyFileSystem.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo::WriteDemoGame(dir.Path());
    ed.directory = dir.Path();
  }
  // Runs until the scripted keys run out; false when the program ended first.
  bool RunUntilKeysRunOut(const std::string& commandLineName) {
    try {
      StartUp(ed, commandLineName, actions);
    } catch (const KeysExhausted&) {
      return true;
    }
    return false;
  }
  std::string Row(int row) { return RowUtf8(ed.Screen(), row); }
  static std::string Padded(const std::string& text) { return text + std::string(80 - Cp(text).size(), ' '); }

  TempDir dir;
  ReadOnlyFileSystem fs;
  HeadlessConsole hc;
  Editor ed{hc.console, fs};
  MenuActions actions;
};

TEST_F(StartUpTest, ProgressLinesBlinkWhileTheirStepRunsThenTheMenuShowsTheFile) {
  std::vector<std::string> openedDuring;
  std::vector<bool> row3Blinks, row5Blinks;
  fs.onCall = [&](Call call, int) {
    if (call != Call::kOpen) return;
    openedDuring.push_back(TrimText(ed.Screen().Text(3)) + "|" + TrimText(ed.Screen().Text(4)) + "|" +
                           TrimText(ed.Screen().Text(5)));
    row3Blinks.push_back(ed.Screen().At(3, 1).blink);
    row5Blinks.push_back(ed.Screen().At(5, 17).blink);
  };
  ASSERT_TRUE(RunUntilKeysRunOut("SAVE3.GAM"));

  // No search, no picker, no configuration file: the save, then the two game data files.
  ASSERT_EQ(openedDuring.size(), 3u);
  EXPECT_EQ(openedDuring[0], "Loading Save Data||");
  EXPECT_EQ(openedDuring[1], "Loaded- Save Data|Loaded- Internal Data|Loading Game Data");
  EXPECT_EQ(row3Blinks, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(row5Blinks, (std::vector<bool>{false, true, true}));

  const TextScreen& s = ed.Screen();
  EXPECT_EQ(Row(1), Padded("Quasarch Editor Game Editor by the edqsr team         PRE-RELEASE :}"));
  std::string fullLine;
  for (int i = 0; i < 80; ++i) fullLine += "\u2500";
  EXPECT_EQ(Row(2), fullLine);
  const char* const menu[] = {"File:SAVE3.GAM",
                              ("-\u2500-\u2500-\u2500-\u2500-\u2500-\u2500-- Main Menu "
                               "-\u2500-\u2500-\u2500-\u2500-\u2500-\u2500--"),
                              "[Enter]=Edit Planets",
                              "     F1=Edit Ship Designs",
                              "     F2=Edit Main Game Stuff",
                              "    F12=Load Game",
                              "  [Esc]=quit"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Row(3 + i), Padded(menu[i])) << "row " << 3 + i;
  EXPECT_EQ(Row(10), Padded(""));
  EXPECT_EQ(s.At(3, 1).fg, 15);
  EXPECT_EQ(s.At(3, 1).bg, 1);
  EXPECT_FALSE(s.At(3, 1).blink);

  // What the loading steps filled.
  EXPECT_EQ(ed.save.planetCount, 108);
  EXPECT_EQ(ed.save.planetaryReserves, demo::DemoReserves(3));
  EXPECT_EQ(ed.tables.techNames[1], demo::DemoTechNames()[0]);
  EXPECT_EQ(ed.tables.specialNames[30], demo::DemoSpecials()[29].first);
  EXPECT_FALSE(ed.tables.weaponNames[1].empty());
  // The start-up values.
  EXPECT_EQ(std::tie(ed.filePicker.left, ed.filePicker.width, ed.filePicker.top, ed.filePicker.height),
            std::make_tuple(int16_t{43}, int16_t{36}, int16_t{1}, int16_t{24}));
  EXPECT_EQ(std::tie(ed.planetList.left, ed.planetList.width, ed.planetList.height),
            std::make_tuple(int16_t{57}, int16_t{22}, int16_t{24}));
  EXPECT_EQ(std::tie(ed.pickList.left, ed.pickList.width, ed.pickList.itemCount, ed.pickList.currentItem),
            std::make_tuple(int16_t{42}, int16_t{37}, int16_t{63}, int16_t{1}));
}

TEST_F(StartUpTest, TitleRowsComeFirstAndANamedFileIsFoundWithoutRegardToCase) {
  std::string titleRows;
  fs.onCall = [&](Call call, int n) {
    if (call == Call::kOpen && n == 1)
      titleRows = TrimText(ed.Screen().Text(1)) + "|" + TrimText(ed.Screen().Text(2));
  };
  dir.Write("mixed.gam", demo::DemoSaveGame(4));
  ASSERT_TRUE(RunUntilKeysRunOut(CommandLineName("  mixed.gam")));
  EXPECT_EQ(titleRows, "Quasarch Editor|Written by the edqsr developers");
  // Shown upper-cased, opened as it is on disk.
  EXPECT_EQ(TrimText(ed.Screen().Text(3)), "File:MIXED.GAM");
  EXPECT_EQ(ed.save.file->Path(), dir.File("mixed.gam"));
}

TEST_F(StartUpTest, QuitQuestionAppearsAndOnlyYesQuits) {
  hc.keys.Push(kEsc);
  ASSERT_TRUE(RunUntilKeysRunOut("SAVE3.GAM"));
  EXPECT_EQ(RowUtf8(ed.Screen(), 14, 30, 11), "Quit(Y/N): ");
  EXPECT_EQ(ed.Screen().At(14, 30).fg, 12);
  EXPECT_TRUE(ed.Screen().At(14, 30).blink);
  EXPECT_EQ(ed.Screen().At(14, 30).bg, 1);

  for (KeyCode answer : {KeyCode('y'), KeyCode('Y')}) {
    Editor run(hc.console, fs);
    run.directory = dir.Path();
    hc.keys.Push({kEsc, answer});
    StartUp(run, "SAVE3.GAM", actions);  // returns: the program ends
    EXPECT_EQ(RowUtf8(run.Screen(), 14, 30, 10), std::string(10, ' '));
    EXPECT_EQ(TrimText(run.Screen().Text(3)), "File:SAVE3.GAM");  // the last screen stays
    EXPECT_FALSE(run.save.file);                                  // and the saved game is closed
  }
  for (KeyCode answer : {KeyCode('n'), kEnter, KeyCode('q'), kF12, kAltY, kUp}) {
    Editor run(hc.console, fs);
    run.directory = dir.Path();
    hc.keys.Push({kEsc, answer});
    try {
      StartUp(run, "SAVE3.GAM", actions);
      ADD_FAILURE() << "quit after key " << answer;
    } catch (const KeysExhausted&) {
    }
    if (answer == kF12) continue;  // F12 opens the picker over the menu
    EXPECT_EQ(RowUtf8(run.Screen(), 14, 30, 10), std::string(10, ' ')) << answer;
    EXPECT_EQ(TrimText(run.Screen().Text(9)), "[Esc]=quit") << answer;
  }
}

TEST_F(StartUpTest, MenuKeysEnterTheEditors) {
  std::string called;
  actions.planets = [&](Editor& e, ListWindow& w) {
    EXPECT_EQ(&w, &e.planetList);
    EXPECT_EQ(w.itemCount, 108);
    EXPECT_EQ(w.currentItem, 1);
    EXPECT_EQ(TrimText(e.Screen().Text(3)), "");  // the menu was cleared first
    w.currentItem = 40;                           // left somewhere else
    called += "planets ";
  };
  actions.ships = [&](Editor&) { called += "ships "; };
  actions.empire = [&](Editor&) { called += "empire "; };
  hc.keys.Push({kF1, kF2, kEnter, kF3, 'x', kEnter, kF2});
  ASSERT_TRUE(RunUntilKeysRunOut("SAVE3.GAM"));
  EXPECT_EQ(called, "ships empire planets planets empire ");
}

TEST_F(StartUpTest, LoadGameReplacesTheSavedGameOrLeavesItWithEsc) {
  // No name: the picker proposes SAVE3.GAM (the newest but SAVE7.GAM) and Enter takes it.
  hc.keys.Push({kEnter, kF12, kUp, kEsc});
  ASSERT_TRUE(RunUntilKeysRunOut(""));
  EXPECT_EQ(TrimText(ed.Screen().Text(3)), "File:SAVE3.GAM");
  EXPECT_EQ(ed.save.planets[1], demo::DemoPlanet(3, 1));

  hc.keys.Push({kF12, kUp, kEnter});
  int opensBefore = fs.Calls(Call::kOpen);
  try {
    MainMenu(ed, actions);
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(TrimText(ed.Screen().Text(3)), "File:SAVE2.GAM");
  EXPECT_EQ(ed.save.planets[1], demo::DemoPlanet(2, 1));
  EXPECT_EQ(ed.save.planetaryReserves, demo::DemoReserves(2));
  EXPECT_EQ(ed.save.file->Path(), dir.File("SAVE2.GAM"));
  EXPECT_EQ(fs.Calls(Call::kOpen), opensBefore + 1);  // the game data files are not read again
}

// Names beyond ASCII keep one cell per letter: its CP437 form, or the stand-in for a letter without one, so
// the picker's 8.3 columns line up; the menu and the refusal box show the same letters.
TEST_F(StartUpTest, NamesBeyondAsciiShowInThePickerTheMenuAndTheBox) {
  const std::string etoile = "\xC3\xA9toile.gam", star = "\xE6\x98\x9F\xC3\xA9.gam";
  dir.Write(star, demo::DemoSaveGame(2));
  dir.Write(etoile, demo::DemoSaveGame(1));
  // The newest is proposed.
  std::filesystem::last_write_time(dir.FilePath(etoile),
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  fs.readOnly = dir.File(star);
  hc.keys.Push({kDown, kEnter});  // the star first: refused
  ASSERT_TRUE(RunUntilKeysRunOut(""));
  EXPECT_EQ(RowUtf8(ed.Screen(), 5, 43, 15), "\u2551SAVE7   .GAM -");
  EXPECT_EQ(RowUtf8(ed.Screen(), 6, 43, 15), "\u2551\u00E9TOILE  .GAM -");
  EXPECT_EQ(RowUtf8(ed.Screen(), 7, 43, 15), "\u2551?\u00E9      .GAM -");
  EXPECT_EQ(RowUtf8(ed.Screen(), 11, 1, 25), "?\u00E9.GAM cannot be written:");

  Editor again{hc.console, fs};
  again.directory = dir.Path();
  hc.keys.Push(kEnter);
  try {
    StartUp(again, "", actions);
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(TrimText(RowUtf8(again.Screen(), 3)), "File:\u00E9toile.gam");
}

TEST_F(StartUpTest, RefusesASavedGameItCannotUse) {
  dir.Write("TINY.GAM", demo::SaveWithPlanets(LetterNames(3), 40000));
  struct Case {
    std::string name, file, message;
  };
  const Case cases[] = {
      {"SAVE9.GAM", dir.File("SAVE9.GAM"), "No such file or directory"},
      {"TINY.GAM", dir.File("TINY.GAM"), "not a saved game (40000 bytes, at least 50600 expected)"},
      {"SAVE1.GAM", dir.File("SAVE1.GAM"),
       "Permission denied (the editor needs write access to the saved game)"},
  };
  fs.readOnly = dir.File("SAVE1.GAM");
  for (const Case& c : cases) {
    try {
      RunUntilKeysRunOut(c.name);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const FileError& e) {
      EXPECT_EQ(e.File(), c.file);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("SAVE9.GAM")));
  EXPECT_EQ(dir.Read("TINY.GAM"), demo::SaveWithPlanets(LetterNames(3), 40000));
}

// A listed saved game that cannot be written is not taken: the reason beside the list, the error tone, and
// the list again, where another can be chosen.
TEST_F(StartUpTest, AReadOnlySavedGameChosenAtStartUpSendsThePlayerBackToTheList) {
  fs.readOnly = dir.File("SAVE3.GAM");  // the one proposed
  hc.keys.Push(kEnter);
  ASSERT_TRUE(RunUntilKeysRunOut(""));
  EXPECT_EQ(RowUtf8(ed.Screen(), 11, 1, 42), Padded("SAVE3.GAM cannot be written:").substr(0, 42));
  EXPECT_EQ(RowUtf8(ed.Screen(), 12, 1, 42), Padded("permission denied").substr(0, 42));
  EXPECT_EQ(hc.speaker.tones, 1);
  EXPECT_EQ(TrimText(ed.Screen().Text(3, 1, 42)), "");  // its loading line taken away again
  EXPECT_EQ(RowUtf8(ed.Screen(), 4, 44, 12), "SAVE3   .GAM");
  EXPECT_EQ(ed.Screen().At(4, 44).bg, 7);  // the list, still on the refused entry

  Editor again{hc.console, fs};
  again.directory = dir.Path();
  hc.keys.Push({kEnter, kUp, kEnter});
  try {
    StartUp(again, "", actions);
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(TrimText(again.Screen().Text(3)), "File:SAVE2.GAM");
  EXPECT_EQ(again.save.file->Path(), dir.File("SAVE2.GAM"));
}

TEST_F(StartUpTest, AReadOnlySavedGameChosenWithF12LeavesTheOpenOneAsItWas) {
  fs.readOnly = dir.File("SAVE1.GAM");
  hc.keys.Push({kEnter, kF12, kHome, kEnter});
  ASSERT_TRUE(RunUntilKeysRunOut(""));
  EXPECT_EQ(RowUtf8(ed.Screen(), 11, 1, 28), "SAVE1.GAM cannot be written:");
  EXPECT_EQ(hc.speaker.tones, 1);

  // Esc there, then F12 again: the saved game open before is still open, and the list starts on it.
  Editor again{hc.console, fs};
  again.directory = dir.Path();
  hc.keys.Push({kEnter, kF12, kHome, kEnter, kEsc, kF12});
  try {
    StartUp(again, "", actions);
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(TrimText(again.Screen().Text(3, 1, 42)), "File:SAVE3.GAM");
  EXPECT_EQ(again.save.file->Path(), dir.File("SAVE3.GAM"));
  EXPECT_EQ(again.save.planets[1], demo::DemoPlanet(3, 1));
  EXPECT_EQ(RowUtf8(again.Screen(), 4, 44, 12), "SAVE3   .GAM");
  EXPECT_EQ(again.Screen().At(4, 44).bg, 7);
}

}  // namespace

namespace {

// Without the game's data files the start-up says so once, before the menu, naming what is left out.
TEST_F(StartUpTest, MissingGameDataFilesAreToldOnceBeforeTheMenu) {
  struct Case {
    std::vector<const char*> removed;
    const char* told;  // "" for nothing
  };
  const Case cases[] = {
      {{}, ""},
      {{"STARMAP.EXE"},
       "the game's starmap.exe is not in DIR, so the special devices' names and texts are unknown"},
      {{"RESEARCH.LBX"}, "the game's research.lbx is not in DIR, so the technologies' names are unknown"},
      {{"STARMAP.EXE", "RESEARCH.LBX"},
       "the game's starmap.exe and research.lbx are not in DIR, so the special devices' and the "
       "technologies' "
       "names are unknown"},
  };
  for (const Case& c : cases) {
    TempDir here;
    demo::WriteDemoGame(here.Path());
    for (const char* name : c.removed) std::filesystem::remove(here.File(name));
    HeadlessConsole console;
    Editor e(console.console, SystemFileSystem());
    e.directory = here.Path();
    try {
      StartUp(e, "SAVE1.GAM", actions);
    } catch (const KeysExhausted&) {
    }
    std::string told = c.told;
    if (size_t at = told.find("DIR"); at != std::string::npos) told.replace(at, 3, AbsolutePath(here.Path()));
    if (told.empty()) {
      EXPECT_EQ(e.notes, "");
    } else {
      EXPECT_EQ(e.notes, told + " (start edqsr in the game's directory)\n");
    }
    EXPECT_EQ(RowUtf8(e.Screen(), 5, 1, 14), "[Enter]=Edit P") << "then the menu";
  }
}

}  // namespace
