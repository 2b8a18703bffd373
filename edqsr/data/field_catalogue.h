#pragma once
// The fields of a saved game known by name: one table per record kind, shared by the dump, the diff,
// --set and the manual page's key list.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edqsr/game_tables.h"
#include "edqsr/record.h"

enum class RecordKind { kPlanet, kDesign, kResearch, kTreasury };

// One numeric field of a kind. `lo`..`hi` is the range the screens keep the field in; `shownLo`..`shownHi`
// the values the screens show in full (a wider number overflows its place, an owner past 5 has no colours).
struct NamedField {
  const char* key;
  Field field;  // within the record
  int64_t lo, hi;
  int64_t shownLo, shownHi;
  const char* oldKey = nullptr;  // the key of an earlier version, still accepted
};

// The numeric fields of a kind in the order the dump shows them. Research fields are the element of
// field 1; element f lies (f - 1) x width further on.
std::span<const NamedField> NumericFields(RecordKind kind);
// The field of a kind by its key (or its old key); nullptr when there is none.
const NamedField* FindField(RecordKind kind, std::string_view key);
// Research fields' element for technology field f (1-6).
Field ResearchElement(const NamedField& nf, int techField);

// The display table that names a field's values (planet types, components, weapons, specials), or nullptr.
const std::vector<std::string>* NameTable(const GameTables& tables, RecordKind kind, std::string_view key);
// Whether the field's values have names: a table, or a research field's technologies.
bool HasValueNames(RecordKind kind, std::string_view key);
// The name of a field's value as the screens show it (UTF-8): its table's entry, the technology of research
// field `techField` for "tech"; nullopt for a value outside its table or a field without names.
std::optional<std::string> ValueName(const GameTables& tables, RecordKind kind, std::string_view key,
                                     int64_t value, int techField = 0);
// The value a name stands for (letter case does not matter): an entry of the field's table, what the
// screens show for it ("NONE"), a technology of the field.
std::optional<int64_t> ValueOfName(const GameTables& tables, RecordKind kind, std::string_view key,
                                   std::string_view utf8Name, int techField = 0);

// A CP437 byte string as UTF-8.
std::string TextOf(std::string_view cp437);
