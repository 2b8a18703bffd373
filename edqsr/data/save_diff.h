#pragma once
// Field-level differences between two saved games; bytes outside the known fields counted per region.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "edqsr/data/save_data.h"

struct FieldChange {
  std::string record;  // "planet", "design", "treasury", "research"
  int number = 0;      // planet or design number, technology field 1-6; 0 for the treasury
  std::string name;    // the record's name in the old file (UTF-8), empty for the treasury
  std::string field;
  DataValue before, after;
  // For a field whose values have names: the names the screens show, nullopt outside the table.
  bool named = false;
  std::optional<std::string> beforeName, afterName;
};

struct OtherBytes {
  std::string region;  // "planet table", "treasury", "research record", "design table", "rest of the file"
  int64_t count = 0;
};

struct SaveDiff {
  std::vector<FieldChange> changes;
  std::vector<OtherBytes> otherBytes;  // regions with differing bytes no change above explains
  int64_t sizeBefore = 0, sizeAfter = 0;
  int planetsBefore = 0, planetsAfter = 0;
  bool Equal() const {
    return changes.empty() && otherBytes.empty() && sizeBefore == sizeAfter && planetsBefore == planetsAfter;
  }
};

SaveDiff DiffSaves(const GameTables& tables, const SaveData& before, const SaveData& after);

// One line per change ("planet 12 Eskellin: actualPop 120 -> 135", "design 2 Lancer: armour 6 (KORVANITE)
// -> 7 (KORVANITE II)"), then the other bytes per region.
std::string DiffText(const SaveDiff& diff);
std::string DiffJson(const SaveDiff& diff);
// One line per record that differs with its number of changed fields, one per region with other bytes,
// the size and planet count when they differ, then a summary line.
std::string DiffStat(const SaveDiff& diff);
// The records that differ, one a line, then the regions with other bytes.
std::string DiffNames(const SaveDiff& diff);
// "planet 12 Eskellin", "design 3 Lancer", "treasury", "research Construction".
std::string RecordLabel(const FieldChange& change);
