#pragma once
// The research record: six parallel arrays, one element per technology field 1-6 (in the order of
// techFieldNames). Only PointsLeft and CurrentTech are shown and edited; the rest is carried byte for byte.
#include <string>

#include "edqsr/game_tables.h"
#include "edqsr/record.h"
#include "edqsr/save_game.h"

inline constexpr int kTechFieldCount = 6;
inline constexpr int kTechLevelsPerField = 50;

// One of the six arrays; element f (1-6) is a Field.
struct ResearchArray {
  int offset;
  int width;
  constexpr Field operator()(int field) const { return Field{offset + width * (field - 1), width}; }
};

inline constexpr ResearchArray FieldWordsA{0, 2};
inline constexpr ResearchArray Allocation{12, 2};   // per cent of research; not shown
inline constexpr ResearchArray PointsLeft{24, 4};   // points until the current technology is done
inline constexpr ResearchArray CurrentTech{48, 2};  // level 1-50 within the field, 0 for none
inline constexpr ResearchArray FieldLongsB{60, 4};
inline constexpr ResearchArray FieldWordsC{84, 2};

// The technology tables' slot (1-300) of level 1-50 in field 1-6.
constexpr int TechSlot(int field, int level) { return (field - 1) * kTechLevelsPerField + level; }

// The text shown for CurrentTech = value in the field: "Nothing", the technology's name, "NULL, DUNNO" for
// an empty slot, or "Advanced Tech?" for a value outside 0-50.
std::string TechLabel(const GameTables& tables, int field, int value);
