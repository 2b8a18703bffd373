#pragma once
// Turning the graphics screen into terminal output: sixel where the terminal has it, coloured glyph cells
// elsewhere. Pure functions; the terminal presenter sends what they return.
#include <string>

#include "platform/graphics_screen.h"

struct TerminalCaps {
  bool sixel = false;      // the terminal answered the device-attributes query with attribute 4
  bool trueColour = false; // COLORTERM is truecolor or 24bit
  int cols = 80;           // terminal size in cells
  int rows = 25;
};

// A complete frame of the graphics screen (pixels and text layer) for a terminal of these capabilities:
// cursor positioning, colours and cell contents, ready to write.
std::string RenderGraphicsFrame(const GraphicsScreen& screen, const TerminalCaps& caps);
