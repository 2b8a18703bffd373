#pragma once
// The key help and the notes under the main data screen (rows 11-24).
#include "platform/text_screen.h"

// Writes rows 11-24 from column 1 in their colours (no line end after row 24, so nothing scrolls);
// leaves the colours at 15 on 1.
void DrawMainDataHelp(TextScreen& screen);
