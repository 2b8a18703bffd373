#pragma once
// One ship design: 68 bytes at a fixed place in the saved game, named fields over them, and the picture
// rule. Bytes that no field names (12-23, 46-49) are carried through untouched.
#include <cstdint>
#include <string>
#include <string_view>

#include "edqsr/game_tables.h"
#include "edqsr/record.h"
#include "edqsr/save_game.h"
#include "platform/files.h"

using ShipDesign = ByteRecord<kDesignRecordSize>;

// The record's named fields (16-bit signed words).
namespace design_field {
inline constexpr Field kHullSize{24, 2};
inline constexpr Field kPicture{26, 2};
inline constexpr Field kWeaponType[4] = {{28, 2}, {30, 2}, {32, 2}, {34, 2}};
inline constexpr Field kWeaponCount[4] = {{36, 2}, {38, 2}, {40, 2}, {42, 2}};
inline constexpr Field kManeuver{44, 2};
inline constexpr Field kSpecial[3] = {{50, 2}, {52, 2}, {54, 2}};
inline constexpr Field kShield{56, 2};
inline constexpr Field kJammer{58, 2};
inline constexpr Field kComputer{60, 2};
inline constexpr Field kArmour{62, 2};
inline constexpr Field kDrive{64, 2};
inline constexpr Field kHitPoints{66, 2};
}  // namespace design_field

// The ranges the ship design editor's step keys and pick lists keep a field in (the record itself may
// hold any 16-bit value). Picture and hit points are typed and keep to the 16-bit range.
struct DesignFieldRange {
  int min, max;
};
namespace design_range {
inline constexpr DesignFieldRange kHullSize{0, 3};  // Alt-1 to Alt-4
inline constexpr DesignFieldRange kArmour{0, 13};
inline constexpr DesignFieldRange kShield{0, 11};
inline constexpr DesignFieldRange kJammer{0, 10};
inline constexpr DesignFieldRange kDrive{0, 9};  // steps reach 9 although the drives end at 7
inline constexpr DesignFieldRange kComputer{0, 11};
inline constexpr DesignFieldRange kManeuver{0, 9};
inline constexpr DesignFieldRange kWeaponType{0, 63};
inline constexpr DesignFieldRange kWeaponCount{0, 99};
inline constexpr DesignFieldRange kSpecial{0, 30};
}  // namespace design_range

inline constexpr int kDesignNameLength = 11;  // bytes 0-10 are shown; byte 11 only ends the name

// The design being shown, twice: the working copy that commands change and that alone is written, and
// the stored copy exactly as last read, shown only in the raw view.
struct DesignCopies {
  ShipDesign working{};
  ShipDesign stored{};
};

// The six designs, back to back; nothing else addresses a design.
struct DesignRegion {
  static constexpr int64_t kOffset = kDesignTable.offset;
  static constexpr int kCount = kDesignCount;
  static constexpr int64_t kEnd = kOffset + kCount * kDesignRecordSize;
};
static_assert(DesignRegion::kEnd == kMinSaveGameSize);

// File offset of design n (1-6).
inline int64_t DesignOffset(int n) { return DesignRegion::kOffset + int64_t(n - 1) * kDesignRecordSize; }

// Reads design n into the working copy, then again into the stored copy.
void ReadShipDesign(SaveGame& game, int n, DesignCopies& copies);
// Writes the working copy as design n: a checked, flushed write of those 68 bytes only.
void WriteShipDesign(SaveGame& game, int n, const ShipDesign& working);

// Bytes 0-10 up to the first NUL among them.
std::string DesignName(const ShipDesign& design);
// Bytes 0-10 get the text (at most 11 characters), the rest of bytes 0-11 NUL, so the name keeps its end.
void SetDesignName(ShipDesign& design, std::string_view text);
// True when one of bytes 0-11 is NUL.
bool HasNameEnd(const ShipDesign& design);

inline int16_t GetDesignField(const ShipDesign& d, Field f) { return static_cast<int16_t>(GetField(d, f)); }
inline void SetDesignField(ShipDesign& d, Field f, int value) { SetField(d, f, value); }

// What a picture number stands for.
struct PictureFacts {
  std::string colour;  // "*unknown*" outside 0-143
  std::string size;    // "*unknown*" outside 0-143
  int variant = 0;     // 0-5, for any number
  bool known = false;  // inside 0-143, where colour and size have names
};
PictureFacts DescribePicture(const GameTables& tables, int picture);

// The roman numeral of maneuver class value + 1, or "???" outside classes 1-10.
std::string ManeuverClassText(int value);
