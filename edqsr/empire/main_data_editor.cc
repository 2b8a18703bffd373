#include "edqsr/empire/main_data_editor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "edqsr/empire/research_record.h"
#include "edqsr/key_help.h"
#include "edqsr/save_check.h"
#include "platform/key_codes.h"
#include "qsr_b_01/main_data_help.h"
#include "samp04/colours.h"
#include "samp04/field_editor.h"
#include "samp04/field_template.h"
#include "samp04/pick_list.h"
#include "samp04/text_util.h"

namespace {

constexpr char kTitle[] = "--- Main Data Editing ---";
constexpr char kReservesTemplate[] = "Planetary Reserves=###,###,###,###";
constexpr char kReservesValueTemplate[] = "###,###,###,###";
constexpr char kResearchHeading[] = "Technology Being Learned:";
// Joined from three pieces: field name, level with its hex digits, technology name, points left.
constexpr char kResearchTemplate[] =
    "\\           \\\xB3"
    "  ### (\\\\) "
    "\xB3\\                                 \\\xB3 ###,###";
constexpr char kMarker[] = "\xAF\xC4";  // "»─", over the two blanks after the first bar

constexpr int kReservesRow = 2;
constexpr int kReservesCol = 20;  // first position of the treasury's number field
constexpr int kFirstResearchRow = 4;
constexpr int kMarkerCol = 15;
constexpr int kTreasuryLine = 1;
constexpr int kLastLine = 1 + kTechFieldCount;
constexpr int32_t kPointsAfterDel = 10;

struct Templates {
  FieldTemplate reserves{kReservesTemplate};
  FieldTemplate reservesValue{kReservesValueTemplate};
  FieldTemplate research{kResearchTemplate};
};

void Draw(Editor& ed, const Templates& t, int selected) {
  TextScreen& screen = ed.Screen();
  const ResearchRecord& rec = ed.save.researchRecord;
  screen.ShowCursor(false);
  screen.Locate(1, 1);
  NormalColours(screen);
  screen.PrintLine(kTitle);
  WriteFields(screen, t.reserves, {ed.save.planetaryReserves}, true);
  screen.Color(13, 1);
  screen.PrintLine(kResearchHeading);
  NormalColours(screen);
  for (int f = 1; f <= kTechFieldCount; ++f) {
    const int16_t tech = static_cast<int16_t>(GetField(rec, CurrentTech(f)));
    const std::string text = t.research.Format({ed.tables.techFieldNames[f], tech, HexWordText(tech),
                                                TechLabel(ed.tables, f, tech), GetField(rec, PointsLeft(f))});
    // Blank the rest of the row too: a line that once overran its points field must not leave a tail.
    screen.PrintLine(text.size() < TextScreen::kCols
                         ? text + std::string(TextScreen::kCols - text.size(), ' ')
                         : text.substr(0, TextScreen::kCols));
  }
  DrawMainDataHelp(screen);

  screen.Color(14, 15);
  if (selected == kTreasuryLine) {
    screen.Locate(kReservesRow, kReservesCol);
    WriteFields(screen, t.reservesValue, {ed.save.planetaryReserves}, true);
  } else {
    screen.Locate(kFirstResearchRow + selected - 2, kMarkerCol);
    screen.Print(kMarker);
  }
  NormalColours(screen);
}

void EditTreasury(Editor& ed) {
  const HelpScreens help(ed, {"Field editing"});
  const NumberField field{15, Align::kRight, false, kReservesRow, kReservesCol, INT32_MIN, INT32_MAX};
  ed.save.planetaryReserves =
      static_cast<int32_t>(EditNumber(ed.console, ed.insertMode, ed.save.planetaryReserves, field));
}

void ChooseTechnology(Editor& ed, int field) {
  const HelpScreens help(ed, {"Pick lists"});
  // The list is wider than the ship screen's; the settings themselves keep their geometry.
  ListWindow window = ed.pickList;
  window.itemCount = kTechLevelsPerField;
  window.currentItem = 1;
  window.left = static_cast<int16_t>(window.left - 8);
  window.width = static_cast<int16_t>(window.width + 8);
  PickList(ed.console, ed.tables.PickNames(), kPickTechFirst + field - 1,
           (field - 1) * kTechLevelsPerField + 1, window);
  window.left = ed.pickList.left;
  window.width = ed.pickList.width;
  ed.pickList = window;
  if (window.accepted == 1) SetField(ed.save.researchRecord, CurrentTech(field), window.chosenItem);
}

// The treasury and the research record as one record of the history.
constexpr size_t kEmpireBytes = 4 + kResearchRecordSize;
using EmpireBytes = std::array<uint8_t, kEmpireBytes>;

EmpireBytes EmpireData(const SaveGame& save) {
  EmpireBytes bytes{};
  SetField(bytes, Field{0, 4}, save.planetaryReserves);
  std::copy(save.researchRecord.begin(), save.researchRecord.end(), bytes.begin() + 4);
  return bytes;
}

void SetEmpireData(SaveGame& save, std::span<const uint8_t> bytes) {
  save.planetaryReserves = GetField(bytes, Field{0, 4});
  std::copy(bytes.begin() + 4, bytes.end(), save.researchRecord.begin());
}

// Alt-U or Alt-R: the treasury and research as before the last change, or after it again, on the line it
// was made on. The error tone when there is nothing to take back or make again. The screen has no message
// place, so nothing is written.
void UndoEmpireChange(Editor& ed, int& line, bool undo) {
  const UndoStep* step = undo ? ed.empireHistory.Undo() : ed.empireHistory.Redo();
  if (step == nullptr) {
    ErrorBeep(ed.console);
    return;
  }
  for (const RecordChange& c : step->changes) SetEmpireData(ed.save, undo ? c.before : c.after);
  line = step->where;
}

// The line a click on `cell` falls on: the treasury's text or a research line; 0 for none.
int LineAt(ScreenCell cell) {
  if (cell.row == kReservesRow && cell.col >= 1 && cell.col < static_cast<int>(sizeof kReservesTemplate))
    return kTreasuryLine;
  const int line = cell.row - kFirstResearchRow + 2;
  return line > kTreasuryLine && line <= kLastLine ? line : 0;
}

}  // namespace

