#pragma once
// Edits by field name: planet:12.actualPop=300, planet:"Eskellin".owner=0, planet:*owner=0.maxPop3=300,
// planet:*.actualPop=maxPop3, planet:*owner=0,planetType=8.factories=maxPop3*5, planet:3.missileBases*=2,
// design:3.name="Lancer", treasury+=1000, research:Construction.tech=12. A value is a number, a name of the
// field's table, or arithmetic (+ - * / and parentheses) on numbers and the record's own fields, worked
// out per record; the result is rounded as the screens' number fields round (halves to even) and kept in
// the range the screens keep the field in.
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
void LoadEditableSave(EditableSave& save, FileSystem& fs, const std::string& path,
                      JournalPlayback playback = JournalPlayback::kPlayBack);

// An assignment taken apart: what it names and how, before any saved game is read.
struct Assignment {
  std::string text;  // as given
  RecordKind kind = RecordKind::kTreasury;
  std::string selector;  // a number, a name, or "*" and conditions; empty for the treasury
  bool quotedName = false;
  std::string key;
  char op = '=';  // '=', or '+', '-', '*' for +=, -=, *=
  std::string value;
};

// Throws SetRefused for an assignment that cannot name a field of the game.
Assignment ParseAssignment(std::string_view text);

// Applies one assignment to the in-memory copies. Values kept inside a range, and values the screens
// cannot show in full, are reported in `notes`. Throws SetRefused naming what was wrong; then nothing of
// this assignment is applied.
void ApplyAssignment(const GameTables& tables, EditableSave& save, const Assignment& assignment,
                     std::vector<std::string>& notes);

// Applies the changes of a `--diff --format json` document to the in-memory copies: each field is set to
// the diff's new value where it holds the diff's old value. Returns the changes whose old value does not
// match, one line each; unless `force`, nothing is applied when there is one. Other bytes of the diff are
// not applied (noted). Throws SetRefused for a document that is not such a diff.
std::vector<std::string> ApplyDiffDocument(const GameTables& tables, EditableSave& save,
                                           std::string_view json, bool force,
                                           std::vector<std::string>& notes);

// The file's bytes as they would be after writing the in-memory copies.
SaveData WithChanges(const SaveData& before, const EditableSave& save);

// Writes every changed region in one save (one journal), all or nothing.
void WriteChanges(EditableSave& save);
