#pragma once
// The saved game's known fields written out: one JSON document, or one CSV table per record kind; the
// whole game, or the records a selector names, with all their keys or the ones asked for.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "edqsr/data/save_data.h"

// The version of the dump's and the diff's JSON: a new key keeps it, a key renamed or removed or a value
// that changes meaning raises it.
inline constexpr int kDataFormatVersion = 1;

enum class CsvTable { kPlanets, kDesigns, kResearch };

// A selection that names nothing the game has: a kind, a record, a key.
class DumpRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What to print: every record, or those of one selector ("planet:12", "design:\"Name\"",
// "planet:*owner=0,planetType=8", "research:Construction", "treasury"); every key, or `fields` in order.
struct DumpSelection {
  std::string selector;
  std::vector<std::string> fields;
};

// The table a selector's kind prints as; nullopt for "treasury" and for no selector. Throws DumpRefused.
std::optional<CsvTable> SelectedTable(const DumpSelection& selection);

// The game: formatVersion, file name and size, then planets, designs, treasury, research (only the
// selector's kind when there is one). Throws DumpRefused.
std::string DumpJson(const GameTables& tables, const SaveData& save, const DumpSelection& selection = {});

// A header row of the keys, then one row per record; RFC 4180 quoting, CRLF line ends. Throws DumpRefused.
std::string DumpCsv(const GameTables& tables, const SaveData& save, CsvTable table,
                    const DumpSelection& selection = {});

// One CSV field, quoted when it holds a comma, a double quote or a line break.
std::string CsvField(std::string_view text);
