#include "edqsr/save_game.h"

#include <vector>

#include "platform/ascii.h"
#include "platform/signal_hold.h"

bool IsLetter(std::string_view text) { return !text.empty() && IsAsciiLetter(text[0]); }

namespace {

int16_t RoundedPlanetCount(int n) {
  if (n >= 24 && n <= 47) return 24;
  if (n >= 48 && n <= 69) return 48;
  if (n >= 70 && n <= 107) return 70;
  return static_cast<int16_t>(n);
}

bool StartsWithLetter(const PlanetRecord& record) {
  return IsLetter(std::string_view(reinterpret_cast<const char*>(record.data()), 1));
}

}  // namespace

void CloseSaveGame(SaveGame& game) {
  std::unique_ptr<GameFile> file = std::move(game.file);
  if (file) file->Close();
}

void LoadPlanets(SaveGame& game, FileSystem& fs, const std::string& path) {
  // The new file is opened and checked before the old one is given up, so a refused file changes nothing.
  auto file = std::make_unique<GameFile>(fs, path, FileSystem::Mode::kReadWrite);
  int64_t size = file->Size();
  if (size < kMinSaveGameSize) {
    // Writing the regions into a shorter file would make it grow.
    throw FileError(path, "not a saved game (" + std::to_string(size) + " bytes, at least " +
                              std::to_string(kMinSaveGameSize) + " expected)");
  }

  auto fresh = std::make_unique<SaveGame>();
  int n = 0;
  for (int i = 1; i <= kMaxPlanets; ++i) {
    int32_t position = (i - 1) * kPlanetRecordSize;
    fresh->planetPositions[i] = position;
    file->ReadAt(position, fresh->planets[i].data(), kPlanetRecordSize);
    fresh->loadedPlanets[i] = fresh->planets[i];
    if (!StartsWithLetter(fresh->planets[i])) break;
    n = i;
  }
  fresh->lastRecordPosition = 1 + kPlanetRecordSize * n;
  fresh->planetCount = RoundedPlanetCount(n);

  CloseSaveGame(game);
  fresh->file = std::move(file);
  game = std::move(*fresh);
}

void LoadEmpireData(SaveGame& game) {
  if (!game.file) throw FileError("", "no saved game is open");
  uint8_t reserves[4];
  game.file->ReadAt(kReservesOffset, reserves, sizeof reserves);
  game.planetaryReserves = GetField(reserves, Field{0, 4});
  game.file->ReadAt(kResearchOffset, game.researchRecord.data(), kResearchRecordSize);
}

void WritePlanets(SaveGame& game) {
  if (!game.file) throw FileError("", "no saved game is open");
  if (game.planetCount <= 0) return;
  // Planet i was read from (i - 1) x 184, so planets 1..count form one region from offset 0.
  std::vector<uint8_t> region(static_cast<size_t>(game.planetCount) * kPlanetRecordSize);
  for (int i = 1; i <= game.planetCount; ++i)
    std::copy(game.planets[i].begin(), game.planets[i].end(),
              region.begin() + static_cast<ptrdiff_t>(game.planetPositions[i]));
  WriteRegions(*game.file, {Region{0, region}});
  game.lastRecordPosition = 1 + (game.planetCount - 1) * kPlanetRecordSize;
}

void WriteEmpireData(SaveGame& game) {
  if (!game.file) throw FileError("", "no saved game is open");
  uint8_t reserves[4];
  SetField(reserves, Field{0, 4}, game.planetaryReserves);
  WriteRegions(*game.file, {Region{kReservesOffset, reserves}, Region{kResearchOffset, game.researchRecord}});
}

void WriteRegions(GameFile& file, std::initializer_list<Region> regions) {
  // A signal that ends the program waits until every region is written (or put back) and flushed.
  HoldEndingSignals hold;
  // Old bytes first: a region that does not lie inside the file fails here, before anything is written.
  std::vector<std::vector<uint8_t>> old;
  old.reserve(regions.size());
  for (const Region& r : regions) {
    old.emplace_back(r.bytes.size());
    file.ReadAt(r.offset, old.back().data(), r.bytes.size());
  }

  size_t touched = 0;  // regions whose write was started
  try {
    for (const Region& r : regions) {
      ++touched;
      file.WriteAt(r.offset, r.bytes.data(), r.bytes.size());
    }
    file.Sync();
  } catch (const FileError&) {
    size_t k = 0;
    for (const Region& r : regions) {
      if (k >= touched) break;
      try {
        file.WriteAt(r.offset, old[k].data(), old[k].size());
      } catch (const FileError&) {
        // Best effort: the first error is the one reported.
      }
      ++k;
    }
    try {
      file.Sync();
    } catch (const FileError&) {
    }
    throw;
  }
}
