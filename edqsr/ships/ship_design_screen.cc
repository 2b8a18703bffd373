#include "edqsr/ships/ship_design_screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "edqsr/ships/raw_view.h"
#include "qsr_b_01/ship_help_box.h"
#include "samp04/colours.h"
#include "samp04/field_template.h"
#include "samp04/text_util.h"

namespace {

namespace f = design_field;

const char kUnknown[] = "*unknown*";
const char kNone[] = "NONE";

constexpr int kSeparatorCol = 47;
constexpr int kPictureCol = 49;
constexpr int kHelpBoxTop = 18;  // the help box takes rows 18-25

// A text field of the given total width: a backslash, width - 2 blanks, a backslash.
std::string TextField(int width) { return "\\" + std::string(width - 2, ' ') + "\\"; }

// The table's entry when the value indexes it, else "*unknown*".
std::string_view Lookup(const std::vector<std::string>& table, int value) {
  if (value < 0 || value >= static_cast<int>(table.size())) return kUnknown;
  return table[value];
}

void WriteAt(TextScreen& screen, int row, int col, const FieldTemplate& tmpl,
             std::initializer_list<FieldValue> values, bool lineEnd) {
  screen.Locate(row, col);
  WriteFields(screen, tmpl, values, lineEnd);
}

// The component lines' labels, in screen order.
constexpr const char* kComponentLabels[] = {
    "  Armour Type:", "  Shield Type:", "  Jammer Type:", "   Drive Type:", "Computer Type:"};

FieldTemplate ComponentTemplate(size_t i) {
  std::string tmpl = std::string(kComponentLabels[i]) + "[###]{\\  \\} " + TextField(20);
  // The armour line also shows the armour's bonus.
  if (i == 0) tmpl += "\xB3 Percentage Bonus:[###]";
  return FieldTemplate(tmpl);
}

// Every template of the screen, parsed once: the screen is drawn again after every key.
struct Templates {
  FieldTemplate name{"Ship Name:" + TextField(17)};
  FieldTemplate hull{"Hull Size:[#] " + TextField(15) + " Default HP:[###]  NUM:{#}"};
  FieldTemplate components[5] = {ComponentTemplate(0), ComponentTemplate(1), ComponentTemplate(2),
                                 ComponentTemplate(3), ComponentTemplate(4)};
  FieldTemplate maneuver{"Maneuver Type:[###]{\\  \\} Class " + TextField(7)};
  FieldTemplate weapon{"_##:[##] QTY:[##] " + TextField(24)};
  FieldTemplate special{">_##:[##] " + TextField(26) + "\xB3"};
  FieldTemplate picture{"Picture Num: ### (###)"};
  FieldTemplate colour{"Color:" + TextField(7) + "\xB3Size:" + TextField(7) + "\xB3{#}"};
  FieldTemplate hits{"Hits: ##,###-"};
};

const Templates& ScreenTemplates() {
  static const Templates templates;
  return templates;
}

}  // namespace

void DrawNameSection(TextScreen& screen, const GameTables& tables, const DesignCopies& copies, int n) {
  screen.Locate(1, 1);
  DumpBytesWithHeader(screen, copies.stored);
  const Templates& t = ScreenTemplates();
  const std::string name = DesignName(copies.working);
  WriteAt(screen, 7, 1, t.name, {FieldText{name}}, true);

  int hull = GetDesignField(copies.working, f::kHullSize);
  std::string_view hullText = kUnknown;
  int defaultHits = 0;
  if (hull >= 0 && hull <= 3) {
    hullText = tables.hullSizeNames[hull];
    defaultHits = tables.hullDefaultHits[hull];
  }
  WriteAt(screen, 7, 25, t.hull, {hull, FieldText{hullText}, defaultHits, n}, true);
}

void DrawComponentSection(TextScreen& screen, const GameTables& tables, const ShipDesign& design) {
  const Templates& t = ScreenTemplates();
  struct Line {
    Field field;
    const std::vector<std::string>& names;
  };
  // In the order of kComponentLabels.
  const Line lines[] = {
      {f::kArmour, tables.armourNames},     {f::kShield, tables.shieldNames},
      {f::kJammer, tables.jammerNames},     {f::kDrive, tables.driveNames},
      {f::kComputer, tables.computerNames},
  };
  int row = 8;
  for (size_t i = 0; i < std::size(lines); ++i) {
    const Line& line = lines[i];
    int v = GetDesignField(design, line.field);
    const HexWord hex(v);
    const FieldText name{Lookup(line.names, v)};
    if (line.field.offset == f::kArmour.offset) {
      bool known = v >= 0 && v < static_cast<int>(tables.armourBonus.size());
      int bonus = known ? tables.armourBonus[v] : -1;
      WriteAt(screen, row++, 1, t.components[i], {v, FieldText{hex.Text()}, name, bonus}, true);
    } else {
      WriteAt(screen, row++, 1, t.components[i], {v, FieldText{hex.Text()}, name}, true);
    }
  }
  int maneuver = GetDesignField(design, f::kManeuver);
  WriteAt(screen, row, 1, t.maneuver,
          {maneuver, FieldText{HexWord(maneuver).Text()}, ManeuverClassText(maneuver)}, true);
}

