#pragma once
// The key help box of the planet editor: rows 2-14, columns 1-56, the commands in two columns.
#include "platform/text_screen.h"

// Draws the box in 15 on 1 (one line in 10 on 1); leaves 15 on 1 set.
void ShowPlanetKeyHelp(TextScreen& screen);
