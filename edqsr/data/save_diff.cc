/*
 * Compares two saved games and writes the differences as text, JSON, a table of counts or a list
 * of names. DiffSaves first compares the known fields of planets, treasury, research and designs
 * through a Differ, which marks the bytes that each change accounts for. Only then does it count,
 * region by region and at last over the whole file, the differing bytes that no field explained.
 * The output functions work from the finished SaveDiff alone and never go back to the files.
 */
#include "edqsr/data/save_diff.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "edqsr/data/save_dump.h"
#include "edqsr/empire/research_record.h"
#include "edqsr/planets/planet_record.h"
#include "edqsr/ships/ship_design.h"

namespace {

using Json = nlohmann::ordered_json;

// Collects changes and keeps one mark for each byte that both sides hold in memory. Number and
// Text set marks, and Unexplained both reads and sets them, so every field has to be compared
// before the first count. It keeps references, so both SaveData must outlive it.
class Differ {
 public:
  Differ(const SaveData& a, const SaveData& b)
      : a_(a),
        b_(b),
        common_(std::min(a.bytes.size(), b.bytes.size())),
        commonSize_(std::min(a.size, b.size)),
        explained_(common_, false) {}

  // Compares one field at `offset` in both files; a difference is a change and explains its bytes.
  void Number(const GameTables& tables, RecordKind kind, FieldChange base, int64_t offset, Field f) {
    // `f` is relative to `offset`, the start of the record, and both sides must hold the field in
    // memory.
    const int64_t before = GetField(std::span(a_.bytes).subspan(static_cast<size_t>(offset)), f);
    const int64_t after = GetField(std::span(b_.bytes).subspan(static_cast<size_t>(offset)), f);
    if (before == after) return;
    base.before = before;
    base.after = after;
    // Only for research is base.number a tech field; for a planet or a design it is the record's
    // number and must not reach the name lookup.
    const int techField = kind == RecordKind::kResearch ? base.number : 0;
    // Says that the field has names at all, even if neither of these two values has one; DiffJson
    // then writes null for the missing name.
    base.named = HasValueNames(kind, base.field);
    base.beforeName = ValueName(tables, kind, base.field, before, techField);
    base.afterName = ValueName(tables, kind, base.field, after, techField);
    // Marks the whole width even if a single byte differs: a two-byte field going from 256 to 257
    // changes one byte, and both are marked.
    Explain(offset + f.offset, f.width);
    changes.push_back(std::move(base));
  }

  // A name of `width` bytes at `offset`: its change explains the new text's bytes and the padding that
  // setting that name writes after it (`Pad`), not a byte after the name that holds something else.
  template <typename Pad>
  void Text(FieldChange base, int64_t offset, int width, const std::string& before, const std::string& after,
            const std::string& beforeShown, const std::string& afterShown, Pad pad) {
    // The stored names decide, and the shown ones are only for display. If the names are equal but
    // bytes behind them differ, nothing is marked, and those bytes are counted as other bytes.
    if (before == after) return;
    base.before = TextOf(beforeShown);
    base.after = TextOf(afterShown);
    for (int i = 0; i < width; ++i) {
      const size_t at = static_cast<size_t>(offset + i);
      // Take a design renamed from "Scout" to "Ark", 12 bytes wide. Bytes 0-2 are marked as text,
      // and bytes 3-11 only where the new file holds the padding value 0. A 5 in byte 7 stays
      // unmarked, and counts later if the old file had something else there.
      if (static_cast<size_t>(i) < after.size() || (at < common_ && b_.bytes[at] == pad(i)))
        Explain(offset + i, 1);
    }
    changes.push_back(std::move(base));
  }

  int64_t Unexplained(int64_t begin, int64_t end) {
    int64_t count = 0;
    // The range excludes `end` and is cut to the bytes both sides hold in memory.
    for (int64_t i = begin; i < end && i < static_cast<int64_t>(common_); ++i) {
      const size_t k = static_cast<size_t>(i);
      if (a_.bytes[k] != b_.bytes[k] && !explained_[k]) ++count;
      explained_[k] = true;  // counted once, in the first region that holds it
    }
    // Past the bytes held no region lies: the rest of both files, read a piece at a time.
    const int64_t from = std::max(begin, static_cast<int64_t>(common_)), to = std::min(end, commonSize_);
    // Bytes out here carry no marks, so a second call over the same range would count them again.
    // In DiffSaves only the last call reaches this far.
    if (from < to && !SameFile()) count += DifferingBytes(from, to);
    return count;
  }

  std::vector<FieldChange> changes;

