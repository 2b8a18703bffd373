#pragma once
// The editing commands of the planet editor: direct changes, in-place edits, copy and paste, the views
// and the save.
#include <array>
#include <cstdint>

#include "edqsr/editor.h"
#include "edqsr/planets/planet_list.h"
#include "platform/key_codes.h"
#include "samp04/field_editor.h"

// Type, Dunno1, Dunno2, Growth, Notes, MaxPop1, MaxPop2, MaxPop3 of one planet; empty on each visit.
struct PlanetClipboard {
  std::array<int16_t, 8> values{};
};

// Runs the command of the key on the current planet (or its owner group). False when the key is not a
// command, or needs a planet and there is none: then nothing is redrawn.
bool RunPlanetCommand(Editor& ed, PlanetList& list, PlanetClipboard& clipboard, KeyCode key);

// Edits one number of the planet in place, in the field's place and width.
void EditPlanetNumber(Editor& ed, PlanetRecord& record, Field field, const NumberField& number);
// Edits the planet's name in place over the panel's first row.
void EditPlanetName(Editor& ed, PlanetRecord& record);
// Writes the planets back with the two notices; a FileError of the write goes to the caller.
void SavePlanets(Editor& ed);
