#pragma once
// Finding, sorting and choosing saved games.
#include <string>

#include "edqsr/editor.h"

// Sets ed.saveFileName from the command-line name (as typed; shown upper-cased), or searches, reads the
// configuration names, proposes a default and runs the picker (Esc there ends the program).
void SelectSaveGame(Editor& ed, const std::string& commandLineName);
void FindSaveGames(Editor& ed);
void SortFileEntries(std::vector<FileEntry>& entries);
int DefaultSaveGame(const std::vector<FileEntry>& entries);  // 1-based index, 0 when none qualifies
void ChooseSaveGame(Editor& ed, ListWindow& window);
std::string NormaliseFileName(const std::string& name);
