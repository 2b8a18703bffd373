#include "edqsr/empire/research_record.h"

std::string TechLabel(const GameTables& tables, int field, int value) {
  if (value == 0) return "Nothing";
  if (value < 0 || value > kTechLevelsPerField) return "Advanced Tech?";
  const size_t slot = static_cast<size_t>(TechSlot(field, value));
  const int index = slot < tables.techIndex.size() ? tables.techIndex[slot] : 0;
  if (index == 0) return "NULL, DUNNO";
  // A data file with more slots than names has no text for the rest.
  if (index < 0 || static_cast<size_t>(index) >= tables.techNames.size()) return "";
  return tables.techNames[static_cast<size_t>(index)];
}
