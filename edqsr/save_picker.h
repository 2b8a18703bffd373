#pragma once
// Finding, sorting and choosing saved games.
#include <string>
#include <vector>

#include "edqsr/editor.h"

// The command-line text as the program shows it: leading blanks removed, a-z upper-cased ("" = no name).
std::string CommandLineName(const std::string& argument);

// The file on disk for a saved game's name: a name without a directory is in the game's directory, and
// every part of it is found without regard to letter case (an exact match wins).
std::string SaveGamePath(const Editor& ed, const std::string& name);

// Sets ed.saveFileName from the command-line name (as typed; shown upper-cased), or searches, reads the
// configuration names, proposes a default and runs the picker (Esc there ends the program).
void SelectSaveGame(Editor& ed, const std::string& commandLineName);
// The picker over the list built at start-up, on the entry chosen last. True when a saved game was chosen:
// ed.saveFileName and ed.savePath then name it. Esc changes nothing.
bool ChooseListedSaveGame(Editor& ed);
void FindSaveGames(Editor& ed);
void SortFileEntries(std::vector<FileEntry>& entries);
int DefaultSaveGame(const std::vector<FileEntry>& entries);  // 1-based index, 0 when none qualifies
void ChooseSaveGame(Editor& ed, ListWindow& window);
std::string NormaliseFileName(const std::string& name);
