#include "edqsr/data/field_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "edqsr/empire/research_record.h"
#include "edqsr/planets/planet_record.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "samp04/field_editor.h"
#include "samp04/number_text.h"
#include "samp04/text_util.h"

namespace {

constexpr int kPlanetNameWidth = 10;  // the planet editor's name field

// The text the shell handed over, with one pair of enclosing double quotes taken off.
std::string_view Unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A decimal number, all of the text: optional sign, digits, optional fraction and exponent.
std::optional<double> ParseNumber(std::string_view text) {
  std::string_view t = Unquoted(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const std::optional<double> value = DecimalTextToNumber(t);
  // Far outside every field: it is kept at the range's end like any other large value.
  if (value && std::isinf(*value)) return *value < 0 ? -1e300 : 1e300;
  return value;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  std::string_view t = Unquoted(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::string FieldList(RecordKind kind, bool withName) {
  std::string list = withName ? "name" : "";
  for (const NamedField& nf : NumericFields(kind)) list += (list.empty() ? "" : ", ") + std::string(nf.key);
  return list;
}

const char* KindWord(RecordKind kind) {
  switch (kind) {
    case RecordKind::kPlanet:
      return "planet";
    case RecordKind::kDesign:
      return "design";
    case RecordKind::kResearch:
      return "research field";
    case RecordKind::kTreasury:
      return "treasury";
  }
  return "";
}

// The value a field gets: rounded as the screens round, then kept in the field's range.
int64_t KeptValue(const NamedField& nf, double value, const std::string& where,
                  std::vector<std::string>& notes) {
  const int64_t rounded = RoundToRange(value, INT64_MIN / 2, INT64_MAX / 2);
  const int64_t kept = RoundToRange(value, nf.lo, nf.hi);
  if (rounded != kept) {
    notes.push_back(where + ": " + std::string(nf.key) + " is kept in " + std::to_string(nf.lo) + ".." +
                    std::to_string(nf.hi) + "; " + std::to_string(kept) + " is stored");
  }
  return kept;
}

// A CP437 text from the command line's UTF-8, refused when a character has no CP437 form.
std::string Cp437Text(std::string_view utf8) {
  std::string bytes = Utf8ToCp437(utf8);
  if (Cp437StringToUtf8(bytes) != utf8)
    throw SetRefused("text with a character the PC character set does not have: " + Quoted(utf8));
  return bytes;
}

// The assignment taken apart: kind, selector, field key, value.
struct Parsed {
  RecordKind kind = RecordKind::kTreasury;
  std::string selector;  // number, name, or "*key=value"; empty for the treasury
  bool quotedName = false;
  std::string key;
  std::string value;
};

bool KnownKey(RecordKind kind, std::string_view key) {
  return (key == "name" && (kind == RecordKind::kPlanet || kind == RecordKind::kDesign)) ||
         FindField(kind, key) != nullptr;
}

Parsed Parse(std::string_view text) {
  Parsed p;
  const std::string usage =
      "unknown field " + Quoted(text.substr(0, text.find('='))) +
      " (planet:N.FIELD, planet:\"NAME\".FIELD, planet:*FIELD=V.FIELD, design:N.FIELD, research:FIELD.FIELD, "
      "treasury)";
  auto splitKey = [&](std::string_view rest) {
    const size_t eq = rest.find('=');
    if (eq == std::string_view::npos) throw SetRefused("no value: " + Quoted(text) + " (FIELD=VALUE)");
    p.key = rest.substr(0, eq);
    p.value = rest.substr(eq + 1);
  };
  if (text.starts_with("treasury")) {
    splitKey(text);
    if (p.key != "treasury") throw SetRefused(usage);
    return p;
  }
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) throw SetRefused(usage);
  const std::string_view kindText = text.substr(0, colon);
  if (kindText == "planet") {
    p.kind = RecordKind::kPlanet;
  } else if (kindText == "design") {
    p.kind = RecordKind::kDesign;
  } else if (kindText == "research") {
    p.kind = RecordKind::kResearch;
  } else {
    throw SetRefused(usage);
  }
  std::string_view rest = text.substr(colon + 1);
  if (rest.starts_with('"')) {
    // A quoted name: \" and \\ inside.
    size_t i = 1;
    std::string name;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      name += rest[i];
    }
    if (i + 1 >= rest.size() || rest[i + 1] != '.')
      throw SetRefused("expected \"NAME\".FIELD=VALUE: " + Quoted(text));
    p.selector = name;
    p.quotedName = true;
    rest = rest.substr(i + 2);
  } else if (rest.starts_with('*')) {
    // *key=value. then the field: the filter's value runs to the first dot.
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) throw SetRefused("expected *FIELD=VALUE.FIELD=VALUE: " + Quoted(text));
    p.selector = rest.substr(0, dot);
    rest = rest.substr(dot + 1);
  } else {
    // A number or a bare name (the shell took the quotes): up to the first dot that a known field follows.
    size_t dot = rest.find('.');
    while (dot != std::string_view::npos) {
      std::string_view after = rest.substr(dot + 1);
      if (KnownKey(p.kind, after.substr(0, after.find('=')))) break;
      dot = rest.find('.', dot + 1);
    }
    if (dot == std::string_view::npos) {
      dot = rest.find('.');
      if (dot == std::string_view::npos)
        throw SetRefused("expected " + std::string(kindText) + ":SELECTOR.FIELD=VALUE: " + Quoted(text));
    }
    p.selector = rest.substr(0, dot);
    rest = rest.substr(dot + 1);
  }
  splitKey(rest);
  if (!KnownKey(p.kind, p.key))
    throw SetRefused("unknown " + std::string(KindWord(p.kind)) + " field " + Quoted(p.key) +
                     " (fields: " + FieldList(p.kind, p.kind != RecordKind::kResearch) + ")");
  return p;
}

// The planets the selector names.
std::vector<int> SelectPlanets(const SaveGame& g, const Parsed& p) {
  const int count = g.planetCount;
  std::vector<int> chosen;
  if (!p.quotedName && p.selector.starts_with('*')) {
    const std::string filter = p.selector.substr(1);
    const size_t eq = filter.find('=');
    const NamedField* nf =
        eq == std::string::npos ? nullptr : FindField(RecordKind::kPlanet, filter.substr(0, eq));
    if (!nf) throw SetRefused("expected *FIELD=VALUE with a planet's number field: " + Quoted(p.selector));
    const auto want = ParseInteger(filter.substr(eq + 1));
    if (!want) throw SetRefused("not a whole number: " + Quoted(filter.substr(eq + 1)));
    for (int n = 1; n <= count; ++n)
      if (GetPlanetField(g.planets[n], nf->field) == *want) chosen.push_back(n);
    if (chosen.empty())
      throw SetRefused("no planet has " + filter.substr(0, eq) + " " + std::to_string(*want));
    return chosen;
  }
  if (!p.quotedName) {
    if (const auto number = ParseInteger(p.selector)) {
      if (*number < 1 || *number > count)
        throw SetRefused("no planet " + std::to_string(*number) + " (the saved game has planets 1-" +
                         std::to_string(count) + ")");
      return {static_cast<int>(*number)};
    }
  }
  const std::string name = Cp437Text(p.selector);
  for (int n = 1; n <= count; ++n) {
    // A ten-letter name is followed by the blank of byte 10.
    std::string own = PlanetName(g.planets[n]);
    while (!own.empty() && own.back() == ' ') own.pop_back();
    if (own == name) chosen.push_back(n);
  }
  if (chosen.empty()) throw SetRefused("no planet named " + Quoted(p.selector));
  if (chosen.size() > 1)
    throw SetRefused("planets " + std::to_string(chosen[0]) + " and " + std::to_string(chosen[1]) +
                     " are both named " + Quoted(p.selector) + "; name the planet by its number");
  return chosen;
}

int SelectDesign(const EditableSave& s, const Parsed& p) {
  if (!p.quotedName) {
    if (const auto number = ParseInteger(p.selector)) {
      if (*number < 1 || *number > kDesignCount)
        throw SetRefused("no design " + std::to_string(*number) + " (designs 1-" +
                         std::to_string(kDesignCount) + ")");
      return static_cast<int>(*number);
    }
  }
  const std::string name = Cp437Text(p.selector);
  for (int n = 1; n <= kDesignCount; ++n)
    if (DesignName(s.designs[n]) == name) return n;
  throw SetRefused("no design named " + Quoted(p.selector));
}

int SelectTechField(const GameTables& tables, const Parsed& p) {
  if (const auto number = ParseInteger(p.selector)) {
    if (*number >= 1 && *number <= kTechFieldCount) return static_cast<int>(*number);
  }
  std::string names;
  for (int f = 1; f <= kTechFieldCount; ++f) {
    if (EqualNoCase(tables.techFieldNames[f], p.selector)) return f;
    names += (f > 1 ? ", " : "") + tables.techFieldNames[f];
  }
  throw SetRefused("unknown research field " + Quoted(p.selector) + " (" + names + ", or 1-6)");
}

// A value given by its name in the field's display table (letter case does not matter): a planet type,
// a component, a weapon, a special, a technology of the field.
std::optional<double> TableValue(const GameTables& t, RecordKind kind, const std::string& key,
                                 std::string_view name, int techField) {
  const std::string text = Utf8ToCp437(name);
  const std::vector<std::string>* table = NameTable(t, kind, key);
  if (table) {
    for (size_t i = 0; i < table->size(); ++i)
      if (!(*table)[i].empty() && EqualNoCase((*table)[i], text)) return static_cast<double>(i);
  }
  if (kind == RecordKind::kResearch && key == "tech") {
    for (int level = 0; level <= kTechLevelsPerField; ++level)
      if (EqualNoCase(TechLabel(t, techField, level), text)) return level;
  }
  return std::nullopt;
}

}  // namespace

