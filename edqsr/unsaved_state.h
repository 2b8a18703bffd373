#pragma once
// Unsaved changes in sight: the window title names the open saved game and what of it is not written yet,
// and a run that ends with changes unwritten says which.
#include <string>

#include "edqsr/editor.h"

// "edqsr - SAVE1.GAM", "edqsr - SAVE1.GAM (unsaved: planets, treasury)"; "edqsr" before a game is open.
std::string WindowTitle(const Editor& ed);
// "unsaved changes not written to SAVE1.GAM: planets, treasury", or "" when everything is written.
std::string UnsavedEndNote(const Editor& ed);
// Brings the window title and the note a signal's end would print up to date; run before every key.
void ShowUnsavedState(Editor& ed);
