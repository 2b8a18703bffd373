#pragma once
// The fields of a planet record that the editor knows. Every other byte is carried through untouched,
// because the record is always read and written whole.
#include <string>
#include <string_view>

#include "edqsr/record.h"
#include "edqsr/save_game.h"

namespace planet_field {
inline constexpr int kNameOffset = 0;
inline constexpr int kNameBytes = 12;
inline constexpr Field kXpos{12, 2};
inline constexpr Field kYpos{14, 2};
inline constexpr Field kSortKey7{16, 2};  // not interpreted; the key of sort mode 7
inline constexpr Field kMaxPop1{26, 2};
inline constexpr Field kMaxPop2{28, 2};
inline constexpr Field kMaxPop3{30, 2};
inline constexpr Field kPlanetType{32, 2};
inline constexpr Field kDunno1{34, 2};
inline constexpr Field kDunno2{36, 2};
inline constexpr Field kGrowth{38, 2};
inline constexpr Field kNotes{40, 2};
inline constexpr Field kOwner{54, 2};
inline constexpr Field kActualPop{58, 2};
inline constexpr Field kFactories{62, 2};
inline constexpr Field kProduction{64, 2};
inline constexpr Field kProduction2{66, 2};
inline constexpr Field kShipShare{80, 2};
inline constexpr Field kDefenseShare{82, 2};
inline constexpr Field kIndustryShare{84, 2};
inline constexpr Field kPlanetShare{86, 2};
inline constexpr Field kScienceShare{88, 2};
inline constexpr Field kMissileBases{94, 2};
inline constexpr Field kStargate{100, 2};
inline constexpr Field kShield{104, 2};
inline constexpr int kFlagWordsOffset = 114;
inline constexpr int kFlagWordCount = 16;
inline constexpr Field kSortKey4{174, 2};  // not interpreted; the key of sort mode 4
}  // namespace planet_field

// The ranges the planet editor's step and toggle keys keep a field in (values read from the file may lie
// outside them). Every other number is kept in the 16-bit range of the typed fields.
struct PlanetFieldRange {
  int min, max;
};
namespace planet_range {
inline constexpr PlanetFieldRange kPlanetType{0, 13};  // F1, F2
inline constexpr PlanetFieldRange kNotes{0, 6};        // F3, F4
inline constexpr PlanetFieldRange kGrowth{0, 3};       // F5: a step past 3 gives 1
inline constexpr PlanetFieldRange kStargate{0, 1};     // F6
}  // namespace planet_range

inline int16_t GetPlanetField(const PlanetRecord& record, Field f) {
  return static_cast<int16_t>(GetField(record, f));
}
inline void SetPlanetField(PlanetRecord& record, Field f, int value) { SetField(record, f, value); }

// The first 11 bytes of the name, cut before the first NUL byte.
std::string PlanetName(const PlanetRecord& record);
// Bytes 0-9 get the text (at most 10 characters) padded with NUL bytes, byte 10 a blank; byte 11 is kept.
void SetPlanetName(PlanetRecord& record, std::string_view text);
