// The loaders on fuzzed files: the saved game (its regions, refused when too short), the configuration
// names and the texts of the game's data files. Nothing faults; texts stay within their limits; a saved
// game loaded and written back unchanged is byte for byte the same file.
#include <cstdint>
#include <string>
#include <vector>

#include "edqsr/game_tables.h"
#include "edqsr/save_game.h"
#include "edqsr/ships/ship_design.h"
#include "fuzz/memory_fs.h"
#include "tools/demo_content.h"

namespace {

void SavedGame(const uint8_t* data, size_t size) {
  static const demo::Bytes base = demo::DemoSaveGame(1);
  if (size < 1) return;
  // A length near the smallest saved game, then the fuzzed bytes over the planets and the empire record.
  size_t length = kMinSaveGameSize - 8 + data[0] % 24;
  demo::Bytes file(base.begin(), base.begin() + static_cast<long>(std::min(length, base.size())));
  file.resize(length, 0x5A);
  size_t half = (size - 1) / 2;
  std::copy(data + 1, data + 1 + half, file.begin());
  size_t rest = std::min(size - 1 - half, size_t(kResearchOffset + kResearchRecordSize - kReservesOffset));
  std::copy(data + 1 + half, data + 1 + half + rest, file.begin() + kReservesOffset);

  MemoryFileSystem fs;
  fs.files["S.GAM"] = file;
  SaveGame game;
  try {
    LoadPlanets(game, fs, "S.GAM");
  } catch (const FileError& e) {
    // Long enough to load: refused only for what its first bytes plainly are.
    bool plainly =
        e.Message().starts_with("not a saved game (") && e.Message().find("bytes") == std::string::npos;
    if (static_cast<int64_t>(length) >= kMinSaveGameSize && !plainly) __builtin_trap();
    if (fs.files["S.GAM"] != file) __builtin_trap();
    return;
  }
  if (static_cast<int64_t>(length) < kMinSaveGameSize) __builtin_trap();
  if (game.planetCount < 0 || game.planetCount > kMaxPlanets) __builtin_trap();
  LoadEmpireData(game);
  DesignCopies copies;
  for (int n = 1; n <= kDesignCount; ++n) {
    ReadShipDesign(game, n, copies);
    WriteShipDesign(game, n, copies.working);
  }
  WritePlanets(game);
  WriteEmpireData(game);
  CloseSaveGame(game);
  if (fs.files["S.GAM"] != file) __builtin_trap();
}

void Config(const uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  fs.files["CONFIG.QSR"] = std::vector<uint8_t>(data, data + size);
  GameTables t;
  ReadConfigNames(t, fs, "nowhere");
  for (const std::string& name : t.configNames)
    if (name.size() != 20) __builtin_trap();
}

void GameTexts(const uint8_t* data, size_t size) {
  if (size < 1) return;
  // The special devices' texts lie far into the file: pad up to them, shifted by the first byte.
  size_t half = (size - 1) / 2;
  std::vector<uint8_t> starmap(kSpecialTextsOffset - data[0], 'M');
  starmap.insert(starmap.end(), data + 1, data + 1 + half);
  MemoryFileSystem fs;
  fs.files["STARMAP.EXE"] = starmap;
  fs.files["RESEARCH.LBX"] = std::vector<uint8_t>(data + 1 + half, data + size);
  GameTables t;
  LoadGameTexts(t, fs, "nowhere");
  for (const auto* table : {&t.specialNames, &t.specialTexts, &t.techNames})
    for (const std::string& text : *table)
      if (text.size() > 255 || text.find('\0') != std::string::npos) __builtin_trap();
  int16_t last = 0;
  for (int16_t index : t.techIndex) {
    if (index != 0 && index != last + 1) __builtin_trap();  // used slots are numbered 1, 2, 3, ...
    if (index != 0) last = index;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0:
      SavedGame(data + 1, size - 1);
      break;
    case 1:
      Config(data + 1, size - 1);
      break;
    default:
      GameTexts(data + 1, size - 1);
      break;
  }
  return 0;
}
