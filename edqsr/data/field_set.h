#pragma once
// Edits by field name: planet:12.actualPop=300, planet:"Eskellin".owner=0, planet:*owner=0.maxPop3=300,
// design:3.name="Lancer", treasury=1000000, research:Construction.tech=12. Values are read as the screens'
// number fields read them (rounded, halves to even) and kept in the range the screens keep the field in.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "edqsr/data/save_data.h"
#include "edqsr/save_game.h"
#include "edqsr/ships/ship_design.h"

// An assignment that names nothing the game has, or holds a value that is not one.
class SetRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The game loaded for editing, as the screens hold it: the planets and the empire data in SaveGame, and
// the six designs.
struct EditableSave {
  SaveGame game;
  std::array<ShipDesign, kDesignCount + 1> designs{};  // design n in slot n
  bool planetsChanged = false;
  bool empireChanged = false;
  std::array<bool, kDesignCount + 1> designChanged{};
};

// Opens the file for reading and writing with the screens' checks (FileError) and reads every region.
// `save.game.backup` set beforehand carries over.
void LoadEditableSave(EditableSave& save, FileSystem& fs, const std::string& path);

// Applies one assignment to the in-memory copies. Values kept inside a range are reported in `notes`.
// Throws SetRefused naming what was wrong; then nothing of this assignment is applied.
void ApplyAssignment(const GameTables& tables, EditableSave& save, std::string_view assignment,
                     std::vector<std::string>& notes);

// The file's bytes as they would be after writing the in-memory copies.
SaveData WithChanges(const SaveData& before, const EditableSave& save);

// Writes each changed region through the editors' own write paths.
void WriteChanges(EditableSave& save);
