#pragma once
// A saved game as data: the bytes of the regions the editors know, the planet count the loader found, and
// the fields, each by a stable lower-camel-case name with its table text beside the number.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "edqsr/data/field_catalogue.h"
#include "edqsr/game_tables.h"
#include "edqsr/record.h"
#include "edqsr/save_game.h"
#include "platform/files.h"

// Where the bytes of a saved game past its regions are read from, when they are asked for.
class SaveSource {
 public:
  virtual ~SaveSource() = default;
  virtual void ReadAt(int64_t offset, std::span<uint8_t> bytes) = 0;
  FileIdentity identity;  // of the file open
};

struct SaveData {
  std::string path;  // the file read
  // The file's first kMinSaveGameSize bytes, where every region lies (a save made in memory may hold all
  // of its bytes): what is shown and changed costs the same memory whatever the file's length.
  std::vector<uint8_t> bytes;
  int64_t size = 0;  // the file's length
  int planetCount = 0;
  std::string loadNotice;  // what the load found worth telling (a journal beside the file)
  // The rest of the file, read only by a compare of every byte; null when `bytes` is the whole file.
  std::shared_ptr<SaveSource> source;

  // Bytes [offset, offset + out.size()) of the file, from `bytes` or the source.
  void ReadAt(int64_t offset, std::span<uint8_t> out) const;

  std::span<const uint8_t> Planet(int n) const {
    return std::span(bytes).subspan(static_cast<size_t>(kPlanetTable.offset + (n - 1) * kPlanetRecordSize),
                                    kPlanetRecordSize);
  }
  std::span<const uint8_t> Design(int n) const {
    return std::span(bytes).subspan(static_cast<size_t>(kDesignTable.offset + (n - 1) * kDesignRecordSize),
                                    kDesignRecordSize);
  }
  std::span<const uint8_t> Research() const {
    return std::span(bytes).subspan(static_cast<size_t>(kResearchRegion.offset), kResearchRecordSize);
  }
  int32_t Treasury() const {
    return GetField(std::span(bytes).subspan(static_cast<size_t>(kTreasuryRegion.offset), 4), Field{0, 4});
  }
};

// Passes reads through and refuses every write, creation and removal: a file opened through it is only
// read, whatever the code that opens it would do.
class ReadOnlyFileSystem : public FileSystem {
 public:
  explicit ReadOnlyFileSystem(FileSystem& fs) : fs_(fs) {}
  int Open(const std::string& path, Mode mode) override;
  long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) override;
  long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) override;
  int Sync(int handle) override;
  long long Size(int handle) override;
  int Close(int handle) override;
  int IdentifyHandle(int handle, FileIdentity& identity) override;
  int IdentifyPath(const std::string& path, FileIdentity& identity) override;
  int IdentifyName(const std::string& path, FileIdentity& identity) override;
  int SetPermissions(int handle, uint32_t permissions) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Replace(const std::string& from, const std::string& to) override;
  int MakeDirectory(const std::string& path) override;
  int Remove(const std::string& path) override;
  int SyncDirectory(const std::string& directory) override;

 private:
  FileSystem& fs_;
};

// The open file as data; the rest of it is read through a handle of the data's own.
SaveData ReadSaveData(GameFile& file, int planetCount);

// Opens the file read-only with the same checks and messages as the editor's start-up (a FileError for a
// missing file, a directory, a file too short to be a saved game, a journal of a save that was cut off)
// and reads its regions; the file stays open for the rest, as long as the data (or a copy) lives.
SaveData LoadSaveData(FileSystem& fs, const std::string& path);

// The display tables as the editor fills them, the game's texts read from the current directory.
GameTables LoadDataTables(FileSystem& fs);

// One value of a dumped record: an integer, a UTF-8 text, or nothing (the name of a value outside its
// table).
using DataValue = std::variant<std::monostate, int64_t, std::string>;
using Row = std::vector<std::pair<std::string, DataValue>>;

// Every known field of one record with the table texts beside the numbers.
Row PlanetRow(const GameTables& tables, std::span<const uint8_t> record, int number);
Row DesignRow(const GameTables& tables, std::span<const uint8_t> record, int number);
Row ResearchRow(const GameTables& tables, std::span<const uint8_t> record, int techField);

// A planet's name as its owner typed it: PlanetName without the blank that follows a ten-letter name.
std::string PlanetNameText(std::span<const uint8_t> record);