void RunMainDataEditor(Editor& ed) {
  const HelpScreens help(ed, {"Treasury and research"});
  const Templates templates;
  NormalColours(ed.Screen());
  ed.Screen().Cls();
  int line = kTreasuryLine;
  for (;;) {
    Draw(ed, templates, line);
    const EmpireBytes before = EmpireData(ed.save);
    const int lineBefore = line;
    const KeyCode key = ed.console.WaitKeyOrClick();
    if (key == kClick) {
      // A click on a line chooses it, as moving there does.
      if (const int at = LineAt(ed.console.Clicked())) line = at;
      continue;
    }
    switch (key) {
      case kUp:
        if (line > kTreasuryLine) --line;
        break;
      case kDown:
        if (line < kLastLine) ++line;
        break;
      case kHome:
        line = kTreasuryLine;
        break;
      case kEnd:
        line = kLastLine;
        break;
      case kEnter:
        if (line == kTreasuryLine) {
          EditTreasury(ed);
        } else {
          ChooseTechnology(ed, line - 1);
        }
        break;
      case kDel:
        if (line != kTreasuryLine) SetField(ed.save.researchRecord, PointsLeft(line - 1), kPointsAfterDel);
        break;
      case kAltS:
        SaveChecked(ed, [&] { WriteEmpireData(ed.save); });
        break;
      case kAltU:
      case kAltR:
        UndoEmpireChange(ed, line, key == kAltU);
        continue;
      case kEsc:
        return;
      default:
        break;
    }
    UndoStep step{lineBefore, {}};
    NoteChange(step, 0, before, EmpireData(ed.save));
    ed.empireHistory.Record(std::move(step));
  }
}
