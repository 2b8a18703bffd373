/*
 * Reads and writes the name at the start of a planet record.
 */
#include "edqsr/planets/planet_record.h"

#include <algorithm>

namespace {
constexpr int kNameTextBytes = 11;  // byte 11 is never part of the name
constexpr int kNameFieldWidth = 10;
}  // namespace

std::string PlanetName(const PlanetRecord& record) {
  auto begin = record.begin() + planet_field::kNameOffset;
  auto end = std::find(begin, begin + kNameTextBytes, uint8_t{0});
  return std::string(begin, end);
}

void SetPlanetName(PlanetRecord& record, std::string_view text) {
  text = text.substr(0, kNameFieldWidth);
  auto name = record.begin() + planet_field::kNameOffset;
  std::fill(name, name + kNameFieldWidth, uint8_t{0});
  std::copy(text.begin(), text.end(), name);
  // A ten-character name has no NUL before this blank, so PlanetName returns it with the blank at
  // its end.
  name[kNameFieldWidth] = ' ';
}
