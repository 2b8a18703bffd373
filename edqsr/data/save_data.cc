#include "edqsr/data/save_data.h"

#include <algorithm>
#include <cerrno>

#include "edqsr/empire/research_record.h"
#include "edqsr/journal.h"
#include "edqsr/planets/planet_record.h"
#include "edqsr/ships/ship_design.h"
#include "platform/cp437.h"

namespace {

namespace pf = planet_field;
namespace df = design_field;
namespace pr = planet_range;
namespace dr = design_range;

constexpr int64_t kMin16 = -32768, kMax16 = 32767;
constexpr int64_t kMin32 = INT32_MIN, kMax32 = INT32_MAX;
const char kUnknown[] = "*unknown*";

// clang-format off
constexpr NamedField kPlanetFields[] = {
    {"owner", pf::kOwner, kMin16, kMax16},
    {"xpos", pf::kXpos, kMin16, kMax16},
    {"ypos", pf::kYpos, kMin16, kMax16},
    {"actualPop", pf::kActualPop, kMin16, kMax16},
    {"maxPop1", pf::kMaxPop1, kMin16, kMax16},
    {"maxPop2", pf::kMaxPop2, kMin16, kMax16},
    {"maxPop3", pf::kMaxPop3, kMin16, kMax16},
    {"factories", pf::kFactories, kMin16, kMax16},
    {"production", pf::kProduction, kMin16, kMax16},
    {"production2", pf::kProduction2, kMin16, kMax16},
    {"shield", pf::kShield, kMin16, kMax16},
    {"missileBases", pf::kMissileBases, kMin16, kMax16},
    {"stargate", pf::kStargate, pr::kStargate.min, pr::kStargate.max},
    {"planetType", pf::kPlanetType, pr::kPlanetType.min, pr::kPlanetType.max},
    {"growth", pf::kGrowth, pr::kGrowth.min, pr::kGrowth.max},
    {"notes", pf::kNotes, pr::kNotes.min, pr::kNotes.max},
    {"dunno1", pf::kDunno1, kMin16, kMax16},
    {"dunno2", pf::kDunno2, kMin16, kMax16},
    {"shipShare", pf::kShipShare, kMin16, kMax16},
    {"defenseShare", pf::kDefenseShare, kMin16, kMax16},
    {"industryShare", pf::kIndustryShare, kMin16, kMax16},
    {"planetShare", pf::kPlanetShare, kMin16, kMax16},
    {"scienceShare", pf::kScienceShare, kMin16, kMax16},
};

constexpr NamedField kDesignFields[] = {
    {"hullSize", df::kHullSize, dr::kHullSize.min, dr::kHullSize.max},
    {"armour", df::kArmour, dr::kArmour.min, dr::kArmour.max},
    {"shield", df::kShield, dr::kShield.min, dr::kShield.max},
    {"jammer", df::kJammer, dr::kJammer.min, dr::kJammer.max},
    {"drive", df::kDrive, dr::kDrive.min, dr::kDrive.max},
    {"computer", df::kComputer, dr::kComputer.min, dr::kComputer.max},
    {"maneuver", df::kManeuver, dr::kManeuver.min, dr::kManeuver.max},
    {"weaponType1", df::kWeaponType[0], dr::kWeaponType.min, dr::kWeaponType.max},
    {"weaponCount1", df::kWeaponCount[0], dr::kWeaponCount.min, dr::kWeaponCount.max},
    {"weaponType2", df::kWeaponType[1], dr::kWeaponType.min, dr::kWeaponType.max},
    {"weaponCount2", df::kWeaponCount[1], dr::kWeaponCount.min, dr::kWeaponCount.max},
    {"weaponType3", df::kWeaponType[2], dr::kWeaponType.min, dr::kWeaponType.max},
    {"weaponCount3", df::kWeaponCount[2], dr::kWeaponCount.min, dr::kWeaponCount.max},
    {"weaponType4", df::kWeaponType[3], dr::kWeaponType.min, dr::kWeaponType.max},
    {"weaponCount4", df::kWeaponCount[3], dr::kWeaponCount.min, dr::kWeaponCount.max},
    {"special1", df::kSpecial[0], dr::kSpecial.min, dr::kSpecial.max},
    {"special2", df::kSpecial[1], dr::kSpecial.min, dr::kSpecial.max},
    {"special3", df::kSpecial[2], dr::kSpecial.min, dr::kSpecial.max},
    {"picture", df::kPicture, kMin16, kMax16},
    {"hitPoints", df::kHitPoints, kMin16, kMax16},
};

// The pick list offers levels 1-50; 0 ("Nothing") is what a field holds before its first technology.
constexpr NamedField kResearchFields[] = {
    {"tech", CurrentTech(1), 0, kTechLevelsPerField},
    {"pointsLeft", PointsLeft(1), kMin32, kMax32},
};

constexpr NamedField kTreasuryFields[] = {
    {"treasury", Field{0, 4}, kMin32, kMax32},
};
// clang-format on

std::string TableText(const std::vector<std::string>& table, int64_t value) {
  if (value < 0 || value >= static_cast<int64_t>(table.size())) return kUnknown;
  return TextOf(table[static_cast<size_t>(value)]);
}

// Outside the table: what the design screen shows there.
int64_t TableNumber(const std::vector<int16_t>& table, int64_t value, int64_t outside) {
  if (value < 0 || value >= static_cast<int64_t>(table.size())) return outside;
  return table[static_cast<size_t>(value)];
}

}  // namespace

std::string TextOf(std::string_view cp437) { return Cp437StringToUtf8(cp437); }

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

