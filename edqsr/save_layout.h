#pragma once
// Where the records lie in a saved game, and the bounds of one: what the saved-game file and its journal
// both go by.
#include <cstdint>

inline constexpr int kPlanetRecordSize = 184;
inline constexpr int kMaxPlanets = 120;
inline constexpr int64_t kReservesOffset = 29716;
inline constexpr int64_t kResearchOffset = 29770;
inline constexpr int kResearchRecordSize = 96;
inline constexpr int64_t kDesignRegionOffset = 50192;
inline constexpr int kDesignRecordSize = 68;
inline constexpr int kDesignCount = 6;
inline constexpr int64_t kMinSaveGameSize = kDesignRegionOffset + kDesignCount * kDesignRecordSize;  // 50600
// The game's saves hold their records and a tail of some ten kilobytes; a file of many megabytes is
// something else, and a save reads, copies and fingerprints the whole file.
inline constexpr int64_t kMaxSaveGameSize = 16 << 20;

// The regions of the file the editor knows, in file order: what the data commands compare, name and
// write, each by the name they give it, and the only places a save (and its journal) may write. The
// planet table is its largest extent; a game uses its first planetCount records.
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

// True when [offset, offset + length) lies inside one of those regions.
constexpr bool InsideKnownRegion(int64_t offset, int64_t length) {
  for (const SaveRegion& k : kSaveRegions)
    if (offset >= k.offset && length >= 0 && length <= k.size && offset - k.offset <= k.size - length)
      return true;
  return false;
}
