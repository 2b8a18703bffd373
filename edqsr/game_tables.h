#pragma once
// The display tables: saved-game names from the game's configuration file, the program's built-in tables
// and the texts taken from the game's data files. Filled once per run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "samp04/pick_list.h"

// Where the texts lie in the game's files.
inline constexpr size_t kConfigFirstRecord = 34;  // config.qsr: 20-byte name records from here
inline constexpr size_t kConfigRecordSize = 20;
inline constexpr int kConfigSlots = 8;
inline constexpr size_t kSpecialTextsOffset = 232412;  // starmap.exe: name, description, name, ...
inline constexpr int kSpecialCount = 30;
inline constexpr size_t kTechNamesOffset = 2416;  // research.lbx: zero-terminated names
inline constexpr int kTechNameCount = 187;
inline constexpr size_t kTechSlotsOffset = 612;  // research.lbx: 6-byte slot records
inline constexpr size_t kTechSlotSize = 6;
inline constexpr int kTechSlotCount = 300;
inline constexpr uint8_t kNoTechnology = 255;  // first byte of an empty slot

struct GameTables {
  // Data files that exist but could not be read, in plain words naming them (their texts stay empty).
  std::vector<std::string> problems;
  // The game's data files that were not found: the special devices' names and texts (starmap.exe) or the
  // technologies' names (research.lbx) are then unknown, not empty.
  bool starmapMissing = false;
  bool researchMissing = false;
  // Saved-game names 1-8, each 20 characters; a slot no name was read into holds 20 zero bytes.
  std::array<std::string, 9> configNames{};

  // Built-in (LoadStaticTables). Index 0 of the 1-based tables is unused.
  std::vector<std::string> techFieldNames = std::vector<std::string>(7);      // 1-6
  std::vector<std::string> planetTypeNames = std::vector<std::string>(15);    // 0-14
  std::vector<std::string> planetNoteNames = std::vector<std::string>(11);    // 0-10
  std::vector<std::string> planetGrowthNames = std::vector<std::string>(5);   // 0-4
  std::vector<std::string> weaponNames = std::vector<std::string>(64);        // 0-63
  std::vector<std::string> computerNames = std::vector<std::string>(12);      // 0-11
  std::vector<std::string> driveNames = std::vector<std::string>(8);          // 0-7
  std::vector<std::string> armourNames = std::vector<std::string>(14);        // 0-13
  std::vector<int16_t> armourBonus = std::vector<int16_t>(14);                // 0-13
  std::vector<std::string> shieldNames = std::vector<std::string>(12);        // 0-11
  std::vector<std::string> jammerNames = std::vector<std::string>(11);        // 0-10
  std::vector<std::string> hullSizeNames = std::vector<std::string>(4);       // 0-3
  std::vector<int16_t> hullDefaultHits = std::vector<int16_t>(4);             // 0-3
  std::vector<std::string> pictureColourNames = std::vector<std::string>(7);  // 1-6

  // From the game's data files (LoadGameTexts).
  std::vector<std::string> specialNames = std::vector<std::string>(31);  // 0-30
  std::vector<std::string> specialTexts = std::vector<std::string>(31);  // 0-30
  std::vector<std::string> techNames = std::vector<std::string>(188);    // 1-187
  std::vector<int16_t> techIndex = std::vector<int16_t>(301);            // 1-300

  // The tables the pick list shows, by kind.
  PickListNames PickNames() const {
    PickListNames n;
    n.tables = {&weaponNames, &armourNames,   &shieldNames, &jammerNames,
                &driveNames,  &computerNames, &specialNames};
    n.specialTexts = &specialTexts;
    n.techNames = &techNames;
    n.techIndex = &techIndex;
    return n;
  }
};

// Fills the built-in tables.
void LoadStaticTables(GameTables& tables);
// Reads "starmap.exe" and "research.lbx" from `directory` (names matched without regard to case).
// Missing or short files give empty texts.
void LoadGameTexts(GameTables& tables, FileSystem& fs, const std::string& directory);
// What to tell when data files were not found in `directory`: which, and what is left out; "" for none.
std::string MissingGameTextsNotice(const GameTables& tables, const std::string& directory);
// Reads "config.qsr" from `directory`.
void ReadConfigNames(GameTables& tables, FileSystem& fs, const std::string& directory);
