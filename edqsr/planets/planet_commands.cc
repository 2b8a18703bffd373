/*
 * Turns a key into a change of the planet records in ed.save. RunPlanetCommand deals with the two
 * view switches first, then works either on the record of list.currentPlanet or, through
 * ForOwnerGroup, on each record whose owner equals list.currentOwner; the caller must have set
 * both before the call. Direct changes read with Get and write with Set, which holds results in 16
 * bits, while numbers and names typed by the user go through EditPlanetNumber and EditPlanetName.
 * The changes stay in memory until SavePlanets writes them out.
 */
#include "edqsr/planets/planet_commands.h"

#include <string>
#include <string_view>

#include "edqsr/key_help.h"
#include "edqsr/planets/planet_record.h"
#include "edqsr/save_check.h"
#include "samp04/colours.h"
#include "samp04/field_editor.h"
#include "samp04/text_util.h"

namespace {

namespace f = planet_field;

// Both notices are 14 characters long, so the second covers the first completely.
constexpr std::string_view kSavingText = "Saving File...";
constexpr std::string_view kSavedText = "File Saved....";
constexpr int kNoticeRow = 14;
constexpr int kNoticeCol = 25;
constexpr int kSavedPauseMs = 250;

// The panel's header line has 20 characters, "[###/###] {###,###} ", before the name, so the name
// starts in column 21.
constexpr int kNameRow = 1;
constexpr int kNameCol = 21;
constexpr int kNameWidth = 10;

constexpr int kFullPopulation = 300;
constexpr int kTopPlanetType = planet_range::kPlanetType.max;
constexpr int kTopNotes = planet_range::kNotes.max;
constexpr int kTopGrowth = planet_range::kGrowth.max;

// Slot i of the clipboard belongs to field i here, for copying and pasting alike. Owner, name,
// actual population and factories are not in the table, so a paste leaves them alone.
constexpr Field kClipboardFields[8] = {f::kPlanetType, f::kDunno1,  f::kDunno2,  f::kGrowth,
                                       f::kNotes,      f::kMaxPop1, f::kMaxPop2, f::kMaxPop3};

// A 16-bit value edited over the place where the panel shows it. A stored value too wide for the field is
// offered whole, so leaving the field unchanged keeps it.
constexpr NumberField PanelField(int width, int row, int col) {
  return {width, Align::kRight, true, row, col, -32768, 32767};
}
struct NumberEdit {
  Field field;
  NumberField number;
};
constexpr NumberEdit kMaxPop1Edit{f::kMaxPop1, PanelField(3, 15, 12)};
constexpr NumberEdit kMaxPop2Edit{f::kMaxPop2, PanelField(3, 15, 16)};
constexpr NumberEdit kMaxPop3Edit{f::kMaxPop3, PanelField(3, 15, 20)};
// The panel's number takes columns 12 to 18 with its comma; five characters from column 14 end in
// the same column 18.
constexpr NumberEdit kActualPopEdit{f::kActualPop, PanelField(5, 16, 14)};
constexpr NumberEdit kShieldEdit{f::kShield, PanelField(6, 18, 36)};
constexpr NumberEdit kMissileBasesEdit{f::kMissileBases, PanelField(6, 19, 36)};

int Get(const PlanetRecord& r, Field field) { return GetPlanetField(r, field); }
// Every result is kept inside the 16-bit range rather than wrapping around.
void Set(PlanetRecord& r, Field field, int64_t value) { SetPlanetField(r, field, ClampToInt16(value)); }

// With a MaxPop3 of 100, 5 times gives 500 factories; 9 times 4000 would be 36000 and is stored as
// 32767. Zero times clears them.
void SetFactories(PlanetRecord& r, int times) { Set(r, f::kFactories, int64_t{times} * Get(r, f::kMaxPop3)); }

void FillPopulation(PlanetRecord& r) {
  for (Field field : {f::kMaxPop1, f::kMaxPop2, f::kMaxPop3, f::kActualPop}) Set(r, field, kFullPopulation);
}

// Goes by record number from 1 to list.count, not by the sort order on the screen, so planets of
// the group on other pages are changed too.
template <typename Change>
void ForOwnerGroup(Editor& ed, const PlanetList& list, Change change) {
  for (int n = 1; n <= list.count; ++n) {
    PlanetRecord& r = ed.save.planets[n];
    if (Get(r, f::kOwner) == list.currentOwner) change(r);
  }
}

// The shifted digits 1-7 ("!" to "&"): the factor of the group factory command, or 0 for another key.
int ShiftedDigit(KeyCode key) {
  // The result 0 means "no factor", so ")" cannot be answered here and has its own case in
  // RunPlanetCommand.
  switch (key) {
    case '!':
      return 1;
    case '@':
      return 2;
    case '#':
      return 3;
    case '$':
      return 4;
    case '%':
      return 5;
    case '^':
      return 6;
    case '&':
      return 7;
    default:
      return 0;
  }
}

}  // namespace

