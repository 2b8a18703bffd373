#include "edqsr/ships/ship_design_screen.h"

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

// A text field of the given total width: a backslash, width - 2 blanks, a backslash.
std::string TextField(int width) { return "\\" + std::string(width - 2, ' ') + "\\"; }

// The table's entry when the value indexes it, else "*unknown*".
std::string Lookup(const std::vector<std::string>& table, int value) {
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
  WriteAt(screen, 7, 1, t.name, {DesignName(copies.working)}, true);

  int hull = GetDesignField(copies.working, f::kHullSize);
  std::string hullText = kUnknown;
  int defaultHits = 0;
  if (hull >= 0 && hull <= 3) {
    hullText = tables.hullSizeNames[hull];
    defaultHits = tables.hullDefaultHits[hull];
  }
  WriteAt(screen, 7, 25, t.hull, {hull, hullText, defaultHits, n}, true);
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
    std::string hex = HexWordText(v);
    std::string name = Lookup(line.names, v);
    if (line.field.offset == f::kArmour.offset) {
      bool known = v >= 0 && v < static_cast<int>(tables.armourBonus.size());
      int bonus = known ? tables.armourBonus[v] : -1;
      WriteAt(screen, row++, 1, t.components[i], {v, hex, name, bonus}, true);
    } else {
      WriteAt(screen, row++, 1, t.components[i], {v, hex, name}, true);
    }
  }
  int maneuver = GetDesignField(design, f::kManeuver);
  WriteAt(screen, row, 1, t.maneuver, {maneuver, HexWordText(maneuver), ManeuverClassText(maneuver)}, true);
}

void DrawWeaponSection(TextScreen& screen, const GameTables& tables, const ShipDesign& design) {
  const Templates& t = ScreenTemplates();
  for (int i = 1; i <= 4; ++i) {
    int type = GetDesignField(design, f::kWeaponType[i - 1]);
    int count = GetDesignField(design, f::kWeaponCount[i - 1]);
    if (type < 0 || type > 63) type = 0;
    std::string text = type == 0 ? kNone : Lookup(tables.weaponNames, type);
    WriteAt(screen, 13 + i, 1, t.weapon, {i, type, count, text}, true);
  }
  for (int j = 1; j <= 3; ++j) {
    int special = GetDesignField(design, f::kSpecial[j - 1]);
    if (special < 0 || special > 30) special = 0;
    std::string text = special == 0 ? kNone : Lookup(tables.specialNames, special);
    WriteAt(screen, 13 + j, 45, t.special, {j, special, text}, true);
  }
}

void DrawPictureSection(TextScreen& screen, const GameTables& tables, const ShipDesign& design) {
  for (int row = 7; row <= 13; ++row) {
    screen.Locate(row, kSeparatorCol);
    screen.Print("\xB3");
  }
  int picture = GetDesignField(design, f::kPicture);
  const Templates& t = ScreenTemplates();
  WriteAt(screen, 9, kPictureCol, t.picture, {picture + 1, picture}, false);
  PictureFacts facts = DescribePicture(tables, picture);
  WriteAt(screen, 10, kPictureCol, t.colour, {facts.colour, facts.size, facts.variant}, true);
  WriteAt(screen, 12, kPictureCol, t.hits, {GetDesignField(design, f::kHitPoints)}, true);
  DrawShipHelpBox(screen);
}

void DrawShipDesignScreen(TextScreen& screen, const GameTables& tables, const DesignCopies& copies, int n) {
  NormalColours(screen);
  screen.Cls();
  DrawNameSection(screen, tables, copies, n);
  if (!HasNameEnd(copies.working)) return;
  DrawComponentSection(screen, tables, copies.working);
  DrawWeaponSection(screen, tables, copies.working);
  DrawPictureSection(screen, tables, copies.working);
}
