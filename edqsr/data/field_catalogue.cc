/*
 * Ties each field's text key to its place in a record and its allowed values, and translates
 * between stored numbers and the game's names for them. A lookup goes from the record kind to one
 * of four constant tables and then to the key. ValueName and ValueOfName are the two directions of
 * the translation and share NameTable and ShownAsNone, so both treat a key alike. Technology
 * levels bypass NameTable, because their labels come from TechLabel and depend on the tech field.
 * Game texts are CP437 while callers use UTF-8, so names are converted on the way in and out.
 */
#include "edqsr/data/field_catalogue.h"

#include "edqsr/empire/research_record.h"
#include "edqsr/planets/planet_record.h"
#include "edqsr/ships/ship_design.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace {

namespace pf = planet_field;
namespace df = design_field;
namespace pr = planet_range;
namespace dr = design_range;

// The full signed ranges of two-byte and four-byte fields, held as int64_t so that a value can be
// compared with them before it is narrowed.
constexpr int64_t kMin16 = -32768, kMax16 = 32767;
constexpr int64_t kMin32 = INT32_MIN, kMax32 = INT32_MAX;

// The values that fit the panel's number places: "###" -99..999, "#####" and "##,###" -9999..32767.
constexpr int64_t kThreeLo = -99, kThreeHi = 999;
// The minus sign takes one of the five places, hence four digits below zero. The upper end is
// kMax16, which has five digits and fits.
constexpr int64_t kPlaceLo = -9999;
// What the design screen shows for weapon type 0 and special 0, in place of the table's entry.
constexpr std::string_view kNoneShown = "NONE";

// clang-format off
constexpr NamedField kPlanetFields[] = {
    {"owner", pf::kOwner, kMin16, kMax16, -1, 5},
    {"xpos", pf::kXpos, kMin16, kMax16, kPlaceLo, kMax16},
    {"ypos", pf::kYpos, kMin16, kMax16, kPlaceLo, kMax16},
    {"actualPop", pf::kActualPop, kMin16, kMax16, kMin16, kMax16},
    {"maxPop1", pf::kMaxPop1, kMin16, kMax16, kThreeLo, kThreeHi},
    {"maxPop2", pf::kMaxPop2, kMin16, kMax16, kThreeLo, kThreeHi},
    {"maxPop3", pf::kMaxPop3, kMin16, kMax16, kThreeLo, kThreeHi},
    {"factories", pf::kFactories, kMin16, kMax16, kMin16, kMax16},
    {"production", pf::kProduction, kMin16, kMax16, kMin16, kMax16},
    {"production2", pf::kProduction2, kMin16, kMax16, kMin16, kMax16},
    {"shield", pf::kShield, kMin16, kMax16, kPlaceLo, kMax16},
    {"missileBases", pf::kMissileBases, kMin16, kMax16, kPlaceLo, kMax16},
    // Any value may be stored; the panel shows 1 as "Yes" and every other value as "No".
    {"stargate", pf::kStargate, kMin16, kMax16, pr::kStargate.min, pr::kStargate.max},
    {"planetType", pf::kPlanetType, pr::kPlanetType.min, pr::kPlanetType.max, pr::kPlanetType.min, pr::kPlanetType.max},
    {"growth", pf::kGrowth, pr::kGrowth.min, pr::kGrowth.max, pr::kGrowth.min, pr::kGrowth.max},
    {"notes", pf::kNotes, pr::kNotes.min, pr::kNotes.max, pr::kNotes.min, pr::kNotes.max},
    // Shown on the panel, carried by copy and paste, never interpreted; the second orders sort mode 9.
    {"word34", pf::kDunno1, kMin16, kMax16, kPlaceLo, kMax16, "dunno1"},
    {"sortKey9", pf::kDunno2, kMin16, kMax16, kPlaceLo, kMax16, "dunno2"},
    {"shipShare", pf::kShipShare, kMin16, kMax16, kThreeLo, kThreeHi},
    {"defenseShare", pf::kDefenseShare, kMin16, kMax16, kThreeLo, kThreeHi},
    {"industryShare", pf::kIndustryShare, kMin16, kMax16, kThreeLo, kThreeHi},
    {"planetShare", pf::kPlanetShare, kMin16, kMax16, kThreeLo, kThreeHi},
    {"scienceShare", pf::kScienceShare, kMin16, kMax16, kThreeLo, kThreeHi},
};

