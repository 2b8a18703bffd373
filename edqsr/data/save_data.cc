/*
 * Loads a saved game into SaveData through handles that refuse writes, and turns its records into
 * rows of named values. LoadSaveData starts from a path and ReadSaveData from a file already open.
 * Either way the leading bytes are held in memory, while SaveData::ReadAt fetches the rest on
 * demand through a source that copies of the data share. The row functions work on a record's
 * bytes alone: they walk the field catalogue and put table texts and derived values next to the
 * numbers they belong to.
 */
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
  // Both ends are tested before the cast, since a negative value would turn into a huge index.
  if (value < 0 || value >= static_cast<int64_t>(table.size())) return outside;
  return table[static_cast<size_t>(value)];
}

}  // namespace

int ReadOnlyFileSystem::Open(const std::string& path, Mode mode) {
  // A request for any mode but kCreateNew is opened as kRead, so code that asks for a writable
  // handle can still load the file and fails only when it tries to write.
  if (mode != Mode::kCreateNew) return fs_.Open(path, Mode::kRead);
  return -EROFS;
}
long long ReadOnlyFileSystem::ReadAt(int handle, void* buffer, size_t size, int64_t offset) {
  return fs_.ReadAt(handle, buffer, size, offset);
}
long long ReadOnlyFileSystem::WriteAt(int, const void*, size_t, int64_t) { return -EROFS; }
// Reports success because no write can have gone through, so a caller that syncs before closing
// does not fail.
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

void SaveData::ReadAt(int64_t offset, std::span<uint8_t> out) const {
  const int64_t end = offset + static_cast<int64_t>(out.size());
  if (offset < 0 || end > size) throw FileError(path, "a read past the end of the file was refused");
  // Splits the read where the bytes in memory end. With 100 bytes held, a read of 50 at offset 80
  // takes 20 from memory and then 30 from the source at offset 100; one at offset 150 comes wholly
  // from the source.
  const int64_t held = std::min<int64_t>(static_cast<int64_t>(bytes.size()), end);
  size_t done = 0;
  if (offset < held) {
    done = static_cast<size_t>(held - offset);
    std::copy_n(bytes.begin() + offset, done, out.begin());
  }
  // Leaves before the source is looked at, so data held entirely in memory needs none.
  if (done == out.size()) return;
  if (!source) throw FileError(path, "a read past the bytes held was refused");
  source->ReadAt(offset + static_cast<int64_t>(done), out.subspan(done));
}

namespace {

// A file opened through a handle that can only read, kept open by the data read from it.
class OwnSource : public SaveSource {
 public:
  // Keeps a reference to `fs`, which must therefore outlive each SaveData that shares this source.
  explicit OwnSource(FileSystem& fs) : readOnly(fs) {}
  void ReadAt(int64_t offset, std::span<uint8_t> bytes) override {
    file->ReadAt(offset, bytes.data(), bytes.size());
  }
  // Declared before `file` so that it is destroyed after it: the file was opened through this
  // object and needs it until it is closed.
  ReadOnlyFileSystem readOnly;
  std::unique_ptr<GameFile> file;
};

}  // namespace

SaveData ReadSaveData(GameFile& file, int planetCount) {
  SaveData data;
  data.path = file.Path();
  data.size = file.Size();
  data.planetCount = planetCount;
  // A file shorter than kMinSaveGameSize is held whole; a longer one only up to that size.
  data.bytes.resize(static_cast<size_t>(std::min<int64_t>(data.size, kMinSaveGameSize)));
  file.ReadAt(0, data.bytes.data(), data.bytes.size());
  // A handle of its own, so the data outlives `file`: the same file, or none.
  auto source = std::make_shared<OwnSource>(file.Fs());
  source->file = std::make_unique<GameFile>(source->readOnly, file.Path(), FileSystem::Mode::kRead);
  source->identity = source->file->Identity();
  // The second handle was opened by path, and the path may lead to another file by now. Without
  // this test the data could join the first bytes of one file to the rest of another.
  const FileIdentity open = file.Identity();
  if (source->identity.device != open.device || source->identity.file != open.file)
    throw SaveConflict(file.Path(), BaseName(file.Path()) +
                                        " was replaced by another program since it was loaded; nothing "
                                        "was written");
  data.source = std::move(source);
  return data;
}

