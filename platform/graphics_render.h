#pragma once
// Turning the graphics screen into terminal output: sixel where the terminal has it, coloured glyph cells
// elsewhere. Pure functions; the terminal presenter sends what they return.
#include <array>
#include <string>

#include "platform/graphics_screen.h"
#include "platform/terminal_render.h"

struct TerminalCaps {
  bool sixel = false;       // the terminal answered the device-attributes query with attribute 4
  bool trueColour = false;  // COLORTERM is truecolor or 24bit: the same as colours == kTrue
  int cols = 80;            // terminal size in cells
  int rows = 25;
  int cellWidth = 0;  // a cell's size in pixels where the terminal reports it; 0 when unknown
  int cellHeight = 0;
  bool erasesInBackground = false;  // bce: erasing fills with the current background; off when unknown
  ColourDepth colours = ColourDepth::k16;
  GlyphSet glyphs = GlyphSet::kUnicode;
};

// A complete frame of the graphics screen (pixels and text layer) for a terminal of these capabilities:
// cursor positioning, colours and cell contents, ready to write.
std::string RenderGraphicsFrame(const GraphicsScreen& screen, const TerminalCaps& caps);

// The screen row (1-based) that each text row 1..30 of the graphics screen is shown on when only
// `screenRows` rows are available: rows holding text keep their order, each on a row of its own, as near
// its place as the rest allows; 0 for a row that cannot be shown. With 30 rows or more, row t is row t.
std::array<int, GraphicsScreen::kTextRows + 1> MapGraphicsTextRows(const GraphicsScreen& screen,
                                                                   int screenRows);
