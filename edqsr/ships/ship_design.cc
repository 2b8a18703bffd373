/*
 * Carries one design record between the saved game and two in-memory copies, of which only the
 * working one is written back. The other functions touch no file: they read or set the name bytes
 * and turn picture and maneuver numbers into text. Numbers out of range give placeholder text
 * instead of indexing a table.
 */
#include "edqsr/ships/ship_design.h"

#include <algorithm>

namespace {
constexpr int kPictureCount = 144;
constexpr int kPicturesPerColour = 24;
constexpr int kVariants = 6;
const char kUnknown[] = "*unknown*";
}  // namespace

void ReadShipDesign(SaveGame& game, int n, DesignCopies& copies) {
  ReadRegion(game, DesignOffset(n), copies.working);
  ReadRegion(game, DesignOffset(n), copies.stored);
}

void WriteShipDesign(SaveGame& game, int n, const ShipDesign& working) {
  WriteRegions(game, {Region{DesignOffset(n), working}});
}

std::string DesignName(const ShipDesign& design) {
  std::string name;
  for (int i = 0; i < kDesignNameLength && design[i] != 0; ++i) name.push_back(static_cast<char>(design[i]));
  return name;
}

void SetDesignName(ShipDesign& design, std::string_view text) {
  text = text.substr(0, kDesignNameLength);
  // Clearing all 12 bytes first leaves no tail of a longer old name and keeps byte 11 NUL even
  // after an 11-character text.
  std::fill(design.begin(), design.begin() + kDesignNameLength + 1, uint8_t{0});
  std::copy(text.begin(), text.end(), design.begin());
}

bool HasNameEnd(const ShipDesign& design) {
  for (int i = 0; i <= kDesignNameLength; ++i) {
    if (design[i] == 0) return true;
  }
  return false;
}

PictureFacts DescribePicture(const GameTables& tables, int picture) {
  PictureFacts facts;
  // The remainder is taken non-negative so a negative number still names a variant 0-5.
  facts.variant = ((picture % kVariants) + kVariants) % kVariants;
  if (picture < 0 || picture >= kPictureCount) {
    facts.colour = kUnknown;
    facts.size = kUnknown;
    return facts;
  }
  facts.known = true;
  // Picture 83: 83 / 24 = 3 gives colour entry 4; 83 % 24 = 11 and 11 / 6 = 1 give size entry 1.
  facts.colour = tables.pictureColourNames[picture / kPicturesPerColour + 1];
  facts.size = tables.hullSizeNames[(picture % kPicturesPerColour) / kVariants];
  return facts;
}

std::string ManeuverClassText(int value) {
  static constexpr const char* kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
  if (value < 0 || value > 9) return "???";
  return kRoman[value];
}
