#pragma once
// Turning the graphics screen into terminal output: sixel where the terminal has it, coloured glyph cells
// elsewhere. Pure functions; the terminal presenter sends what they return.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// One cell of the star map as cells show it: its character (Unicode) and colours, foreground 0-15 and
// background 0, or the pointer's yellow on the one cell at the pointer's centre.
struct GraphicsCell {
  char32_t ch = U' ';
  int fg = 0;
  int bg = 0;
  bool operator==(const GraphicsCell&) const = default;
};

// The one rule from pixels to cells, for every display that shows the map in cells: `cols` x `rows` cells
// (cut to 80 x 30, rows scaled), the text layer where it is written and keeps its rows, else one glyph of
// the set for the pixels under the cell in the colour that covers most of them. The pointer's arms are
// left out (they would blur into the planets beside it); the cell at its centre has the background.
std::vector<GraphicsCell> GraphicsCells(const GraphicsScreen& screen, int cols, int rows, GlyphSet glyphs);

// A complete frame of the graphics screen (pixels and text layer) for a terminal of these capabilities:
// cursor positioning, colours and cell contents, ready to write.
std::string RenderGraphicsFrame(const GraphicsScreen& screen, const TerminalCaps& caps);

// Keeps the picture the terminal shows, so that a frame after it sends only the cells that changed: glyph
// cells, or in sixel form cell-aligned patches of the image, which need the cell size in pixels (without
// it the image is placed by the terminal's own cell size and only a whole image lines up).
class GraphicsFrameRenderer {
 public:
  std::string Render(const GraphicsScreen& screen, const TerminalCaps& caps);
  // The terminal's picture is unknown (start, resize, resume, after text): the next frame is complete.
  void Invalidate() { known_ = false; }
  // Takes the picture without sending it (the terminal cannot show it now); RenderAgain sends it later.
  void Keep(const GraphicsScreen& screen);
  // The frame again as it was last given, complete (after a resize or a resume).
  std::string RenderAgain(const TerminalCaps& caps);

 private:
  std::string Full(const GraphicsScreen& screen, const TerminalCaps& caps);
  std::string PatchGlyphs(const GraphicsScreen& screen, const std::vector<uint8_t>& dirty);
  std::string PatchSixel(const std::vector<uint16_t>& textBefore, const std::vector<uint8_t>& dirty);

  // shown_ was last brought up to date from synced_ when it had made syncedWrites_ pixel writes.
  void Synced(const GraphicsScreen& screen) {
    synced_ = &screen;
    syncedWrites_ = screen.Writes();
  }

  bool known_ = false;
  const GraphicsScreen* synced_ = nullptr;
  uint64_t syncedWrites_ = 0;
  TerminalCaps caps_;
  std::unique_ptr<GraphicsScreen> shown_;  // made on the first frame
  std::array<int, GraphicsScreen::kTextRows + 1> rowOf_{};
  std::vector<uint32_t> glyphs_;  // glyph form: what each cell of the grid shows, code point and colour
  int penFg_ = -1;                // the foreground in force on black; -1 when unknown
};

// The screen row (1-based) that each text row 1..30 of the graphics screen is shown on when only
// `screenRows` rows are available: rows holding text keep their order, each on a row of its own, as near
// its place as the rest allows; 0 for a row that cannot be shown. With 30 rows or more, row t is row t.
std::array<int, GraphicsScreen::kTextRows + 1> MapGraphicsTextRows(const GraphicsScreen& screen,
                                                                   int screenRows);
