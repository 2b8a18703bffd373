#include "edqsr/ships/ship_editor.h"

#include "edqsr/key_help.h"
#include "edqsr/save_check.h"
#include "edqsr/ships/ship_design_screen.h"
#include "platform/key_codes.h"
#include "samp04/colours.h"
#include "samp04/field_editor.h"
#include "samp04/pick_list.h"
#include "samp04/text_util.h"

namespace {

namespace f = design_field;
namespace r = design_range;

constexpr KeyCode kLowerE = 'e';
constexpr KeyCode kUpperE = 'E';

constexpr int kFirstDesign = 1;
constexpr int kLastDesign = kDesignCount;

struct Item {
  Field field;
  int min, max;
  int pickKind;  // 0: no pick list
  int pickCount;
  int pickOrigin;
  int markerRow;  // 0: never current
};

// Items 1-17; index 0 is unused.
constexpr Item kItems[] = {
    {},
    {f::kArmour, r::kArmour.min, r::kArmour.max, kPickArmours, 14, 0, 8},
    {f::kShield, r::kShield.min, r::kShield.max, kPickShields, 12, 0, 9},
    {f::kJammer, r::kJammer.min, r::kJammer.max, kPickJammers, 11, 0, 10},
    {f::kDrive, r::kDrive.min, r::kDrive.max, kPickDrives, 8, 0, 11},
    {f::kComputer, r::kComputer.min, r::kComputer.max, kPickComputers, 12, 0, 12},
    {f::kManeuver, r::kManeuver.min, r::kManeuver.max, kPickClasses, 10, 0, 13},
    {f::kWeaponType[0], r::kWeaponType.min, r::kWeaponType.max, kPickWeapons, 63, 1, 14},
    {f::kWeaponType[1], r::kWeaponType.min, r::kWeaponType.max, kPickWeapons, 63, 1, 15},
    {f::kWeaponType[2], r::kWeaponType.min, r::kWeaponType.max, kPickWeapons, 63, 1, 16},
    {f::kWeaponType[3], r::kWeaponType.min, r::kWeaponType.max, kPickWeapons, 63, 1, 17},
    {f::kWeaponCount[0], r::kWeaponCount.min, r::kWeaponCount.max, 0, 0, 0, 0},
    {f::kWeaponCount[1], r::kWeaponCount.min, r::kWeaponCount.max, 0, 0, 0, 0},
    {f::kWeaponCount[2], r::kWeaponCount.min, r::kWeaponCount.max, 0, 0, 0, 0},
    {f::kWeaponCount[3], r::kWeaponCount.min, r::kWeaponCount.max, 0, 0, 0, 0},
    {f::kSpecial[0], r::kSpecial.min, r::kSpecial.max, kPickSpecials, 31, 0, 14},
    {f::kSpecial[1], r::kSpecial.min, r::kSpecial.max, kPickSpecials, 31, 0, 15},
    {f::kSpecial[2], r::kSpecial.min, r::kSpecial.max, kPickSpecials, 31, 0, 16},
};
constexpr int kArmourItem = 1, kManeuverItem = 6, kFirstWeapon = 7, kLastWeapon = 10, kFirstSpecial = 15,
              kLastSpecial = 17;
constexpr int kWeaponCountShift = 4;  // item j + 4 is the count of weapon item j

constexpr int kMarkerCol = 42;
const char kMarkerLeft[] = "\xC4\xAE\xB0";   // ─«░ points at a component or weapon line
const char kMarkerRight[] = "\xB0\xAF\xC4";  // ░»─ points at a special's line

constexpr NumberField kPictureField{3, Align::kLeft, false, 9, 67, -32768, 32767};
constexpr NumberField kHitsField{6, Align::kRight, false, 12, 55, -32768, 32767};

bool IsWeapon(int item) { return item >= kFirstWeapon && item <= kLastWeapon; }

void EraseMarker(TextScreen& screen, int item) {
  NormalColours(screen);
  screen.Locate(kItems[item].markerRow, kMarkerCol);
  screen.Print("   ");
}

void DrawMarker(TextScreen& screen, int item) {
  screen.Color(10, 1);
  screen.Locate(kItems[item].markerRow, kMarkerCol);
  screen.Print(item >= kFirstSpecial ? kMarkerRight : kMarkerLeft);
  NormalColours(screen);
  // The marker is the focus, with the cursor hidden: a short window keeps its row in view.
  screen.SetViewFocus(kItems[item].markerRow);
}

// Every section over what is on the screen, without clearing it.
void RedrawAll(Editor& ed, const DesignCopies& copies, int n) {
  TextScreen& screen = ed.Screen();
  DrawNameSection(screen, ed.tables, copies, n);
  DrawComponentSection(screen, ed.tables, copies.working);
  DrawWeaponSection(screen, ed.tables, copies.working);
  DrawPictureSection(screen, ed.tables, copies.working);
}

// The item's pick list, always opened on its first entry.
void PickItemValue(Editor& ed, ShipDesign& working, int item) {
  const HelpScreens help(ed, {"Pick lists"});
  const Item& it = kItems[item];
  ListWindow& window = ed.pickList;
  window.Place(kPickListPlace);
  window.itemCount = static_cast<int16_t>(it.pickCount);
  window.currentItem = 1;
  PickList(ed.console, ed.tables.PickNames(), it.pickKind, it.pickOrigin, window);
  if (window.accepted == 1) {
    int value = it.pickOrigin == 0 ? window.chosenItem - 1 : window.chosenItem;
    ApplyItemChange(working, item, ItemOp::kSet, value);
  }
}

int UpFrom(int j) {
  if (j == 16 || j == 17) return j - 1;
  if (j >= 2 && j <= 10) return j - 1;
  return j;
}

int DownFrom(int j) {
  if (j == 15 || j == 16) return j + 1;
  if (j >= 1 && j <= 9) return j + 1;
  return j;
}

// Weapons 1-4 pair with specials 1, 2, 3, 3; specials 1-3 go back to weapons 1-3.
int TabFrom(int j) {
  if (IsWeapon(j)) return j == kLastWeapon ? kLastSpecial : j + (kFirstSpecial - kFirstWeapon);
  if (j >= kFirstSpecial && j <= kLastSpecial) return j - (kFirstSpecial - kFirstWeapon);
  return j;
}

// Alt-U and Alt-R: the design as it was before its last write, or after it again, written back through the
// same checked save, and shown. The error tone when there is nothing to take back or make again; a write
// that is not made (the file changed meanwhile) keeps the step.
void UndoDesignChange(Editor& ed, int& n, bool undo) {
  const UndoStep* step = undo ? ed.designHistory.NextUndo() : ed.designHistory.NextRedo();
  if (step == nullptr) {
    ErrorBeep(ed.console);
    return;
  }
  const RecordChange& c = step->changes.front();
  ShipDesign design{};
  const std::vector<uint8_t>& bytes = undo ? c.before : c.after;
  std::copy(bytes.begin(), bytes.end(), design.begin());
  const int slot = c.slot;
  if (!SaveChecked(ed, [&] { WriteShipDesign(ed.save, slot, design); })) return;
  if (undo) {
    ed.designHistory.Undo();
  } else {
    ed.designHistory.Redo();
  }
  n = slot;
}

// The item whose line a click on `cell` falls on, 0 for none: the components, the maneuver and the weapons
// left of the marker, the specials right of it.
int ItemAt(ScreenCell cell) {
  for (int item = kArmourItem; item <= kLastSpecial; ++item) {
    const int row = kItems[item].markerRow;
    if (row == 0 || cell.row != row) continue;
    const bool special = item >= kFirstSpecial;
    if (special ? cell.col >= kMarkerCol + 3 : cell.col >= 1 && cell.col < kMarkerCol) return item;
  }
  return 0;
}

}  // namespace