 private:
  void Explain(int64_t offset, int width) {
    // A field reaching past the bytes held in common is marked only as far as they go.
    for (int64_t i = offset; i < offset + width && i < static_cast<int64_t>(common_); ++i)
      explained_[static_cast<size_t>(i)] = true;
  }

  // Two reads of one file (the data before and after changes made in memory, a file compared with
  // itself): the bytes past the regions are the same.
  bool SameFile() const {
    // One shared source means one file. If both are null there is no file to identify, and the
    // bytes have to be compared.
    if (a_.source == b_.source) return a_.source != nullptr;
    if (!a_.source || !b_.source) return false;
    const FileIdentity& x = a_.source->identity;
    const FileIdentity& y = b_.source->identity;
    // An identity of 0 proves nothing, so it never counts as a match. The lengths must agree too,
    // since one file read at two moments may have grown.
    return x.file != 0 && x.device == y.device && x.file == y.file && a_.size == b_.size;
  }

  int64_t DifferingBytes(int64_t from, int64_t to) const {
    constexpr size_t kPiece = 1 << 16;
    std::vector<uint8_t> x(kPiece), y(kPiece);
    int64_t count = 0;
    for (int64_t at = from; at < to;) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(to - at, static_cast<int64_t>(kPiece)));
      // Read through SaveData rather than its source, because one side may hold bytes in memory
      // that the other has to fetch.
      a_.ReadAt(at, std::span(x).first(n));
      b_.ReadAt(at, std::span(y).first(n));
      for (size_t k = 0; k < n; ++k) count += x[k] != y[k];
      at += static_cast<int64_t>(n);
    }
    return count;
  }

  const SaveData& a_;
  const SaveData& b_;
  size_t common_;       // bytes both hold in memory
  int64_t commonSize_;  // bytes both files have
  std::vector<bool> explained_;
};

// The stored name, as the records read it.
std::string Name(std::span<const uint8_t> bytes, bool planet) {
  if (planet) {
    PlanetRecord r;
    std::copy(bytes.begin(), bytes.end(), r.begin());
    return PlanetName(r);
  }
  ShipDesign d;
  std::copy(bytes.begin(), bytes.end(), d.begin());
  return DesignName(d);
}

// The name as the dump shows it.
std::string ShownName(std::span<const uint8_t> bytes, bool planet) {
  return planet ? PlanetNameText(bytes) : Name(bytes, false);
}

std::string ValueText(const DataValue& cell) {
  if (const int64_t* n = std::get_if<int64_t>(&cell)) return std::to_string(*n);
  // Writing the text as JSON also escapes quotes and line breaks inside it, which keeps a change
  // on one line.
  if (const std::string* text = std::get_if<std::string>(&cell)) return Json(*text).dump();  // quoted
  return "null";
}

Json ValueJson(const DataValue& cell) {
  if (const int64_t* n = std::get_if<int64_t>(&cell)) return *n;
  if (const std::string* text = std::get_if<std::string>(&cell)) return *text;
  return nullptr;
}

Json NameJson(const std::optional<std::string>& name) {
  if (name) return *name;
  return nullptr;
}

FieldChange Change(const char* record, int number, std::string name, const char* field) {
  FieldChange c;
  c.record = record;
  c.number = number;
  c.name = std::move(name);
  c.field = field;
  return c;
}

}  // namespace

