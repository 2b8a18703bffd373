#pragma once
// The saved game's known fields written out: one JSON document, or one CSV table per record kind.
#include <string>
#include <string_view>

#include "edqsr/data/save_data.h"

// The whole game: file name and size, planets, designs, treasury, research.
std::string DumpJson(const GameTables& tables, const SaveData& save);

enum class CsvTable { kPlanets, kShips, kResearch };
// A header row of the keys, then one row per record; RFC 4180 quoting, CRLF line ends.
std::string DumpCsv(const GameTables& tables, const SaveData& save, CsvTable table);

// One CSV field, quoted when it holds a comma, a double quote or a line break.
std::string CsvField(std::string_view text);
