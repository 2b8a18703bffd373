#include "edqsr/start_up.h"

#include <iterator>
#include <string_view>

#include "edqsr/key_help.h"
#include "edqsr/save_check.h"
#include "edqsr/save_picker.h"
#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "samp04/colours.h"

namespace {

constexpr int kBlinkingWhite = 31;
constexpr int kBlinkingLightRed = 28;

const char kTitle[] = "Quasarch Editor";
const char kCredit[] = "Written by the edqsr developers";
const char kShortCredit[] = "by the edqsr team";
const char kMenuDivider[] = "-\xC4-\xC4-\xC4-\xC4-\xC4-\xC4-- Main Menu -\xC4-\xC4-\xC4-\xC4-\xC4-\xC4--";
constexpr char kMenuEnter[] = "[Enter]=Edit Planets";
constexpr char kMenuF1[] = "     F1=Edit Ship Designs";
constexpr char kMenuF2[] = "     F2=Edit Main Game Stuff";
constexpr char kMenuF12[] = "    F12=Load Game";
constexpr char kMenuEsc[] = "  [Esc]=quit";
// The menu's entries, last on the screen, and the key each stands for.
struct MenuEntry {
  std::string_view text;
  KeyCode key;
};
constexpr MenuEntry kMenuEntries[] = {
    {kMenuEnter, kEnter}, {kMenuF1, kF1}, {kMenuF2, kF2}, {kMenuF12, kF12}, {kMenuEsc, kEsc},
};
constexpr int kMenuEntryCount = static_cast<int>(std::size(kMenuEntries));
const char kQuitQuestion[] = "Quit(Y/N):";
constexpr int kQuitRow = 14, kQuitCol = 30;
constexpr int kSaveDataRow = 3;
const char kLoadingSaveData[] = "Loading Save Data";

void SetStartUpValues(Editor& ed) {
  ed.fileNamePattern = "*.gam";
  ed.filePicker.Place(kFilePickerPlace);
  ed.filePicker.currentItem = 1;
  ed.planetList.Place(kPlanetListPlace);
  ed.pickList.Place(kPickListPlace);
  ed.pickList.itemCount = 63;
  ed.pickList.currentItem = 1;
  ed.showRawBytes = false;
  ed.showByteMask = false;
}

// The blinking "Loading ..." line stays while its step runs; the steady "Loaded- ..." line of the same
// length then covers it.
template <typename Step>
void ProgressStep(TextScreen& s, int row, const char* loading, const char* loaded, Step step) {
  s.Locate(row, 1);
  s.Color(kBlinkingWhite, kNormalBg);
  s.PrintLine(loading);
  NormalColours(s);
  step();
  s.Locate(row, 1);
  NormalColours(s);
  s.PrintLine(loaded);
  NormalColours(s);
}

// F12: the list built at start-up, the picker on the entry chosen last; Esc there changes nothing. Only the
// planets' load may refuse a file: it gives up the open saved game only once the new one is read.
void LoadGame(Editor& ed) {
  if (!ChooseListedSaveGame(ed, [&] { LoadPlanets(ed.save, ed.fs, ed.savePath); })) return;
  ForgetChanges(ed);
  LoadEmpireData(ed.save);
  if (!ed.save.loadNotice.empty()) TellUser(ed, ed.save.loadNotice);
}

// Returns the row of the first entry. The entries are the last lines drawn, however long the file's name.
int DrawMainMenu(Editor& ed) {
  TextScreen& s = ed.Screen();
  NormalColours(s);
  s.Cls();
  s.PrintLine(std::string("Quasarch Editor Game Editor ") + kShortCredit + std::string(9, ' ') +
              "PRE-RELEASE :}");
  s.PrintLine(std::string(TextScreen::kCols, '\xC4'));
  s.PrintLine("File:" + Utf8ToCp437Shown(ed.saveFileName));
  s.PrintLine(kMenuDivider);
  for (const MenuEntry& entry : kMenuEntries) s.PrintLine(entry.text);
  return s.CursorRow() - kMenuEntryCount;
}

// The key of the menu entry a click on `cell` falls on (its text, from the first character that is not
// blank), 0 for none.
KeyCode MenuEntryAt(int firstRow, ScreenCell cell) {
  const int i = cell.row - firstRow;
  if (i < 0 || i >= kMenuEntryCount) return 0;
  const std::string_view text = kMenuEntries[i].text;
  const int from = static_cast<int>(text.find_first_not_of(' ')) + 1;
  if (cell.col < from || cell.col > static_cast<int>(text.size())) return 0;
  return kMenuEntries[i].key;
}

// True when the answer is Y or y. A key without a character (a cursor or function key) is not "Y".
bool QuitQuestion(Editor& ed) {
  TextScreen& s = ed.Screen();
  s.Locate(kQuitRow, kQuitCol);
  s.Color(kBlinkingLightRed, kNormalBg);
  s.PrintLine(kQuitQuestion);
  NormalColours(s);
  KeyCode key = ed.console.WaitKey();
  bool yes = key == 'Y' || key == 'y';
  s.Locate(kQuitRow, kQuitCol);
  s.PrintLine(std::string(sizeof kQuitQuestion - 1, ' '));
  return yes;
}

// One key of the main menu; false when the user quits.
bool MenuKey(Editor& ed, const MenuActions& actions) {
  const int firstEntryRow = DrawMainMenu(ed);
  KeyCode key = ed.console.WaitKeyOrClick();
  // A click on an entry chooses it, as its key does.
  if (key == kClick) key = MenuEntryAt(firstEntryRow, ed.console.Clicked());
  switch (key) {
    case kEnter:
      NormalColours(ed.Screen());
      ed.Screen().Cls();
      ed.planetList.itemCount = ed.save.planetCount;
      ed.planetList.currentItem = 1;
      if (actions.planets) actions.planets(ed, ed.planetList);
      break;
    case kF1:
      if (actions.ships) actions.ships(ed);
      break;
    case kF2:
      if (actions.empire) actions.empire(ed);
      break;
    case kF12:
      LoadGame(ed);
      break;
    case kEsc:
      if (QuitQuestion(ed)) return false;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

void StartUp(Editor& ed, const std::string& commandLineName, const MenuActions& actions) {
  TextScreen& s = ed.Screen();
  NormalColours(s);
  s.Cls();
  s.PrintLine(kTitle);
  s.PrintLine(kCredit);
  SetStartUpValues(ed);

  // A refused saved game takes its blinking line away again before the player is sent back to the list.
  SelectSaveGame(ed, commandLineName, [&] {
    try {
      ProgressStep(s, kSaveDataRow, kLoadingSaveData, "Loaded- Save Data", [&] { LoadSaveGame(ed); });
    } catch (const FileError&) {
      s.Locate(kSaveDataRow, 1);
      NormalColours(s);
      s.Print(std::string(sizeof kLoadingSaveData - 1, ' '));
      throw;
    }
  });
  ProgressStep(s, 4, "Loading Internal Data", "Loaded- Internal Data", [&] { LoadStaticTables(ed.tables); });
  ProgressStep(s, 5, "Loading Game Data", "Loaded- Game Data",
               [&] { LoadGameTexts(ed.tables, ed.fs, ed.directory); });
  const std::string missing = MissingGameTextsNotice(ed.tables, ed.directory);
  if (!missing.empty()) TellUser(ed, missing);
  for (const std::string& problem : ed.tables.problems) TellUser(ed, problem);
  ed.tables.problems.clear();

  MainMenu(ed, actions);
  CloseSaveGame(ed.save);
}

void MainMenu(Editor& ed, const MenuActions& actions) {
  const HelpScreens help(ed, {"Main menu"});
  for (;;) {
    try {
      if (!MenuKey(ed, actions)) return;
    } catch (const GameReloaded&) {
      // The editor's state belonged to the file as it was; the menu starts over on the one loaded.
    }
  }
}