// The result is stored without the clamp of Set, so the limits carried by `number` have to fit the
// field.
void EditPlanetNumber(Editor& ed, PlanetRecord& record, Field field, const NumberField& number) {
  const HelpScreens help(ed, {"Field editing"});
  SetPlanetField(record, field,
                 static_cast<int>(EditNumber(ed.console, ed.insertMode, Get(record, field), number)));
}

// The name is trimmed, cut to 10 characters and laid over 10 blanks, so that the editor works on a
// field of fixed width; the blanks are trimmed off again before storing. A rejected name leaves
// the record as it was.
void EditPlanetName(Editor& ed, PlanetRecord& record) {
  const HelpScreens help(ed, {"Field editing"});
  TextScreen& screen = ed.Screen();
  std::string text(kNameWidth, ' ');
  std::string name = TrimText(PlanetName(record)).substr(0, kNameWidth);
  text.replace(0, name.size(), name);
  screen.Locate(kNameRow, kNameCol);
  HighlightColours(screen);
  int editExit = kEditExitEnter;
  FieldEditor(ed.console, text, editExit, ed.insertMode);
  NormalColours(screen);
  // The loader ends the planet table at the first name that does not start with a letter, so such a name
  // (or none) would lose this planet and every later one at the next load.
  std::string edited = TrimText(text);
  if (!IsLetter(edited)) {
    ErrorBeep(ed.console);
    return;
  }
  SetPlanetName(record, edited);
}

void SavePlanets(Editor& ed) {
  TextScreen& screen = ed.Screen();
  screen.Locate(kNoticeRow, kNoticeCol);
  screen.Color(31, 1);
  screen.Print(kSavingText);
  ed.console.Present();  // seen while the disk works
  // When SaveChecked returns false or an exception passes through, the second notice is not shown.
  if (!SaveChecked(ed, [&] { WritePlanets(ed.save); })) return;
  screen.Locate(kNoticeRow, kNoticeCol);
  NormalColours(screen);
  screen.Print(kSavedText);
  ed.console.Pause(kSavedPauseMs);
}