void ApplyItemChange(ShipDesign& working, int item, ItemOp op, int value) {
  if (item < kArmourItem || item > kLastSpecial) return;
  const Item& it = kItems[item];
  int x = GetDesignField(working, it.field);
  switch (op) {
    case ItemOp::kStepDown:
      if (it.min < x) --x;
      break;
    case ItemOp::kStepUp:
      if (x < it.max) ++x;
      break;
    case ItemOp::kSet:
      x = value;
      break;
  }
  SetDesignField(working, it.field, x);
}

bool EditDesignRecord(Editor& ed, DesignCopies& copies, int n) {
  const HelpScreens help(ed, {"Ship design record editing"});
  TextScreen& screen = ed.Screen();
  ShipDesign& working = copies.working;
  int j = 1, k = 1;
  bool refresh = true;
  auto moveTo = [&](int target) {
    if (target != j) {
      k = j;
      j = target;
    }
  };
  auto countChange = [&](ItemOp op, int value) {
    if (!IsWeapon(j)) return;
    ApplyItemChange(working, j + kWeaponCountShift, op, value);
    refresh = true;
  };
  for (;;) {
    if (refresh) {
      if (j <= kManeuverItem) {
        DrawComponentSection(screen, ed.tables, working);
      } else {
        DrawWeaponSection(screen, ed.tables, working);
      }
    }
    refresh = false;
    EraseMarker(screen, k);
    DrawMarker(screen, j);

    KeyCode key = ed.console.WaitKeyOrClick();
    if (key == kClick) {
      // A click on a line goes there, as the arrows do.
      if (const int item = ItemAt(ed.console.Clicked())) moveTo(item);
      continue;
    }
    switch (key) {
      case kHome:
        moveTo(kArmourItem);
        break;
      case kEnd:
        moveTo(kLastWeapon);
        break;
      case kPgUp:
        moveTo(kFirstWeapon);
        break;
      case kPgDn:
        moveTo(kFirstSpecial);
        break;
      case kUp:
        moveTo(UpFrom(j));
        break;
      case kDown:
        moveTo(DownFrom(j));
        break;
      case kTab:
        moveTo(TabFrom(j));
        break;
      case kLeft:
        ApplyItemChange(working, j, ItemOp::kStepDown);
        refresh = true;
        break;
      case kRight:
        ApplyItemChange(working, j, ItemOp::kStepUp);
        refresh = true;
        break;
      case kDel:
        ApplyItemChange(working, j, ItemOp::kSet, 0);
        RedrawAll(ed, copies, n);
        refresh = true;
        break;
      case kCtrlEnter:
        PickItemValue(ed, working, j);
        RedrawAll(ed, copies, n);
        refresh = true;
        break;
      case kCtrlHome:
        countChange(ItemOp::kSet, 0);
        break;
      case kCtrlEnd:
        countChange(ItemOp::kSet, 99);
        break;
      case kCtrlLeft:
        countChange(ItemOp::kStepDown, 0);
        break;
      case kCtrlRight:
        countChange(ItemOp::kStepUp, 0);
        break;
      case kEnter:
        return true;
      case kEsc:
        return false;
      default:
        break;
    }
  }
}

