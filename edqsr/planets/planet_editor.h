#pragma once
#include "edqsr/editor.h"

// The planet editor screen: the sortable list, the detail panel and the editing commands. Returns on Esc
// (window.accepted = 0); Ctrl-Q throws ProgramExit.
void RunPlanetEditor(Editor& ed, ListWindow& window);