SaveDiff DiffSaves(const GameTables& tables, const SaveData& a, const SaveData& b) {
  SaveDiff diff;
  diff.sizeBefore = a.size;
  diff.sizeAfter = b.size;
  diff.planetsBefore = a.planetCount;
  diff.planetsAfter = b.planetCount;
  Differ d(a, b);

  // Indexed like kSaveRegions. The number given to `take` must be the region's index there, or
  // changes would be listed beside another region's other bytes.
  std::vector<std::vector<FieldChange>> perRegion(std::size(kSaveRegions));
  auto take = [&](size_t region) {
    perRegion[region] = std::move(d.changes);
    // A moved-from vector has no promised contents, so it is emptied before the next region uses
    // it.
    d.changes.clear();
  };

  // A planet or a design: its name, then its numeric fields.
  auto compareRecord = [&](RecordKind kind, int n, int64_t at) {
    const bool planet = kind == RecordKind::kPlanet;
    const std::span<const uint8_t> was = planet ? a.Planet(n) : a.Design(n);
    const std::span<const uint8_t> now = planet ? b.Planet(n) : b.Design(n);
    FieldChange base;
    base.record = planet ? "planet" : "design";
    base.number = n;
    // The old name goes on each change of the record, even when the name itself changed. All of a
    // renamed planet's changes thus share one label, which ChangedRecords relies on.
    base.name = TextOf(ShownName(was, planet));
    FieldChange name = base;
    name.field = "name";
    // A planet's name is bytes 0-10 (byte 11 is carried), set as the text, NUL bytes, a blank in byte 10;
    // a design's is bytes 0-11, set as the text and NUL bytes.
    constexpr int kPlanetNameEnd = planet_field::kNameBytes - 1;
    auto pad = [planet](int i) -> uint8_t { return planet && i == kPlanetNameEnd - 1 ? ' ' : 0; };
    d.Text(name, at, planet ? kPlanetNameEnd : kDesignNameLength + 1, Name(was, planet), Name(now, planet),
           ShownName(was, planet), ShownName(now, planet), pad);
    for (const NamedField& nf : NumericFields(kind)) {
      FieldChange c = base;
      c.field = nf.key;
      d.Number(tables, kind, c, at, nf.field);
    }
  };

  // The larger count is used, so a planet that only one file counts is compared too: with 40 and
  // 42 planets, numbers 41 and 42 are read from both tables.
  const int planets = std::max(a.planetCount, b.planetCount);
  for (int n = 1; n <= planets; ++n)
    compareRecord(RecordKind::kPlanet, n, kPlanetTable.offset + int64_t{n - 1} * kPlanetRecordSize);
  take(0);

  for (const NamedField& nf : NumericFields(RecordKind::kTreasury))
    d.Number(tables, RecordKind::kTreasury, Change("treasury", 0, "", nf.key), kTreasuryRegion.offset,
             nf.field);
  take(1);

  for (int f = 1; f <= kTechFieldCount; ++f) {
    // Tech fields count from 1, and one beyond the names table gets an empty name.
    const std::string fieldName =
        f < static_cast<int>(tables.techFieldNames.size()) ? tables.techFieldNames[f] : "";
    for (const NamedField& nf : NumericFields(RecordKind::kResearch))
      d.Number(tables, RecordKind::kResearch, Change("research", f, TextOf(fieldName), nf.key),
               kResearchRegion.offset, ResearchElement(nf, f));
  }
  take(2);

  for (int n = 1; n <= kDesignCount; ++n) compareRecord(RecordKind::kDesign, n, DesignOffset(n));
  take(3);

  // Runs after all four comparisons, when the marks are complete. Each region's field changes go
  // out first, then its other bytes are counted.
  for (size_t r = 0; r < std::size(kSaveRegions); ++r) {
    for (FieldChange& c : perRegion[r]) diff.changes.push_back(std::move(c));
    const SaveRegion& region = kSaveRegions[r];
    const int64_t other = d.Unexplained(region.offset, region.offset + region.size);
    if (other > 0) diff.otherBytes.push_back({region.name, other});
  }
  // Asks for the whole file from 0, but the regions are already marked, so only the gaps between
  // them and the bytes past those in memory add to the count. Bytes that only the longer file has
  // are not counted: 1000 against 1200 bytes shows up as the two sizes.
  const int64_t rest = d.Unexplained(0, diff.sizeBefore);
  if (rest > 0) diff.otherBytes.push_back({"rest of the file", rest});
  return diff;
}

std::string RecordLabel(const FieldChange& c) {
  if (c.record == "treasury") return c.record;
  // A tech field goes by its name alone, without the number. Planets and designs get both, as in
  // "planet 7 Sol", or just "planet 7" when the name is empty.
  if (c.record == "research") return c.record + " " + c.name;
  return c.record + " " + std::to_string(c.number) + (c.name.empty() ? "" : " " + c.name);
}

std::string DiffText(const SaveDiff& diff) {
  std::string out;
  if (diff.sizeBefore != diff.sizeAfter)
    out += "file size: " + std::to_string(diff.sizeBefore) + " -> " + std::to_string(diff.sizeAfter) +
           " bytes\n";
  if (diff.planetsBefore != diff.planetsAfter)
    out += "planet count: " + std::to_string(diff.planetsBefore) + " -> " +
           std::to_string(diff.planetsAfter) + "\n";
  for (const FieldChange& c : diff.changes) {
    // The treasury is a record of one field: its name once is enough.
    out += c.record == "treasury" ? c.record : RecordLabel(c) + ": " + c.field;
    auto named = [](const DataValue& v, const std::optional<std::string>& name) {
      return ValueText(v) + (name ? " (" + *name + ")" : "");
    };
    out += " " + named(c.before, c.beforeName) + " -> " + named(c.after, c.afterName) + "\n";
  }
  for (const OtherBytes& o : diff.otherBytes)
    out += o.region + ": " + std::to_string(o.count) + " other byte" + (o.count == 1 ? "" : "s") + " differ" +
           (o.count == 1 ? "s" : "") + "\n";
  return out;
}

