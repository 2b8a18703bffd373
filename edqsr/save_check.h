#pragma once
// What the three editors share around a save: telling the user about the file, and the choice offered
// when another program changed the saved game since it was loaded.
#include <functional>
#include <string>

#include "edqsr/editor.h"

// Thrown out of an editor once the saved game was loaded again: the main menu takes over from there.
struct GameReloaded {};

// Loads the saved game at ed.savePath (planets, then treasury and research) and tells what the load found
// (a journal played back or left).
void LoadSaveGame(Editor& ed);

// A saved game was loaded: the editors' changes so far can no longer be undone.
void ForgetChanges(Editor& ed);

// Tells the user something about the file: a box over the screen until a key is pressed, when a person is
// at the terminal; the text is also kept for the end of the run (printed on stderr).
void TellUser(Editor& ed, const std::string& text);

// Runs a save. When the file changed under the editor, nothing was written: a person is told so and asked
// whether to load the file again, dropping the changes (Y: the game is reloaded and GameReloaded thrown), or
// to keep editing (N: returns false, the screen as it was). Without a person the SaveConflict goes on to
// end the run. Returns true when the save was written.
bool SaveChecked(Editor& ed, const std::function<void()>& save);