std::string ValueName(const GameTables& tables, RecordKind kind, std::string_view key, int64_t value,
                      int techField) {
  if (kind == RecordKind::kResearch && key == "tech")
    return TextOf(TechLabel(tables, techField, static_cast<int>(value)));
  const std::vector<std::string>* table = NameTable(tables, kind, key);
  return table ? TableText(*table, value) : "";
}

int ReadOnlyFileSystem::Open(const std::string& path, Mode mode) {
  if (mode != Mode::kCreate) return fs_.Open(path, Mode::kRead);
  writeRefused_ = true;
  return -EROFS;
}
long long ReadOnlyFileSystem::ReadAt(int handle, void* buffer, size_t size, int64_t offset) {
  return fs_.ReadAt(handle, buffer, size, offset);
}
long long ReadOnlyFileSystem::WriteAt(int, const void*, size_t, int64_t) {
  writeRefused_ = true;
  return -EROFS;
}
int ReadOnlyFileSystem::Sync(int) { return 0; }
long long ReadOnlyFileSystem::Size(int handle) { return fs_.Size(handle); }
int ReadOnlyFileSystem::Close(int handle) { return fs_.Close(handle); }
int ReadOnlyFileSystem::IdentifyHandle(int handle, FileIdentity& identity) {
  return fs_.IdentifyHandle(handle, identity);
}
int ReadOnlyFileSystem::IdentifyPath(const std::string& path, FileIdentity& identity) {
  return fs_.IdentifyPath(path, identity);
}
int ReadOnlyFileSystem::Remove(const std::string&) {
  writeRefused_ = true;
  return -EROFS;
}
int ReadOnlyFileSystem::SyncDirectory(const std::string&) { return 0; }

SaveData ReadSaveData(GameFile& file, int planetCount) {
  SaveData data;
  data.path = file.Path();
  data.planetCount = planetCount;
  data.bytes.resize(static_cast<size_t>(file.Size()));
  file.ReadAt(0, data.bytes.data(), data.bytes.size());
  return data;
}

void LoadReadOnly(const ReadOnlyFileSystem& readOnly, const std::string& path,
                  const std::function<void()>& load) {
  try {
    load();
  } catch (const FileError&) {
    if (!readOnly.WriteRefused()) throw;
    throw FileError(path, "a save that was cut off left " + JournalPath(path) +
                              "; open the file with edqsr (or --set) to undo that save first");
  }
}

SaveData LoadSaveData(FileSystem& fs, const std::string& path) {
  // The loader's own checks and messages, on a handle that can only read.
  ReadOnlyFileSystem readOnly(fs);
  SaveGame game;
  LoadReadOnly(readOnly, path, [&] { LoadPlanets(game, readOnly, path); });
  SaveData data = ReadSaveData(*game.file, game.planetCount);
  data.loadNotice = game.loadNotice;
  CloseSaveGame(game);
  return data;
}

GameTables LoadDataTables(FileSystem& fs) {
  GameTables tables;
  LoadStaticTables(tables);
  LoadGameTexts(tables, fs, ".");
  return tables;
}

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

const NamedField* FindField(RecordKind kind, std::string_view key) {
  for (const NamedField& nf : NumericFields(kind))
    if (key == nf.key) return &nf;
  return nullptr;
}

Field ResearchElement(const NamedField& nf, int techField) {
  return Field{nf.field.offset + nf.field.width * (techField - 1), nf.field.width};
}

Row PlanetRow(const GameTables& tables, std::span<const uint8_t> record, int number) {
  PlanetRecord r;
  std::copy(record.begin(), record.end(), r.begin());
  Row row{{"number", int64_t{number}}, {"name", TextOf(PlanetName(r))}};
  for (const NamedField& nf : kPlanetFields) {
    const int64_t v = GetPlanetField(r, nf.field);
    row.emplace_back(nf.key, v);
    if (const auto* table = NameTable(tables, RecordKind::kPlanet, nf.key))
      row.emplace_back(std::string(nf.key) + "Name", TableText(*table, v));
  }
  return row;
}

Row DesignRow(const GameTables& tables, std::span<const uint8_t> record, int number) {
  ShipDesign d;
  std::copy(record.begin(), record.end(), d.begin());
  Row row{{"number", int64_t{number}}, {"name", TextOf(DesignName(d))}};
  for (const NamedField& nf : kDesignFields) {
    const int64_t v = GetDesignField(d, nf.field);
    const std::string key = nf.key;
    row.emplace_back(key, v);
    if (const auto* table = NameTable(tables, RecordKind::kDesign, key))
      row.emplace_back(key + "Name", TableText(*table, v));
    if (key == "hullSize") {
      row.emplace_back("defaultHits", TableNumber(tables.hullDefaultHits, v, 0));
    } else if (key == "armour") {
      row.emplace_back("armourBonus", TableNumber(tables.armourBonus, v, -1));
    } else if (key == "maneuver") {
      row.emplace_back("maneuverClass", ManeuverClassText(static_cast<int>(v)));
    } else if (key == "picture") {
      const PictureFacts facts = DescribePicture(tables, static_cast<int>(v));
      row.emplace_back("pictureNumber", v + 1);
      row.emplace_back("pictureColour", TextOf(facts.colour));
      row.emplace_back("pictureSize", TextOf(facts.size));
      row.emplace_back("pictureVariant", int64_t{facts.variant});
    }
  }
  return row;
}

Row ResearchRow(const GameTables& tables, std::span<const uint8_t> record, int techField) {
  Row row{{"field", int64_t{techField}}, {"fieldName", TableText(tables.techFieldNames, techField)}};
  for (const NamedField& nf : kResearchFields) {
    const int64_t v = GetField(record, ResearchElement(nf, techField));
    row.emplace_back(nf.key, v);
    if (std::string_view(nf.key) == "tech")
      row.emplace_back("techName", TextOf(TechLabel(tables, techField, static_cast<int>(v))));
  }
  return row;
}