SaveData LoadSaveData(FileSystem& fs, const std::string& path) {
  // The loader's own checks and messages, on a handle that can only read.
  auto source = std::make_shared<OwnSource>(fs);
  SaveGame game;
  // Goes through the source's own read-only layer, because the file opened here moves into that
  // source below. Playing a journal back would need writes, so one that calls for it is refused.
  LoadPlanets(game, source->readOnly, path, JournalPlayback::kRefuse);
  source->identity = game.identity;
  // Taking the file out of `game` keeps it open when `game` goes out of scope. From here on the
  // path has to be asked of the source, as the next lines do.
  source->file = std::move(game.file);
  SaveData data;
  data.path = source->file->Path();
  data.size = game.identity.size;
  data.planetCount = game.planetCount;
  data.bytes.assign(game.known.begin(), game.known.end());  // every region, as the load read them
  data.loadNotice = game.loadNotice;
  data.source = std::move(source);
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
  // Only a name that fills all 11 bytes can end in the added blank: ten letters and a blank lose
  // the blank, while "ABC " keeps its own.
  if (name.size() == planet_field::kNameBytes - 1 && name.back() == ' ') name.pop_back();
  return name;
}

Row PlanetRow(const GameTables& tables, std::span<const uint8_t> record, int number) {
  PlanetRecord r;
  // The span must be no longer than the fixed-size record it is copied into.
  std::copy(record.begin(), record.end(), r.begin());
  Row row{{"number", int64_t{number}}, {"name", TextOf(PlanetNameText(record))}};
  for (const NamedField& nf : NumericFields(RecordKind::kPlanet)) {
    const int64_t v = GetPlanetField(r, nf.field);
    row.emplace_back(nf.key, v);
    // The test looks at the key, not the value, so a value without a name still gets its column,
    // left empty, and planet rows all have the same columns.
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
    // Derived columns come right after the field they are worked out from. A hull size outside its
    // table gives 0 hits, and an armour outside its table gives -1.
    if (key == "hullSize") {
      row.emplace_back("defaultHits", TableNumber(tables.hullDefaultHits, v, 0));
    } else if (key == "armour") {
      row.emplace_back("armourBonus", TableNumber(tables.armourBonus, v, -1));
    } else if (key == "maneuver") {
      row.emplace_back("maneuverClass", ManeuverClassText(static_cast<int>(v)));
    } else if (key == "picture") {
      const PictureFacts facts = DescribePicture(tables, static_cast<int>(v));
      // Stored pictures count from 0 and shown ones from 1, so a stored 4 is picture 5. If the
      // picture is not known, colour and size stay empty, but the number and the variant are still
      // given.
      row.emplace_back("pictureNumber", v + 1);
      row.emplace_back("pictureColour", facts.known ? DataValue(TextOf(facts.colour)) : DataValue());
      row.emplace_back("pictureSize", facts.known ? DataValue(TextOf(facts.size)) : DataValue());
      row.emplace_back("pictureVariant", int64_t{facts.variant});
    }
  }
  return row;
}

Row ResearchRow(const GameTables& tables, std::span<const uint8_t> record, int techField) {
  // techField must not be negative; one past the end of the names gets an empty fieldName.
  const bool named = techField < static_cast<int>(tables.techFieldNames.size());
  Row row{{"field", int64_t{techField}},
          {"fieldName",
           named ? DataValue(TextOf(tables.techFieldNames[static_cast<size_t>(techField)])) : DataValue()}};
  for (const NamedField& nf : NumericFields(RecordKind::kResearch)) {
    // `record` is the whole research region, not one tech field's share, so ResearchElement first
    // finds where this tech field's value lies.
    const int64_t v = GetField(record, ResearchElement(nf, techField));
    row.emplace_back(nf.key, v);
    if (std::string_view(nf.key) == "tech")
      row.emplace_back("techName", NameValue(ValueName(tables, RecordKind::kResearch, nf.key, v, techField)));
  }
  return row;
}