void DrawWeaponSection(TextScreen& screen, const GameTables& tables, const ShipDesign& design) {
  const Templates& t = ScreenTemplates();
  for (int i = 1; i <= 4; ++i) {
    int type = GetDesignField(design, f::kWeaponType[i - 1]);
    int count = GetDesignField(design, f::kWeaponCount[i - 1]);
    if (type < 0 || type > 63) type = 0;
    const FieldText text{type == 0 ? kNone : Lookup(tables.weaponNames, type)};
    WriteAt(screen, 13 + i, 1, t.weapon, {i, type, count, text}, true);
  }
  for (int j = 1; j <= 3; ++j) {
    int special = GetDesignField(design, f::kSpecial[j - 1]);
    if (special < 0 || special > 30) special = 0;
    const FieldText text{special == 0 ? kNone : Lookup(tables.specialNames, special)};
    WriteAt(screen, 13 + j, 45, t.special, {j, special, text}, true);
  }
}

namespace {

// The picture section but for the help box.
void DrawPictureValues(TextScreen& screen, const GameTables& tables, const ShipDesign& design) {
  for (int row = 7; row <= 13; ++row) {
    screen.Locate(row, kSeparatorCol);
    screen.Print("\xB3");
  }
  int picture = GetDesignField(design, f::kPicture);
  const Templates& t = ScreenTemplates();
  WriteAt(screen, 9, kPictureCol, t.picture, {picture + 1, picture}, false);
  PictureFacts facts = DescribePicture(tables, picture);
  WriteAt(screen, 10, kPictureCol, t.colour, {FieldText{facts.colour}, FieldText{facts.size}, facts.variant},
          true);
  WriteAt(screen, 12, kPictureCol, t.hits, {GetDesignField(design, f::kHitPoints)}, true);
}

}  // namespace

void DrawPictureSection(TextScreen& screen, const GameTables& tables, const ShipDesign& design) {
  DrawPictureValues(screen, tables, design);
  DrawShipHelpBox(screen);
}

bool DrawShipDesignScreen(TextScreen& screen, const GameTables& tables, const DesignCopies& copies, int n) {
  NormalColours(screen);
  screen.Cls();
  DrawNameSection(screen, tables, copies, n);
  if (!HasNameEnd(copies.working)) return false;
  DrawComponentSection(screen, tables, copies.working);
  DrawWeaponSection(screen, tables, copies.working);
  DrawPictureSection(screen, tables, copies.working);
  return true;
}

bool RedrawShipDesignValues(TextScreen& screen, const GameTables& tables, const DesignCopies& copies, int n) {
  // The help box leaves the write position after its last line: put back as it was, exact short of the
  // wrap column.
  const int row = screen.CursorRow(), col = screen.CursorCol();
  if (!HasNameEnd(copies.working) || col >= TextScreen::kCols) return false;
  // The box writes every cell of its rows whatever lay there, in the colours the sections leave: drawn
  // again in the same colours it comes out as it stands, so its rows are kept instead.
  // Kept as bytes: an array of cells would first be made blank cell by cell.
  constexpr int kBoxRows = TextScreen::kRows - kHelpBoxTop + 1;
  alignas(Cell) unsigned char box[sizeof(Cell) * kBoxRows * TextScreen::kCols];
  std::memcpy(box, screen.Row(kHelpBoxTop), sizeof box);
  NormalColours(screen);
  screen.Cls();
  DrawNameSection(screen, tables, copies, n);
  DrawComponentSection(screen, tables, copies.working);
  DrawWeaponSection(screen, tables, copies.working);
  DrawPictureValues(screen, tables, copies.working);
  if (screen.ColorFg() != kNormalFg || screen.ColorBg() != kNormalBg) return false;
  const Cell* boxCells = reinterpret_cast<const Cell*>(box);
  for (int r = 0; r < kBoxRows; ++r) screen.SetRow(kHelpBoxTop + r, boxCells + size_t(r) * TextScreen::kCols);
  screen.ShowCursor(false);
  screen.Locate(row, col);
  return true;
}
