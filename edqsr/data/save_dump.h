#pragma once
// The saved game's known fields written out: one JSON document, or one CSV table per record kind.
#include <string>
#include <string_view>

#include "edqsr/data/save_data.h"

// The version of the dump's and the diff's JSON: a new key keeps it, a key renamed or removed or a value
// that changes meaning raises it.
inline constexpr int kDataFormatVersion = 1;

// The whole game: file name and size, planets, designs, treasury, research.
std::string DumpJson(const GameTables& tables, const SaveData& save);

enum class CsvTable { kPlanets, kDesigns, kResearch };
// A header row of the keys, then one row per record; RFC 4180 quoting, CRLF line ends.
std::string DumpCsv(const GameTables& tables, const SaveData& save, CsvTable table);

// One CSV field, quoted when it holds a comma, a double quote or a line break.
std::string CsvField(std::string_view text);