void LoadEditableSave(EditableSave& save, FileSystem& fs, const std::string& path) {
  LoadPlanets(save.game, fs, path);
  LoadEmpireData(save.game);
  for (int n = 1; n <= kDesignCount; ++n) {
    DesignCopies copies;
    ReadShipDesign(save.game, n, copies);
    save.designs[n] = copies.working;
  }
}

void ApplyAssignment(const GameTables& tables, EditableSave& save, std::string_view assignment,
                     std::vector<std::string>& notes) {
  const Parsed p = Parse(assignment);
  SaveGame& g = save.game;
  const std::string where(assignment);

  if (p.kind == RecordKind::kTreasury) {
    const NamedField& nf = *FindField(RecordKind::kTreasury, "treasury");
    const auto value = ParseNumber(p.value);
    if (!value) throw SetRefused("not a number: " + Quoted(p.value));
    g.planetaryReserves = static_cast<int32_t>(KeptValue(nf, *value, "treasury", notes));
    save.empireChanged = true;
    return;
  }

  if (p.key == "name") {
    std::string text = Cp437Text(Unquoted(p.value));
    if (p.kind == RecordKind::kPlanet) text = TrimText(text);
    const size_t width = p.kind == RecordKind::kPlanet ? kPlanetNameWidth : kDesignNameLength;
    if (text.size() > width) {
      notes.push_back(where + ": a " + KindWord(p.kind) + " name holds " + std::to_string(width) +
                      " characters; " + Quoted(TextOf(text.substr(0, width))) + " is stored");
      text.resize(width);
    }
    if (p.kind == RecordKind::kPlanet) {
      const std::vector<int> planets = SelectPlanets(g, p);
      // As the planet editor's name field: the loader ends the planet table at the first name that does
      // not start with a letter, so such a name would lose this planet and every later one.
      if (!IsLetter(text))
        throw SetRefused("a planet name begins with a letter A-Z or a-z: " + Quoted(TextOf(text)));
      for (int n : planets) SetPlanetName(g.planets[n], text);
      save.planetsChanged = true;
    } else {
      const int n = SelectDesign(save, p);
      SetDesignName(save.designs[n], text);
      save.designChanged[n] = true;
    }
    return;
  }

  const NamedField& nf = *FindField(p.kind, p.key);
  const int techField = p.kind == RecordKind::kResearch ? SelectTechField(tables, p) : 0;
  std::optional<double> value = ParseNumber(p.value);
  if (!value) value = TableValue(tables, p.kind, p.key, Unquoted(p.value), techField);
  if (!value) throw SetRefused("not a number, nor a name of the field's table: " + Quoted(p.value));
  switch (p.kind) {
    case RecordKind::kPlanet: {
      const std::vector<int> planets = SelectPlanets(g, p);
      const int64_t kept = KeptValue(nf, *value, where, notes);
      for (int n : planets) SetPlanetField(g.planets[n], nf.field, static_cast<int>(kept));
      save.planetsChanged = true;
      break;
    }
    case RecordKind::kDesign: {
      const int n = SelectDesign(save, p);
      SetDesignField(save.designs[n], nf.field, static_cast<int>(KeptValue(nf, *value, where, notes)));
      save.designChanged[n] = true;
      break;
    }
    case RecordKind::kResearch: {
      SetField(g.researchRecord, ResearchElement(nf, techField),
               static_cast<int32_t>(KeptValue(nf, *value, where, notes)));
      save.empireChanged = true;
      break;
    }
    case RecordKind::kTreasury:
      break;
  }
}

SaveData WithChanges(const SaveData& before, const EditableSave& save) {
  SaveData after = before;
  const SaveGame& g = save.game;
  for (int n = 1; n <= g.planetCount; ++n)
    std::copy(g.planets[n].begin(), g.planets[n].end(), after.bytes.begin() + g.planetPositions[n]);
  SetField(std::span(after.bytes).subspan(static_cast<size_t>(kReservesOffset), 4), Field{0, 4},
           g.planetaryReserves);
  std::copy(g.researchRecord.begin(), g.researchRecord.end(), after.bytes.begin() + kResearchOffset);
  for (int n = 1; n <= kDesignCount; ++n)
    std::copy(save.designs[n].begin(), save.designs[n].end(), after.bytes.begin() + DesignOffset(n));
  return after;
}

void WriteChanges(EditableSave& save) {
  if (save.planetsChanged) WritePlanets(save.game);
  if (save.empireChanged) WriteEmpireData(save.game);
  for (int n = 1; n <= kDesignCount; ++n)
    if (save.designChanged[n]) WriteShipDesign(save.game, n, save.designs[n]);
}