void RunShipDesignEditor(Editor& ed) {
  const HelpScreens help(ed, {"Ship designs"});
  if (!ed.save.file) return;
  TextScreen& screen = ed.Screen();
  DesignCopies copies;
  int n = kFirstDesign;
  bool redraw = true;
  // A design the file no longer holds as shown is not written; the next draw shows the file's.
  // Each design written is one step back for Alt-U: the bytes the file held, and the bytes written.
  auto writeDesign = [&] {
    if (!SaveChecked(ed, [&] { WriteShipDesign(ed.save, n, copies.working); })) return;
    UndoStep step{n, {}};
    NoteChange(step, n, copies.stored, copies.working);
    ed.designHistory.Record(std::move(step));
  };
  auto setHull = [&](int size) {
    SetDesignField(copies.working, f::kHullSize, size);
    writeDesign();
  };
  auto editNumber = [&](Field field, const NumberField& where) {
    const HelpScreens fieldHelp(ed, {"Field editing"});
    int64_t value = EditNumber(ed.console, ed.insertMode, GetDesignField(copies.working, field), where);
    SetDesignField(copies.working, field, static_cast<int>(value));
    writeDesign();
  };
  // After a whole draw that nothing has touched since (no field editor, message or help over it), another
  // design is drawn over it without clearing the screen and drawing the help box again.
  bool drawnWhole = false;
  uint64_t drawnVersion = 0;
  for (;;) {
    if (redraw) {
      ReadShipDesign(ed.save, n, copies);
      if (!drawnWhole || screen.Version() != drawnVersion ||
          !RedrawShipDesignValues(screen, ed.tables, copies, n))
        drawnWhole = DrawShipDesignScreen(screen, ed.tables, copies, n);
      drawnVersion = screen.Version();
    }
    redraw = true;
    const KeyCode key = ed.console.WaitKey();
    switch (key) {
      case kAlt1:
        setHull(0);
        break;
      case kAlt2:
        setHull(1);
        break;
      case kAlt3:
        setHull(2);
        break;
      case kAlt4:
        setHull(3);
        break;
      case kAltP:
        editNumber(f::kPicture, kPictureField);
        break;
      case kAltE:
      case kLowerE:
      case kUpperE:
        editNumber(f::kHitPoints, kHitsField);
        break;
      case kCtrlHome:
        n = kFirstDesign;
        break;
      case kUp:
        if (n > kFirstDesign) --n;
        break;
      case kDown:
        if (n < kLastDesign) ++n;
        break;
      case kEnter:
        if (EditDesignRecord(ed, copies, n)) writeDesign();
        break;
      case kAltU:
      case kAltR:
        UndoDesignChange(ed, n, key == kAltU);
        break;
      case kEsc:
        return;
      default:
        redraw = false;
        break;
    }
  }
}
