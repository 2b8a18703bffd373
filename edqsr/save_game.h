#pragma once
// The saved-game file: the regions the editor knows, their in-memory copies, loading and writing.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "edqsr/backups.h"
#include "edqsr/journal.h"
#include "edqsr/record.h"
#include "edqsr/save_layout.h"
#include "platform/files.h"

using PlanetRecord = ByteRecord<kPlanetRecordSize>;

// Leaves the bytes a vector grows by as they are, for a buffer that is read into whole.
template <typename T>
struct NoZeroAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = NoZeroAllocator<U>;
  };
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using KnownBytes = std::vector<uint8_t, NoZeroAllocator<uint8_t>>;
using ResearchRecord = ByteRecord<kResearchRecordSize>;

struct SaveGame {
  std::unique_ptr<GameFile> file;  // open from LoadPlanets until the next load or the end
  // What a write checks first: the file's identity and length at load, and the bytes of every region as
  // last read or written ([0, kMinSaveGameSize)), so a change by another program is never overwritten.
  FileIdentity identity;
  KnownBytes known;
  bool backup = true;  // a copy in the backup folder before the first write to each file loaded (kept
                       // across loads)
  int backupsKept = kDefaultBackupsKept;  // of each save, besides its oldest
  bool backupMade = false;                // for the file now open
  // False only for the one save a person allowed without its journal (see SideFileError).
  bool journal = true;
  std::string loadNotice;  // what the load found worth telling: a journal played back or left
  std::array<PlanetRecord, kMaxPlanets + 1> planets{};        // working copies, planet i in slot i
  std::array<PlanetRecord, kMaxPlanets + 1> loadedPlanets{};  // as read; shown only by the raw views
  std::array<int32_t, kMaxPlanets + 1> planetPositions{};
  int16_t planetCount = 0;
  int32_t lastRecordPosition = 0;
  int32_t planetaryReserves = 0;
  ResearchRecord researchRecord{};
  // Moves whenever the planets' working copies or the bytes they are compared with (`known`) may have
  // changed: the loads, reads and writes here, and the planet editor's commands and undo. While
  // planetsChanging is set (a planet command runs, and may wait for keys) they may change at any time.
  uint64_t planetChanges = 0;
  bool planetsChanging = false;
};

// The file changed under the editor since it was loaded; nothing was written. Message() is a whole
// sentence that names the file.
class SaveConflict : public FileError {
 public:
  // kGone: the name leads nowhere now (deleted, or renamed away); the open file still holds every byte.
  enum class Kind { kChanged, kGone };
  SaveConflict(std::string file, std::string message, Kind kind = Kind::kChanged)
      : FileError(std::move(file), std::move(message)), kind_(kind) {}
  Kind What() const { return kind_; }

 private:
  Kind kind_;
};

// The backup or the journal could not be made; nothing was written to the saved game, and the edits are
// all still there to be saved again. Message() is a whole sentence that names the side file.
class SideFileError : public FileError {
 public:
  enum class Which { kBackup, kJournal };
  SideFileError(std::string file, std::string message, Which which)
      : FileError(std::move(file), std::move(message)), which_(which) {}
  Which Side() const { return which_; }

 private:
  Which which_;
};

// True when the text is not empty and begins with A-Z or a-z.
bool IsLetter(std::string_view text);

// Plays back a journal left beside `path` by a save that was cut off (see journal.h), opens `path` for
// reading and writing, refusing what is plainly not a saved game (a file shorter than the design region's
// end: FileError "not a saved game (N bytes, at least 50600 expected)"; the game's own data files by name;
// programs and archives by their first bytes; anything but a regular file), then closes the file open
// before and reads the planets.
void LoadPlanets(SaveGame& game, FileSystem& fs, const std::string& path,
                 JournalPlayback playback = JournalPlayback::kPlayBack);
void LoadEmpireData(SaveGame& game);
// Reads bytes of a region that a later write may replace (they become the bytes that write expects).
void ReadRegion(SaveGame& game, int64_t offset, std::span<uint8_t> bytes);
// Writes planets 1..planetCount as one checked, flushed region write (WriteRegions).
void WritePlanets(SaveGame& game);
// Writes the treasury and the research record, checked and flushed.
void WriteEmpireData(SaveGame& game);
// The regions whose in-memory copies differ from the file as last read or written, in this order:
// "planets", "treasury", "research".
std::vector<std::string_view> UnsavedRegions(const SaveGame& game);
// The same, for a check made before every key: the planets, the costly part, are compared again only when
// planetChanges moved since the check last compared them, or while planetsChanging is set.
struct UnsavedPlanetsCheck {
  bool made = false;
  uint64_t changes = 0;
  bool differ = false;
};
std::vector<std::string_view> UnsavedRegions(const SaveGame& game, UnsavedPlanetsCheck& check);
// After the file was deleted or renamed away by another program: writes its bytes as loaded (read through
// the file still open) to a new file under the same name, never over one that appeared there meanwhile
// (SaveConflict), and goes on with that file; the next save writes into it as usual. Throws FileError
// when the new file cannot be made.
void RecreateSaveFile(SaveGame& game);
// Closes the open file (if any).
void CloseSaveGame(SaveGame& game);

// One region of the file to write.
struct Region {
  int64_t offset;
  std::span<const uint8_t> bytes;
};
// One save of any number of regions, all or nothing, also across a crash or a power cut:
//  1. checks that the file is still the one loaded (same identity at its name, same length) and that each
//     region still holds the bytes last read or written; else writes nothing and throws SaveConflict;
//  2. before the first write to the file, copies it whole into the backup folder (unless switched off);
//  3. writes the rollback journal (old and new bytes) under a fresh name, flushes it and renames it into
//     place; a journal already there (one this save did not make) is never replaced;
//  4. checks 1 again, right before the first byte is written; 5. writes the regions and flushes the file;
//  6. removes the journal.
// A side file that cannot be made throws SideFileError; a change found in 1 or 4 throws SaveConflict;
// nothing is written then. A failure in 5 or 6 writes the old bytes back and throws the FileError; when that
// fails too the FileError says the file may be damaged and where the journal is. Regions already holding
// their new bytes cost no write. Signals that end the program wait until the save is done or undone.
void WriteRegions(SaveGame& game, std::span<const Region> regions);
void WriteRegions(SaveGame& game, std::initializer_list<Region> regions);

// The bytes of planets 1..planetCount, the one region WritePlanets writes from offset 0.
std::vector<uint8_t> PlanetRegion(const SaveGame& game);
// The treasury's four bytes, the first of the two regions WriteEmpireData writes (the research record
// is the second).
std::array<uint8_t, 4> ReservesRegion(const SaveGame& game);
// Brings what the planet editor shows of the file up to date after a write of the planet region.
void NotePlanetsWritten(SaveGame& game);
