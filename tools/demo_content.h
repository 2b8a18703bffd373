#pragma once
// The byte layouts of a game directory, written with invented content. This is the one writer of each
// layout: the demo tool and the test fixtures both build their files here.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "edqsr/game_tables.h"
#include "edqsr/save_game.h"

namespace demo {

using DesignRecord = std::array<uint8_t, kDesignRecordSize>;
using Bytes = std::vector<uint8_t>;

inline constexpr size_t kDemoSaveSize = 60000;
inline constexpr int kDemoPlanetCount = 108;

// Where the fields of a planet record lie (the ones the demo fills in).
namespace planet {
inline constexpr Field kXpos{12, 2}, kYpos{14, 2}, kSortKey7{16, 2}, kMaxPop1{26, 2}, kMaxPop2{28, 2},
    kMaxPop3{30, 2}, kPlanetType{32, 2}, kDunno1{34, 2}, kDunno2{36, 2}, kGrowth{38, 2}, kNotes{40, 2},
    kOwner{54, 2}, kActualPop{58, 2}, kFactories{62, 2}, kProduction{64, 2}, kProduction2{66, 2},
    kShipShare{80, 2}, kMissileBases{94, 2}, kStargate{100, 2}, kShield{104, 2}, kSortKey4{174, 2};
inline constexpr int kFlagWordsOffset = 114;
}  // namespace planet

// Where the fields of a ship design lie.
namespace design {
inline constexpr Field kHullSize{24, 2}, kPicture{26, 2}, kWeaponType1{28, 2}, kWeaponCount1{36, 2},
    kManeuver{44, 2}, kSpecial1{50, 2}, kShield{56, 2}, kJammer{58, 2}, kComputer{60, 2}, kArmour{62, 2},
    kDrive{64, 2}, kHitPoints{66, 2};
}

// Deterministic filler bytes, so that every byte the editor must keep has a recognisable value.
Bytes Filler(size_t size, uint32_t seed);

// A planet record holding only a name (bytes 0-11; the rest zero). The name is taken as given, so a
// test can start a record with a digit, a blank or a zero byte.
PlanetRecord NamedPlanet(std::string_view name);

// Saved-game regions put into a file image at their offsets.
void PutPlanet(Bytes& save, int planet, const PlanetRecord& record);
void PutReserves(Bytes& save, int32_t value);
void PutResearch(Bytes& save, const ResearchRecord& record);
void PutDesign(Bytes& save, int n, const DesignRecord& record);

// A saved game of `size` filler bytes whose planet region holds the named records one after another,
// followed by a record starting with a zero byte.
Bytes SaveWithPlanets(const std::vector<std::string>& names, size_t size = kDemoSaveSize, uint32_t seed = 1);

// A complete invented saved game: 108 planets of all six owners and unowned ones, six ship designs, a
// treasury and research in every field. `variant` (1-9) makes each saved game different.
Bytes DemoSaveGame(int variant);
PlanetRecord DemoPlanet(int variant, int planet);
DesignRecord DemoDesign(int variant, int n);
ResearchRecord DemoResearch(int variant);
int32_t DemoReserves(int variant);

// "config.qsr": a header, then one 20-byte record per entry; an empty entry is a record of zero bytes.
Bytes ConfigFile(const std::vector<std::string>& names);
// "starmap.exe": filler up to the special devices, then name and description of each, zero-terminated.
Bytes StarmapFile(const std::vector<std::pair<std::string, std::string>>& specials);
// "research.lbx": 300 six-byte slot records (an unused slot's first byte is 255) and the technology names.
Bytes ResearchFile(const std::vector<std::string>& techNames, const std::vector<bool>& slotUsed);

// The invented texts of the demo game.
std::vector<std::pair<std::string, std::string>> DemoSpecials();  // 30 pairs
std::vector<std::string> DemoTechNames();                         // 187
std::vector<bool> DemoTechSlots();                                // 300, 187 used; index 0 is slot 1
std::vector<std::string> DemoConfigNames();

// Writes SAVE1.GAM, SAVE2.GAM, SAVE3.GAM, SAVE7.GAM (each newer than the one before), CONFIG.QSR,
// STARMAP.EXE and RESEARCH.LBX into `directory`, creating it if needed. Throws std::runtime_error.
void WriteDemoGame(const std::string& directory);
// Writes bytes to a file, replacing it. Throws std::runtime_error.
void WriteFileBytes(const std::string& path, const Bytes& bytes);

}  // namespace demo
