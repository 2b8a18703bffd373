#include "edqsr/data/save_dump.h"

#include <nlohmann/json.hpp>

#include "edqsr/empire/research_record.h"

namespace {

using Json = nlohmann::ordered_json;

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

std::string ValueText(const DataValue& cell) {
  if (const int64_t* n = std::get_if<int64_t>(&cell)) return std::to_string(*n);
  if (const std::string* text = std::get_if<std::string>(&cell)) return *text;
  return "";
}

}  // namespace

std::string DumpJson(const GameTables& tables, const SaveData& save) {
  Json doc = Json::object();
  doc["formatVersion"] = kDataFormatVersion;
  // The name as the system gives it (UTF-8 on today's systems); only the game's own texts are CP437.
  doc["game"] = {{"file", save.path},
                 {"size", static_cast<int64_t>(save.bytes.size())},
                 {"planetCount", save.planetCount}};
  auto list = [&](CsvTable table) {
    Json array = Json::array();
    for (const Row& row : Rows(tables, save, table)) array.push_back(RowJson(row));
    return array;
  };
  doc["planets"] = list(CsvTable::kPlanets);
  doc["designs"] = list(CsvTable::kDesigns);
  doc["treasury"] = save.Treasury();
  doc["research"] = list(CsvTable::kResearch);
  // Invalid bytes cannot occur (every text comes from CP437), but a dump must never throw on one.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string DumpCsv(const GameTables& tables, const SaveData& save, CsvTable table) {
  std::vector<Row> rows = Rows(tables, save, table);
  // The header comes from a record of zero bytes, so a game without planets still names the columns.
  const std::vector<uint8_t> zeros(kPlanetRecordSize, 0);
  Row header = table == CsvTable::kPlanets ? PlanetRow(tables, zeros, 0)
               : table == CsvTable::kDesigns
                   ? DesignRow(tables, std::span(zeros).first(kDesignRecordSize), 0)
                   : ResearchRow(tables, std::span(zeros).first(kResearchRecordSize), 1);
  std::string out;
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
