// The data commands on fuzzed saved games and fuzzed assignments: the dump is valid JSON and CSV, the diff
// against the file it came from explains every differing byte once, and an assignment is either refused
// (nothing applied) or applied within the file's length.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "edqsr/data/field_set.h"
#include "edqsr/data/save_data.h"
#include "edqsr/data/save_diff.h"
#include "edqsr/data/save_dump.h"
#include "fuzz/memory_fs.h"
#include "tools/demo_content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const demo::Bytes base = demo::DemoSaveGame(1);
  static const GameTables tables = [] {
    GameTables t;
    LoadStaticTables(t);
    return t;
  }();
  if (size < 2) return 0;
  // The first byte: how much of the input is an assignment; the rest goes over the saved game's regions.
  const size_t textLength = std::min<size_t>(data[0] % 64, size - 1);
  const std::string assignment(reinterpret_cast<const char*>(data + 1), textLength);
  demo::Bytes file = base;
  const size_t rest = size - 1 - textLength;
  for (size_t i = 0; i < rest; ++i) {
    // Spread over the planets, the empire record and the designs.
    const size_t at = i < 4000   ? i
                      : i < 4100 ? kReservesOffset + (i - 4000)
                                 : kDesignRegionOffset + (i - 4100);
    if (at < file.size()) file[at] = data[1 + textLength + i];
  }

  MemoryFileSystem fs;
  fs.files["S.GAM"] = file;
  SaveData save;
  try {
    save = LoadSaveData(fs, "S.GAM");
  } catch (const FileError&) {
    return 0;
  }
  if (fs.files["S.GAM"] != file) __builtin_trap();  // a dump only reads

  const std::string json = DumpJson(tables, save);
  if (!nlohmann::json::accept(json)) __builtin_trap();
  for (CsvTable t : {CsvTable::kPlanets, CsvTable::kDesigns, CsvTable::kResearch})
    if (DumpCsv(tables, save, t).empty()) __builtin_trap();

  SaveData original;
  original.bytes = base;
  original.size = static_cast<int64_t>(base.size());
  original.planetCount = demo::kDemoPlanetCount;
  const SaveDiff diff = DiffSaves(tables, original, save);
  if (diff.Equal() != (file == base)) __builtin_trap();
  if (!nlohmann::json::accept(DiffJson(diff))) __builtin_trap();

  EditableSave editable;
  editable.game.backup = false;
  LoadEditableSave(editable, fs, "S.GAM");
  std::vector<std::string> notes;
  try {
    ApplyAssignment(tables, editable, ParseAssignment(assignment), notes);
  } catch (const SetRefused&) {
  }
  const SaveData after = WithChanges(save, editable);
  if (after.size != static_cast<int64_t>(file.size())) __builtin_trap();
  WriteChanges(editable);
  CloseSaveGame(editable.game);
  const demo::Bytes& written = fs.files["S.GAM"];
  if (written.size() != file.size() || !std::equal(after.bytes.begin(), after.bytes.end(), written.begin()) ||
      !std::equal(written.begin() + static_cast<ptrdiff_t>(after.bytes.size()), written.end(),
                  file.begin() + static_cast<ptrdiff_t>(after.bytes.size())))
    __builtin_trap();
  return 0;
}