// For fields whose storable and displayable ranges are the same: repeats one range as both pairs
// of bounds. It is undefined again after the table.
#define EDQSR_RANGE(r) r.min, r.max, r.min, r.max
constexpr NamedField kDesignFields[] = {
    {"hullSize", df::kHullSize, EDQSR_RANGE(dr::kHullSize)},
    {"armour", df::kArmour, EDQSR_RANGE(dr::kArmour)},
    {"shield", df::kShield, EDQSR_RANGE(dr::kShield)},
    {"jammer", df::kJammer, EDQSR_RANGE(dr::kJammer)},
    {"drive", df::kDrive, EDQSR_RANGE(dr::kDrive)},
    {"computer", df::kComputer, EDQSR_RANGE(dr::kComputer)},
    {"maneuver", df::kManeuver, EDQSR_RANGE(dr::kManeuver)},
    {"weaponType1", df::kWeaponType[0], EDQSR_RANGE(dr::kWeaponType)},
    {"weaponCount1", df::kWeaponCount[0], EDQSR_RANGE(dr::kWeaponCount)},
    {"weaponType2", df::kWeaponType[1], EDQSR_RANGE(dr::kWeaponType)},
    {"weaponCount2", df::kWeaponCount[1], EDQSR_RANGE(dr::kWeaponCount)},
    {"weaponType3", df::kWeaponType[2], EDQSR_RANGE(dr::kWeaponType)},
    {"weaponCount3", df::kWeaponCount[2], EDQSR_RANGE(dr::kWeaponCount)},
    {"weaponType4", df::kWeaponType[3], EDQSR_RANGE(dr::kWeaponType)},
    {"weaponCount4", df::kWeaponCount[3], EDQSR_RANGE(dr::kWeaponCount)},
    {"special1", df::kSpecial[0], EDQSR_RANGE(dr::kSpecial)},
    {"special2", df::kSpecial[1], EDQSR_RANGE(dr::kSpecial)},
    {"special3", df::kSpecial[2], EDQSR_RANGE(dr::kSpecial)},
    // "Picture Num: ### (###)": the number shown is the stored one plus 1.
    {"picture", df::kPicture, kMin16, kMax16, kThreeLo, kThreeHi - 1},
    {"hitPoints", df::kHitPoints, kMin16, kMax16, kMin16, kMax16},
};
#undef EDQSR_RANGE

// The pick list offers levels 1-50; 0 ("Nothing") is what a field holds before its first technology.
constexpr NamedField kResearchFields[] = {
    {"tech", CurrentTech(1), 0, kTechLevelsPerField, 0, kTechLevelsPerField},
    {"pointsLeft", PointsLeft(1), kMin32, kMax32, -99999, 999999},
};

// A single four-byte value at offset 0. Both pairs of bounds are the full 32-bit range, so display
// adds no limit of its own.
constexpr NamedField kTreasuryFields[] = {
    {"treasury", Field{0, 4}, kMin32, kMax32, kMin32, kMax32},
};
// clang-format on

// Weapon type 0 and special 0: the design screen says "NONE" whatever the table holds there.
bool ShownAsNone(RecordKind kind, std::string_view key, int64_t value) {
  // The prefixes cover weaponType1 to weaponType4 and special1 to special3. The weapon counts do
  // not match, so their 0 stays a plain number.
  return kind == RecordKind::kDesign && value == 0 &&
         (key.starts_with("weaponType") || key.starts_with("special"));
}

}  // namespace

std::string TextOf(std::string_view cp437) { return Cp437StringToUtf8(cp437); }

// The spans view constant arrays, so they and pointers into them stay valid for the whole run. A
// value outside the enum gives an empty span, in which FindField finds nothing.
std::span<const NamedField> NumericFields(RecordKind kind) {
  switch (kind) {
    case RecordKind::kPlanet:
      return kPlanetFields;
    case RecordKind::kDesign:
      return kDesignFields;
    case RecordKind::kResearch:
      return kResearchFields;
    case RecordKind::kTreasury:
      return kTreasuryFields;
  }
  return {};
}

// Older keys still work: "word34" is found as "dunno1" too. Entries without an old key hold null
// there, which is tested before the comparison. The match is exact in letter case, and an unknown
// key gives null.
const NamedField* FindField(RecordKind kind, std::string_view key) {
  for (const NamedField& nf : NumericFields(kind))
    if (key == nf.key || (nf.oldKey && key == nf.oldKey)) return &nf;
  return nullptr;
}

