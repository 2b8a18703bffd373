#include "edqsr/data/save_data.h"

#include <algorithm>
#include <cerrno>

#include "edqsr/empire/research_record.h"
#include "edqsr/journal.h"
#include "edqsr/planets/planet_record.h"
#include "edqsr/ships/ship_design.h"
#include "platform/cp437.h"

namespace {

DataValue NameValue(const std::optional<std::string>& name) {
  if (name) return *name;
  return std::monostate{};
}

// Outside the table: what the design screen shows there.
int64_t TableNumber(const std::vector<int16_t>& table, int64_t value, int64_t outside) {
  if (value < 0 || value >= static_cast<int64_t>(table.size())) return outside;
  return table[static_cast<size_t>(value)];
}

}  // namespace

int ReadOnlyFileSystem::Open(const std::string& path, Mode mode) {
  if (mode != Mode::kCreateNew) return fs_.Open(path, Mode::kRead);
  return -EROFS;
}
long long ReadOnlyFileSystem::ReadAt(int handle, void* buffer, size_t size, int64_t offset) {
  return fs_.ReadAt(handle, buffer, size, offset);
}
long long ReadOnlyFileSystem::WriteAt(int, const void*, size_t, int64_t) { return -EROFS; }
int ReadOnlyFileSystem::Sync(int) { return 0; }
long long ReadOnlyFileSystem::Size(int handle) { return fs_.Size(handle); }
int ReadOnlyFileSystem::Close(int handle) { return fs_.Close(handle); }
int ReadOnlyFileSystem::IdentifyHandle(int handle, FileIdentity& identity) {
  return fs_.IdentifyHandle(handle, identity);
}
int ReadOnlyFileSystem::IdentifyPath(const std::string& path, FileIdentity& identity) {
  return fs_.IdentifyPath(path, identity);
}
int ReadOnlyFileSystem::IdentifyName(const std::string& path, FileIdentity& identity) {
  return fs_.IdentifyName(path, identity);
}
int ReadOnlyFileSystem::SetPermissions(int, uint32_t) { return -EROFS; }
int ReadOnlyFileSystem::Rename(const std::string&, const std::string&) { return -EROFS; }
int ReadOnlyFileSystem::Replace(const std::string&, const std::string&) { return -EROFS; }
int ReadOnlyFileSystem::MakeDirectory(const std::string&) { return -EROFS; }
int ReadOnlyFileSystem::Remove(const std::string&) { return -EROFS; }
int ReadOnlyFileSystem::SyncDirectory(const std::string&) { return 0; }

SaveData ReadSaveData(GameFile& file, int planetCount) {
  SaveData data;
  data.path = file.Path();
  data.planetCount = planetCount;
  data.bytes.resize(static_cast<size_t>(file.Size()));
  file.ReadAt(0, data.bytes.data(), data.bytes.size());
  return data;
}

SaveData LoadSaveData(FileSystem& fs, const std::string& path) {
  // The loader's own checks and messages, on a handle that can only read.
  ReadOnlyFileSystem readOnly(fs);
  SaveGame game;
  LoadPlanets(game, readOnly, path, JournalPlayback::kRefuse);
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

std::string PlanetNameText(std::span<const uint8_t> record) {
  PlanetRecord r;
  std::copy(record.begin(), record.end(), r.begin());
  std::string name = PlanetName(r);
  if (name.size() == planet_field::kNameBytes - 1 && name.back() == ' ') name.pop_back();
  return name;
}

Row PlanetRow(const GameTables& tables, std::span<const uint8_t> record, int number) {
  PlanetRecord r;
  std::copy(record.begin(), record.end(), r.begin());
  Row row{{"number", int64_t{number}}, {"name", TextOf(PlanetNameText(record))}};
  for (const NamedField& nf : NumericFields(RecordKind::kPlanet)) {
    const int64_t v = GetPlanetField(r, nf.field);
    row.emplace_back(nf.key, v);
    if (HasValueNames(RecordKind::kPlanet, nf.key))
      row.emplace_back(std::string(nf.key) + "Name",
                       NameValue(ValueName(tables, RecordKind::kPlanet, nf.key, v)));
  }
  return row;
}

Row DesignRow(const GameTables& tables, std::span<const uint8_t> record, int number) {
  ShipDesign d;
  std::copy(record.begin(), record.end(), d.begin());
  Row row{{"number", int64_t{number}}, {"name", TextOf(DesignName(d))}};
  for (const NamedField& nf : NumericFields(RecordKind::kDesign)) {
    const int64_t v = GetDesignField(d, nf.field);
    const std::string key = nf.key;
    row.emplace_back(key, v);
    if (HasValueNames(RecordKind::kDesign, key))
      row.emplace_back(key + "Name", NameValue(ValueName(tables, RecordKind::kDesign, key, v)));
    if (key == "hullSize") {
      row.emplace_back("defaultHits", TableNumber(tables.hullDefaultHits, v, 0));
    } else if (key == "armour") {
      row.emplace_back("armourBonus", TableNumber(tables.armourBonus, v, -1));
    } else if (key == "maneuver") {
      row.emplace_back("maneuverClass", ManeuverClassText(static_cast<int>(v)));
    } else if (key == "picture") {
      const PictureFacts facts = DescribePicture(tables, static_cast<int>(v));
      row.emplace_back("pictureNumber", v + 1);
      row.emplace_back("pictureColour", facts.known ? DataValue(TextOf(facts.colour)) : DataValue());
      row.emplace_back("pictureSize", facts.known ? DataValue(TextOf(facts.size)) : DataValue());
      row.emplace_back("pictureVariant", int64_t{facts.variant});
    }
  }
  return row;
}

Row ResearchRow(const GameTables& tables, std::span<const uint8_t> record, int techField) {
  const bool named = techField < static_cast<int>(tables.techFieldNames.size());
  Row row{{"field", int64_t{techField}},
          {"fieldName",
           named ? DataValue(TextOf(tables.techFieldNames[static_cast<size_t>(techField)])) : DataValue()}};
  for (const NamedField& nf : NumericFields(RecordKind::kResearch)) {
    const int64_t v = GetField(record, ResearchElement(nf, techField));
    row.emplace_back(nf.key, v);
    if (std::string_view(nf.key) == "tech")
      row.emplace_back("techName", NameValue(ValueName(tables, RecordKind::kResearch, nf.key, v, techField)));
  }
  return row;
}
