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

#include "edqsr/journal.h"
#include "edqsr/record.h"
#include "platform/files.h"

inline constexpr int kPlanetRecordSize = 184;
inline constexpr int kMaxPlanets = 120;
inline constexpr int64_t kReservesOffset = 29716;
inline constexpr int64_t kResearchOffset = 29770;
inline constexpr int kResearchRecordSize = 96;
inline constexpr int64_t kDesignRegionOffset = 50192;
inline constexpr int kDesignRecordSize = 68;
inline constexpr int kDesignCount = 6;
inline constexpr int64_t kMinSaveGameSize = kDesignRegionOffset + kDesignCount * kDesignRecordSize;  // 50600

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
  bool backup = true;       // a copy NAME.bak before the first write to each file loaded (kept across loads)
  bool backupMade = false;  // for the file now open
  std::string loadNotice;   // what the load found worth telling: a journal played back or left
  std::array<PlanetRecord, kMaxPlanets + 1> planets{};        // working copies, planet i in slot i
  std::array<PlanetRecord, kMaxPlanets + 1> loadedPlanets{};  // as read; shown only by the raw views
  std::array<int32_t, kMaxPlanets + 1> planetPositions{};
  int16_t planetCount = 0;
  int32_t lastRecordPosition = 0;
  int32_t planetaryReserves = 0;
  ResearchRecord researchRecord{};
};

// The file changed under the editor since it was loaded; nothing was written. Message() is a whole
// sentence that names the file.
class SaveConflict : public FileError {
 public:
  using FileError::FileError;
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
// Writes planets 1..planetCount as one checked, flushed region write.
void WritePlanets(SaveGame& game);
// Writes the treasury and the research record, checked and flushed.
void WriteEmpireData(SaveGame& game);
// The regions whose in-memory copies differ from the file as last read or written, in this order:
// "planets", "treasury", "research".
std::vector<std::string_view> UnsavedRegions(const SaveGame& game);
// Closes the open file (if any).
void CloseSaveGame(SaveGame& game);

// One region of the file to write.
struct Region {
  int64_t offset;
  std::span<const uint8_t> bytes;
};
// One save, all or nothing, also across a crash or a power cut:
//  1. checks that the file is still the one loaded (same identity at its name, same length) and that each
//     region still holds the bytes last read or written; else writes nothing and throws SaveConflict;
//  2. before the first write to the file, copies it whole to NAME.bak, flushed (unless switched off);
//  3. writes the rollback journal (old and new bytes) and flushes it and its directory;
//  4. writes the regions and flushes the file; 5. removes the journal.
// A failure before step 4 writes nothing to the file; one in step 4 or 5 writes the old bytes back and
// throws the FileError; when that fails too the FileError says the file may be damaged and where the backup
// and the journal are. Regions already holding their new bytes cost no write.
void WriteRegions(SaveGame& game, std::initializer_list<Region> regions);

// The regions of the file the editor knows, in file order: what the data commands compare, name and
// write, each by the name they give it. The planet table is its largest extent; a game uses its first
// planetCount records.
struct SaveRegion {
  const char* name;
  int64_t offset, size;
};
inline constexpr SaveRegion kPlanetTable{"planet table", 0, int64_t{kMaxPlanets} * kPlanetRecordSize};
inline constexpr SaveRegion kTreasuryRegion{"treasury", kReservesOffset, 4};
inline constexpr SaveRegion kResearchRegion{"research record", kResearchOffset, kResearchRecordSize};
inline constexpr SaveRegion kDesignTable{"design table", kDesignRegionOffset,
                                         int64_t{kDesignCount} * kDesignRecordSize};
inline constexpr SaveRegion kSaveRegions[] = {kPlanetTable, kTreasuryRegion, kResearchRegion, kDesignTable};