// The research table describes tech field 1 only; the others follow at steps of the field's width.
// With a width of 4, tech field 3 lies 8 bytes after the first. `techField` counts from 1.
Field ResearchElement(const NamedField& nf, int techField) {
  return Field{nf.field.offset + nf.field.width * (techField - 1), nf.field.width};
}

// The same key can mean different things by kind: "shield" has names in a design but is a plain
// number on a planet. The pointer leads into `t` and lasts only as long as `t` does; null means
// the field has no name list.
const std::vector<std::string>* NameTable(const GameTables& t, RecordKind kind, std::string_view key) {
  if (kind == RecordKind::kPlanet) {
    if (key == "planetType") return &t.planetTypeNames;
    if (key == "growth") return &t.planetGrowthNames;
    if (key == "notes") return &t.planetNoteNames;
  }
  if (kind == RecordKind::kDesign) {
    if (key == "hullSize") return &t.hullSizeNames;
    if (key == "armour") return &t.armourNames;
    if (key == "shield") return &t.shieldNames;
    if (key == "jammer") return &t.jammerNames;
    if (key == "drive") return &t.driveNames;
    if (key == "computer") return &t.computerNames;
    if (key.starts_with("weaponType")) return &t.weaponNames;
    if (key.starts_with("special")) return &t.specialNames;
  }
  return nullptr;
}

// Only asks whether a list exists, so an empty set of tables will do and no game data is needed.
// Technology is named separately because NameTable does not cover it.
bool HasValueNames(RecordKind kind, std::string_view key) {
  static const GameTables none;
  return (kind == RecordKind::kResearch && key == "tech") || NameTable(none, kind, key) != nullptr;
}

std::optional<std::string> ValueName(const GameTables& tables, RecordKind kind, std::string_view key,
                                     int64_t value, int techField) {
  // Names from a data file that was not found are unknown: no name rather than a stand-in.
  if (kind == RecordKind::kResearch && key == "tech") {
    // Level 0 and values outside the range still go to TechLabel when the research data is
    // missing; only real levels lose their name.
    if (tables.researchMissing && value >= 1 && value <= kTechLevelsPerField) return std::nullopt;
    return TextOf(TechLabel(tables, techField, static_cast<int>(value)));
  }
  if (tables.starmapMissing && kind == RecordKind::kDesign && key.starts_with("special") && value != 0)
    return std::nullopt;
  const std::vector<std::string>* table = NameTable(tables, kind, key);
  // The range test comes before the NONE case, so 0 is named only when the table has at least one
  // entry. A negative or too large stored value gives no name instead of reading outside the
  // table.
  if (!table || value < 0 || value >= static_cast<int64_t>(table->size())) return std::nullopt;
  if (ShownAsNone(kind, key, value)) return std::string(kNoneShown);
  return TextOf((*table)[static_cast<size_t>(value)]);
}

std::optional<int64_t> ValueOfName(const GameTables& tables, RecordKind kind, std::string_view key,
                                   std::string_view utf8Name, int techField) {
  // The tables hold CP437, so the given name is converted once and compared in that form.
  const std::string text = Utf8ToCp437(utf8Name);
  if (const std::vector<std::string>* table = NameTable(tables, kind, key)) {
    // Accepts the word the design screen shows for 0, so that a name from ValueName can be read
    // back. The table's own entry 0 is still accepted by the loop below.
    if (ShownAsNone(kind, key, 0) && EqualNoCase(kNoneShown, text)) return 0;
    // Empty entries are skipped, so an empty name cannot pick an unnamed slot. Where two entries
    // share a name, the lowest number wins.
    for (size_t i = 0; i < table->size(); ++i)
      if (!(*table)[i].empty() && EqualNoCase((*table)[i], text)) return static_cast<int64_t>(i);
  }
  if (kind == RecordKind::kResearch && key == "tech") {
    // Technology labels have no list to search, so each level's label is built and compared, from
    // 0 so that the label of an empty field is accepted too.
    for (int level = 0; level <= kTechLevelsPerField; ++level)
      if (EqualNoCase(TechLabel(tables, techField, level), text)) return level;
  }
  return std::nullopt;
}
