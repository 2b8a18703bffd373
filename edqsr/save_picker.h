#pragma once
// Finding, sorting and choosing saved games.
#include <functional>
#include <string>
#include <vector>

#include "edqsr/editor.h"

// The command-line text as the program shows it: leading blanks removed, a-z upper-cased ("" = no name).
std::string CommandLineName(const std::string& argument);

// The file on disk for a saved game's name: a name without a directory is in the game's directory, and
// every part of it is found without regard to letter case (an exact match wins).
std::string SaveGamePath(const Editor& ed, const std::string& name);

// Opens the saved game that ed.saveFileName and ed.savePath name; throws FileError when it cannot be used
// (and then leaves the open one as it was).
using OpenSaveGame = std::function<void()>;

// The error of a saved game that could not be opened, saying so when the editor may read it but not write.
FileError WithWriteAccessNote(const FileError& error);

// Sets ed.saveFileName from the command-line name (as typed; shown upper-cased), or searches, reads the
// configuration names, proposes a default and runs the picker (Esc there ends the program); then `open`.
// A listed saved game that `open` refuses sends the player back to the list; a named one ends the program
// with the FileError, which says so when the editor lacks write access.
void SelectSaveGame(Editor& ed, const std::string& commandLineName, const OpenSaveGame& open = {});
// The picker over the list built at start-up, on the entry chosen last, until a saved game is chosen that
// `open` takes: ed.saveFileName and ed.savePath then name it. A refused one is not taken; the reason is
// shown beside the list, with the error tone. False on Esc, and then nothing has changed.
bool ChooseListedSaveGame(Editor& ed, const OpenSaveGame& open = {});
void FindSaveGames(Editor& ed);
void SortFileEntries(std::vector<FileEntry>& entries);
int DefaultSaveGame(const std::vector<FileEntry>& entries);  // 1-based index, 0 when none qualifies
void ChooseSaveGame(Editor& ed, ListWindow& window);
std::string NormaliseFileName(const std::string& name);
