#pragma once
// The key help box of the ship design screen: rows 18-25, browsing keys in two columns, record-editing
// keys in a third.
#include "platform/text_screen.h"

// Draws the box in the current colours (15 on 1); the third column in 10 on 1; leaves 15 on 1 set.
void DrawShipHelpBox(TextScreen& screen);
