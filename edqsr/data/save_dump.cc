/*
 * Writes a saved game as JSON or CSV text. Both forms take the same path: the selector is taken
 * apart, a table's records become rows of keys and values, the rows the selector names are kept,
 * and each is cut to the requested fields before it turns into text. A row is an ordered list, so
 * its order is that of the JSON keys and the CSV columns. A malformed selector or an unknown key
 * ends in DumpRefused. DumpCsv takes its table apart from the selector, and a selector must be of
 * that table's kind; SelectedTable gives the matching one.
 */
#include "edqsr/data/save_dump.h"

#include <nlohmann/json.hpp>

#include "edqsr/empire/research_record.h"
#include "platform/ascii.h"

namespace {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps the keys in row order. A cell with neither a number nor a text
// becomes null, so its key still appears.
Json RowJson(const Row& row) {
  Json object = Json::object();
  for (const auto& [key, cell] : row) {
    if (const int64_t* n = std::get_if<int64_t>(&cell)) {
      object[key] = *n;
    } else if (const std::string* text = std::get_if<std::string>(&cell)) {
      object[key] = *text;
    } else {
      object[key] = nullptr;
    }
  }
  return object;
}

// Records are numbered from 1. Planets run to the save's own count, so a game with none gives no
// rows; the other two tables have a fixed length.
std::vector<Row> Rows(const GameTables& tables, const SaveData& save, CsvTable table) {
  std::vector<Row> rows;
  switch (table) {
    case CsvTable::kPlanets:
      for (int n = 1; n <= save.planetCount; ++n) rows.push_back(PlanetRow(tables, save.Planet(n), n));
      break;
    case CsvTable::kDesigns:
      for (int n = 1; n <= kDesignCount; ++n) rows.push_back(DesignRow(tables, save.Design(n), n));
      break;
    case CsvTable::kResearch:
      for (int f = 1; f <= kTechFieldCount; ++f) rows.push_back(ResearchRow(tables, save.Research(), f));
      break;
  }
  return rows;
}

// Serves both for printing and for comparing with a selector. Numbers come out as plain decimals,
// so planet:012 does not match number 12.
std::string ValueText(const DataValue& cell) {
  if (const int64_t* n = std::get_if<int64_t>(&cell)) return std::to_string(*n);
  if (const std::string* text = std::get_if<std::string>(&cell)) return *text;
  return "";
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A selector taken apart: its kind and what follows the colon (a quoted name unquoted).
struct Selector {
  std::string kind;  // planet, design, research, treasury; empty for none
  std::string what;
  bool quoted = false;
};

// Splits at the first colon, so later colons belong to the name. For example, planet:"12" gives
// kind planet, what 12 and quoted true, which later rules out a match by number.
Selector ParseSelector(const std::string& text) {
  Selector s;
  if (text.empty()) return s;
  if (text == "treasury") {
    s.kind = text;
    return s;
  }
  const size_t colon = text.find(':');
  s.kind = text.substr(0, colon);
  if (colon == std::string::npos || (s.kind != "planet" && s.kind != "design" && s.kind != "research"))
    throw DumpRefused(
        "unknown selector " + Quoted(text) +
        " (planet:N, planet:\"NAME\", planet:*, planet:*FIELD=V,..., design:..., research:FIELD, "
        "treasury)");
  s.what = text.substr(colon + 1);
  // The length check keeps a lone quote from counting as both the opening and the closing one.
  if (s.what.size() >= 2 && s.what.front() == '"' && s.what.back() == '"') {
    s.what = s.what.substr(1, s.what.size() - 2);
    s.quoted = true;
  }
  // Tested after unquoting, so a pair of quotes with nothing between them is refused as well.
  if (s.what.empty()) throw DumpRefused("a selector names its records: " + Quoted(text));
  return s;
}

RecordKind KindOf(const std::string& kind) {
  if (kind == "planet") return RecordKind::kPlanet;
  if (kind == "design") return RecordKind::kDesign;
  return RecordKind::kResearch;
}

// The pointer leads into the row itself, so it holds only while that row is alive and unchanged.
const DataValue* Cell(const Row& row, std::string_view key) {
  for (const auto& [k, v] : row)
    if (k == key) return &v;
  return nullptr;
}

// Trailing blanks are dropped on both sides of a comparison, so a padded name matches one typed
// without its padding; leading blanks still count.
std::string MatchText(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whether a row holds `value` (a number, or a name of its table in any letter case) for `key`.
bool Holds(const Row& row, const std::string& key, const std::string& value) {
  const DataValue* cell = Cell(row, key);
  if (cell && std::holds_alternative<int64_t>(*cell) && ValueText(*cell) == value) return true;
  // The name belonging to a number sits under the same key with Name added, so a condition on
  // owner also looks at ownerName.
  const DataValue* name = Cell(row, key + "Name");
  return name && std::holds_alternative<std::string>(*name) &&
         EqualNoCase(MatchText(std::get<std::string>(*name)), MatchText(value));
}

// The rows of `rows` the selector names, in order.
std::vector<Row> Selected(std::vector<Row> rows, const Selector& s) {
  if (s.kind.empty()) return rows;
  const RecordKind kind = KindOf(s.kind);
  const bool research = kind == RecordKind::kResearch;
  const std::string numberKey = research ? "field" : "number", nameKey = research ? "fieldName" : "name";
  std::vector<Row> chosen;
  // A quoted star is an ordinary name. A bare star leaves the list empty, so no condition is
  // collected and every row passes.
  if (!s.quoted && s.what.starts_with('*')) {
    std::vector<std::pair<std::string, std::string>> conditions;
    const std::string list = s.what.substr(1);
    // For owner=0,planetType=8 the first comma is at 7, the next condition starts at 8, and its
    // end at 20 sets from to 21, which ends the loop. A comma always separates, so a value cannot
    // contain one.
    for (size_t from = 0; from < list.size();) {
      size_t comma = list.find(',', from);
      if (comma == std::string::npos) comma = list.size();
      const std::string condition = list.substr(from, comma - from);
      const size_t eq = condition.find('=');
      const NamedField* nf = eq == std::string::npos ? nullptr : FindField(kind, condition.substr(0, eq));
      if (!nf)
        throw DumpRefused("expected *FIELD=VALUE,... with a " + s.kind +
                          "'s number fields: " + Quoted(s.what));
      // The key FindField returns is stored, not the typed one, because Holds looks it up in the
      // row.
      conditions.emplace_back(nf->key, condition.substr(eq + 1));
      from = comma + 1;
    }
    for (Row& row : rows) {
      bool all = true;
      for (const auto& [key, value] : conditions) all = all && Holds(row, key, value);
      if (all) chosen.push_back(std::move(row));
    }
    // Conditions that fit no record give an empty list, whereas a single number or name that fits
    // none is refused below.
    return chosen;
  }
  // The search goes on after a hit, since several records may share a name. An unquoted 12 picks
  // record 12 and also any record named 12.
  for (Row& row : rows) {
    const bool byNumber = !s.quoted && ValueText(*Cell(row, numberKey)) == s.what;
    const DataValue* name = Cell(row, nameKey);
    const bool byName = name && std::holds_alternative<std::string>(*name) &&
                        EqualNoCase(MatchText(std::get<std::string>(*name)), MatchText(s.what));
    if (byNumber || byName) chosen.push_back(std::move(row));
  }
  if (chosen.empty()) throw DumpRefused("no " + s.kind + " " + (s.quoted ? "named " : "") + Quoted(s.what));
  return chosen;
}

// The row cut to `fields`, in their order (an old key gives its present one).
Row Projected(const Row& row, RecordKind kind, const std::vector<std::string>& fields) {
  if (fields.empty()) return row;
  Row out;
  for (const std::string& f : fields) {
    // A key FindField does not know is tried as written, so any column present in the row can be
    // asked for. A key given twice makes two CSV columns but one JSON key.
    const NamedField* nf = FindField(kind, f);
    const std::string key = nf ? nf->key : f;
    const DataValue* cell = Cell(row, key);
    if (!cell) {
      std::string keys;
      for (const auto& [k, v] : row) keys += (keys.empty() ? "" : ", ") + k;
      throw DumpRefused("unknown key " + Quoted(f) + " (keys: " + keys + ")");
    }
    out.emplace_back(key, *cell);
  }
  return out;
}

RecordKind KindOfTable(CsvTable table) {
  if (table == CsvTable::kPlanets) return RecordKind::kPlanet;
  if (table == CsvTable::kDesigns) return RecordKind::kDesign;
  return RecordKind::kResearch;
}

// The rows of a table as selected and cut to the fields.
std::vector<Row> Printed(const GameTables& tables, const SaveData& save, CsvTable table,
                         const DumpSelection& selection) {
  // Selecting comes before cutting, so a selector can test a field that is not printed.
  std::vector<Row> rows;
  for (const Row& row : Selected(Rows(tables, save, table), ParseSelector(selection.selector)))
    rows.push_back(Projected(row, KindOfTable(table), selection.fields));
  return rows;
}

}  // namespace

std::optional<CsvTable> SelectedTable(const DumpSelection& selection) {
  const Selector s = ParseSelector(selection.selector);
  if (s.kind == "planet") return CsvTable::kPlanets;
  if (s.kind == "design") return CsvTable::kDesigns;
  if (s.kind == "research") return CsvTable::kResearch;
  return std::nullopt;
}

std::string DumpJson(const GameTables& tables, const SaveData& save, const DumpSelection& selection) {
  const Selector s = ParseSelector(selection.selector);
  // The record kinds have different keys, so one field list cannot serve the whole game, and the
  // treasury is a single value without keys.
  if (!selection.fields.empty() && (s.kind.empty() || s.kind == "treasury"))
    throw DumpRefused("--fields needs one kind of record: a selector such as planet:* or design:2");
  Json doc = Json::object();
  doc["formatVersion"] = kDataFormatVersion;
  // The name as the system gives it (UTF-8 on today's systems); only the game's own texts are CP437.
  doc["game"] = {{"file", save.path}, {"size", save.size}, {"planetCount", save.planetCount}};
  auto list = [&](CsvTable table) {
    Json array = Json::array();
    for (const Row& row : Printed(tables, save, table, selection)) array.push_back(RowJson(row));
    return array;
  };
  if (s.kind.empty() || s.kind == "planet") doc["planets"] = list(CsvTable::kPlanets);
  if (s.kind.empty() || s.kind == "design") doc["designs"] = list(CsvTable::kDesigns);
  if (s.kind.empty() || s.kind == "treasury") doc["treasury"] = save.Treasury();
  if (s.kind.empty() || s.kind == "research") doc["research"] = list(CsvTable::kResearch);
  // Invalid bytes cannot occur (every text comes from CP437), but a dump must never throw on one.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside a field is written twice, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string DumpCsv(const GameTables& tables, const SaveData& save, CsvTable table,
                    const DumpSelection& selection) {
  std::vector<Row> rows = Printed(tables, save, table, selection);
  // The header comes from a record of zero bytes, so a game without planets still names the columns.
  const std::vector<uint8_t> zeros(kPlanetRecordSize, 0);
  // One buffer of planet record size serves all three kinds, so the other records must not be
  // longer than a planet's. Research uses field 1 because its arrays are addressed from field - 1,
  // and 0 would fall before their start.
  Row header = table == CsvTable::kPlanets ? PlanetRow(tables, zeros, 0)
               : table == CsvTable::kDesigns
                   ? DesignRow(tables, std::span(zeros).first(kDesignRecordSize), 0)
                   : ResearchRow(tables, std::span(zeros).first(kResearchRecordSize), 1);
  // This cut also refuses an unknown key when no row was chosen, as Printed checks keys only on
  // the rows it cuts.
  header = Projected(header, KindOfTable(table), selection.fields);
  std::string out;
  // Cells are written by position, so the header and the rows must hold the same keys in the same
  // order.
  auto line = [&](const Row& row, bool keys) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ',';
      out += CsvField(keys ? row[i].first : ValueText(row[i].second));
    }
    out += "\r\n";
  };
  line(header, true);
  for (const Row& row : rows) line(row, false);
  return out;
}