std::string DiffJson(const SaveDiff& diff) {
  Json doc = Json::object();
  doc["formatVersion"] = kDataFormatVersion;
  doc["equal"] = diff.Equal();
  doc["size"] = {{"old", diff.sizeBefore}, {"new", diff.sizeAfter}};
  doc["planetCount"] = {{"old", diff.planetsBefore}, {"new", diff.planetsAfter}};
  Json changes = Json::array();
  for (const FieldChange& c : diff.changes) {
    Json j = {{"record", c.record}};
    // There is one treasury, so its changes carry neither number nor name, and a reader of the
    // JSON must not expect those keys.
    if (c.record != "treasury") j["number"] = c.number;
    if (c.record != "treasury") j["name"] = c.name;
    j["field"] = c.field;
    j["old"] = ValueJson(c.before);
    j["new"] = ValueJson(c.after);
    if (c.named) {
      j["oldName"] = NameJson(c.beforeName);
      j["newName"] = NameJson(c.afterName);
    }
    changes.push_back(std::move(j));
  }
  doc["changes"] = std::move(changes);
  Json other = Json::array();
  for (const OtherBytes& o : diff.otherBytes) other.push_back({{"region", o.region}, {"bytes", o.count}});
  doc["otherBytes"] = std::move(other);
  // With `replace`, bytes that are not valid UTF-8 become replacement characters; the default
  // handler would throw and give no output at all.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

namespace {

// The records in the order the diff lists them, each with its count of changed fields.
std::vector<std::pair<std::string, int>> ChangedRecords(const SaveDiff& diff) {
  std::vector<std::pair<std::string, int>> records;
  for (const FieldChange& c : diff.changes) {
    const std::string label = RecordLabel(c);
    // Looks only at the last entry, which is enough because DiffSaves lists a record's changes
    // next to each other. A planet with a new name and two changed numbers gives one entry with
    // count 3.
    if (records.empty() || records.back().first != label) records.emplace_back(label, 0);
    ++records.back().second;
  }
  return records;
}

std::string OtherBytesText(int64_t count) {
  return std::to_string(count) + " other byte" + (count == 1 ? "" : "s");
}

}  // namespace

std::string DiffStat(const SaveDiff& diff) {
  // All lines are gathered before any is written, because the column width depends on the longest
  // label.
  std::vector<std::pair<std::string, std::string>> lines;
  if (diff.sizeBefore != diff.sizeAfter)
    lines.emplace_back("file size",
                       std::to_string(diff.sizeBefore) + " -> " + std::to_string(diff.sizeAfter));
  if (diff.planetsBefore != diff.planetsAfter)
    lines.emplace_back("planet count",
                       std::to_string(diff.planetsBefore) + " -> " + std::to_string(diff.planetsAfter));
  const auto records = ChangedRecords(diff);
  for (const auto& [label, count] : records) lines.emplace_back(label, std::to_string(count));
  int64_t other = 0;
  for (const OtherBytes& o : diff.otherBytes) {
    lines.emplace_back(o.region, OtherBytesText(o.count));
    other += o.count;
  }
  // Without differences the result is empty, not a closing line full of zeros.
  if (lines.empty()) return "";
  size_t width = 0;
  for (const auto& [label, value] : lines) width = std::max(width, label.size());
  std::string out;
  // Short labels are filled up so that the bars line up: beside "planet 3 Sol" with 12 characters,
  // "treasury" with 8 gets 4 blanks.
  for (const auto& [label, value] : lines)
    out += " " + label + std::string(width - label.size(), ' ') + " | " + value + "\n";
  const size_t fields = diff.changes.size();
  // The totals cover records, fields and other bytes; a change of file size or planet count has
  // its own line above but is not counted here.
  out += " " + std::to_string(records.size()) + " record" + (records.size() == 1 ? "" : "s") + " changed, " +
         std::to_string(fields) + " field" + (fields == 1 ? "" : "s") + ", " + OtherBytesText(other) + "\n";
  return out;
}

std::string DiffNames(const SaveDiff& diff) {
  std::string out;
  // A record appears once however many of its fields changed. Regions with other bytes follow,
  // while a different file size or planet count adds no line of its own.
  for (const auto& [label, count] : ChangedRecords(diff)) out += label + "\n";
  for (const OtherBytes& o : diff.otherBytes) out += o.region + "\n";
  return out;
}
