#pragma once
// The Windows console's own cell records for what the screens show, when it is drawn with cells rather
// than escape sequences: the shared decisions and the shared star-map rule, turned into CHAR_INFO.
#include <windows.h>

#include <vector>

#include "platform/graphics_screen.h"
#include "platform/terminal_decisions.h"
#include "platform/text_screen.h"

// The console's attribute for a cell: the PC's own layout (blue 1, green 2, red 4, bright 8; background
// above). Without colour only the highlight shows, as reverse video. The console cannot blink; blinking
// text shows steady.
WORD ConsoleAttribute(int fg, int bg, ColourDepth colours);

// 80 x 25 records of the text screen as a window shows it through `view`, blanks below the view.
std::vector<CHAR_INFO> ConsoleTextCells(const TextScreen& text, const ScreenView& view, ColourDepth colours);

// 80 x 25 records of the star map in `rows` rows of cells, by the shared rule.
std::vector<CHAR_INFO> ConsoleMapCells(const GraphicsScreen& screen, int rows, ColourDepth colours,
                                       GlyphSet glyphs);

// 80 x 25 records holding the too-small notice for a window of cols x rows, in its top left corner.
std::vector<CHAR_INFO> ConsoleNoticeCells(int cols, int rows);