bool RunPlanetCommand(Editor& ed, PlanetList& list, PlanetClipboard& clipboard, KeyCode key) {
  // The views need no planet; everything else does.
  switch (key) {
    case kAltD:
      ed.showRawBytes = !ed.showRawBytes;
      return true;
    case kAltQ:
      ed.showByteMask = !ed.showByteMask;
      return true;
    default:
      break;
  }
  // With an empty list the caller sets currentPlanet to 0, which is no planet's number, so the
  // code below must not be reached.
  if (list.Empty()) return false;

  PlanetRecord& r = ed.save.planets[list.currentPlanet];
  auto edit = [&](const NumberEdit& e) { EditPlanetNumber(ed, r, e.field, e.number); };
  switch (key) {
    case kCtrlEnter:
      EditPlanetName(ed, r);
      break;
    case ',':
      edit(kMaxPop1Edit);
      break;
    case '.':
      edit(kMaxPop2Edit);
      break;
    case '/':
      edit(kMaxPop3Edit);
      break;
    case 'p':
    case 'P':
      edit(kActualPopEdit);
      break;
    case kF9:
      edit(kShieldEdit);
      break;
    case kF10:
      edit(kMissileBasesEdit);
      break;
    // The steps of F1 to F4 stop at the ends of the range instead of going round. A stored value
    // above the top is left alone by F2 and F4 but can still be stepped down.
    case kF1:
      if (Get(r, f::kPlanetType) > 0) Set(r, f::kPlanetType, Get(r, f::kPlanetType) - 1);
      break;
    case kF2:
      if (Get(r, f::kPlanetType) < kTopPlanetType) Set(r, f::kPlanetType, Get(r, f::kPlanetType) + 1);
      break;
    case kF3:
      if (Get(r, f::kNotes) > 0) Set(r, f::kNotes, Get(r, f::kNotes) - 1);
      break;
    case kF4:
      if (Get(r, f::kNotes) < kTopNotes) Set(r, f::kNotes, Get(r, f::kNotes) + 1);
      break;
    // Growth goes round: the step after kTopGrowth is 1, not 0. A stored value already above the
    // top also goes to 1.
    case kF5: {
      int growth = ClampToInt16(int64_t{Get(r, f::kGrowth)} + 1);
      Set(r, f::kGrowth, growth > kTopGrowth ? 1 : growth);
      break;
    }
    case kF6:
      // Any value other than 0 counts as set here and becomes 0.
      Set(r, f::kStargate, Get(r, f::kStargate) == 0 ? 1 : 0);
      break;
    case kCtrlF6:
      ForOwnerGroup(ed, list, [](PlanetRecord& g) { Set(g, f::kStargate, 0); });
      break;
    case kAltF6:
      ForOwnerGroup(ed, list, [](PlanetRecord& g) { Set(g, f::kStargate, 1); });
      break;
    case kShiftF10:
      // 0 stays 0; 20000 would double to 40000 and is stored as 32767.
      Set(r, f::kMissileBases, int64_t{Get(r, f::kMissileBases)} * 2);
      break;
    case kF11:
      Set(r, f::kActualPop, Get(r, f::kMaxPop3));
      break;
    case kCtrlF11:
      ForOwnerGroup(ed, list, [](PlanetRecord& g) { Set(g, f::kActualPop, Get(g, f::kMaxPop3)); });
      break;
    case kF12:
      FillPopulation(r);
      break;
    case kCtrlF12:
      ForOwnerGroup(ed, list, FillPopulation);
      break;
    case kDel:
      Set(r, f::kActualPop, 0);
      break;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      SetFactories(r, key - '0');
      break;
    case '!':
    case '@':
    case '#':
    case '$':
    case '%':
    case '^':
    case '&': {
      const int times = ShiftedDigit(key);
      ForOwnerGroup(ed, list, [times](PlanetRecord& g) { SetFactories(g, times); });
      break;
    }
    case ')':
      ForOwnerGroup(ed, list, [](PlanetRecord& g) { Set(g, f::kFactories, 0); });
      break;
    case kAltC:
      for (int i = 0; i < 8; ++i) clipboard.values[i] = static_cast<int16_t>(Get(r, kClipboardFields[i]));
      break;
    case kAltV:
      // Until the first Alt-C the clipboard holds zeros, and those are what a paste writes.
      for (int i = 0; i < 8; ++i) Set(r, kClipboardFields[i], clipboard.values[i]);
      break;
    case kAltS:
      SavePlanets(ed);
      break;
    default:
      return false;
  }
  // True says that the key was a command, even when it changed nothing, as F1 does at type 0.
  return true;
}
