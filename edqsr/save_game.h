#pragma once
// The saved-game file: the regions the editor knows, their in-memory copies, loading and writing.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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
using ResearchRecord = ByteRecord<kResearchRecordSize>;

struct SaveGame {
  std::unique_ptr<GameFile> file;  // open from LoadPlanets until the next load or the end
  std::array<PlanetRecord, kMaxPlanets + 1> planets{};        // working copies, planet i in slot i
  std::array<PlanetRecord, kMaxPlanets + 1> loadedPlanets{};  // as read; shown only by the raw views
  std::array<int32_t, kMaxPlanets + 1> planetPositions{};
  int16_t planetCount = 0;
  int32_t lastRecordPosition = 0;
  int32_t planetaryReserves = 0;
  ResearchRecord researchRecord{};
};

// True when the text is not empty and begins with A-Z or a-z.
bool IsLetter(std::string_view text);

// Closes the open file, opens `path` for reading and writing (refusing a file shorter than the design
// region's end: FileError "not a saved game (N bytes, at least 50600 expected)") and reads the planets.
void LoadPlanets(SaveGame& game, FileSystem& fs, const std::string& path);
void LoadEmpireData(SaveGame& game);
// Writes planets 1..planetCount as one checked, flushed region write.
void WritePlanets(SaveGame& game);
// Writes the treasury and the research record, checked and flushed.
void WriteEmpireData(SaveGame& game);
// Closes the open file (if any).
void CloseSaveGame(SaveGame& game);

// One region of the file to write.
struct Region {
  int64_t offset;
  std::span<const uint8_t> bytes;
};
// All-or-nothing as far as the program can make it: reads each region's current bytes, writes every region,
// flushes to the disk; on any failure writes the old bytes back (best effort) and throws the FileError.
void WriteRegions(GameFile& file, std::initializer_list<Region> regions);
