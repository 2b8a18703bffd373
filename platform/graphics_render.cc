#include "platform/graphics_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/terminal_render.h"

namespace {

constexpr int kCellW = GraphicsScreen::kWidth / GraphicsScreen::kTextCols;   // 8
constexpr int kCellH = GraphicsScreen::kHeight / GraphicsScreen::kTextRows;  // 16
constexpr int kTextColour = 15;

// The part of the 80 x 30 cell grid a terminal shows: columns one to one (cut at the terminal's width),
// rows scaled when the terminal has fewer than 30.
struct Grid {
  int cols;
  int rows;
  int PixelTop(int row) const { return row * GraphicsScreen::kHeight / rows; }  // 0-based grid row
};

Grid GridFor(const TerminalCaps& caps, int spareRows) {
  return Grid{std::clamp(caps.cols, 1, GraphicsScreen::kTextCols),
              std::clamp(caps.rows - spareRows, 1, GraphicsScreen::kTextRows)};
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, col);
  out += 'H';
}

// Foreground and background as SGR parameters: exact colours where the terminal has them, else the
// sixteen ANSI colours (whose order swaps the PC's red and blue bits); with eight, bright as bold; with
// none, a coloured background as reverse video.
void SetColours(std::string& out, int fg, int bg, const TerminalCaps& caps) {
  auto ansi = [](int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); };
  out += "\x1b[";
  if (caps.colours == ColourDepth::kNone) {
    out += bg != 0 ? "0;7m" : "0m";
    return;
  }
  if (caps.colours == ColourDepth::k8) {
    out += fg >= 8 ? "0;1;" : "0;";
    AppendNumber(out, 30 + ansi(fg & 7));
    out += ';';
    AppendNumber(out, 40 + ansi(bg & 7));
    out += 'm';
    return;
  }
  if (caps.trueColour) {
    const Rgb& b = kVgaPalette[bg];
    out += SgrForeground(fg, true);  // white as its 256-colour entry, the shorter
    out += ";48;2;" + std::to_string(b.r) + ';' + std::to_string(b.g) + ';' + std::to_string(b.b);
  } else {
    AppendNumber(out, (fg >= 8 ? 90 : 30) + ansi(fg));
    out += ';';
    AppendNumber(out, (bg >= 8 ? 100 : 40) + ansi(bg));
  }
  out += 'm';
}

// Blanks what lies outside the grid, so nothing of an earlier screen stays beside or below the map.
void ClearOutside(std::string& out, const Grid& grid, const TerminalCaps& caps) {
  if (caps.cols > grid.cols) {
    out += "\x1b[0m";
    for (int r = 1; r <= grid.rows; ++r) {
      MoveTo(out, r, grid.cols + 1);
      out += "\x1b[K";
    }
  }
  if (caps.rows > grid.rows) {
    out += "\x1b[0m";
    MoveTo(out, grid.rows + 1, 1);
    out += "\x1b[J";
  }
}

// One terminal cell of the glyph form, packed as code point << 8 | colour, kOnPointer added to the colour
// for the pointer's cell. A text cell's code point is kTextGlyph + its CP437 byte.
constexpr uint32_t kTextGlyph = 0x110000;
constexpr uint32_t kBlankGlyph = uint32_t(' ') << 8;
constexpr uint32_t kOnPointer = 0x10;

// The star map's pointer: a diagonal cross in yellow, arms 4 to 7 pixels out from a planet's centre. In
// cells it would blur into the planets beside it, so the glyph form leaves its pixels out and shows the
// cell at its centre in black on yellow instead, the only cell with a background (reverse video without
// colour). Where it moves, a
// pixel at distance 4 changes in the centre cell, so a redraw of changed cells redraws that one too.
constexpr int kPointerColour = 14;
using Pointers = std::vector<std::pair<int, int>>;

bool PointerAt(const GraphicsScreen& screen, int cx, int cy) {
  if (cx < 7 || cy < 7 || cx + 7 >= GraphicsScreen::kWidth || cy + 7 >= GraphicsScreen::kHeight) return false;
  for (int d = 4; d <= 7; ++d) {
    if (screen.Pixel(cx - d, cy - d) != kPointerColour || screen.Pixel(cx - d, cy + d) != kPointerColour ||
        screen.Pixel(cx + d, cy - d) != kPointerColour || screen.Pixel(cx + d, cy + d) != kPointerColour)
      return false;
  }
  return true;
}

// The pointers whose top-left arm's tip is on a row in [yFrom, yTo): those that reach the pixel rows
// [yFrom + 14, yTo) are all among them.
Pointers FindPointers(const GraphicsScreen& screen, int yFrom = 0, int yTo = GraphicsScreen::kHeight) {
  Pointers found;
  const uint8_t* pixels = screen.Pixels().data();
  // Found by the top-left arm's tip, 7 pixels up and left of the centre.
  for (int y = std::max(yFrom, 0); y + 14 < GraphicsScreen::kHeight && y < yTo; ++y) {
    const uint8_t* row = pixels + size_t(y) * GraphicsScreen::kWidth;
    const uint8_t* end = row + GraphicsScreen::kWidth - 14;
    for (const uint8_t* p = row;
         (p = static_cast<const uint8_t*>(std::memchr(p, kPointerColour, size_t(end - p)))); ++p) {
      const int x = int(p - row);
      if (PointerAt(screen, x + 7, y + 7)) found.push_back({x + 7, y + 7});
    }
  }
  return found;
}

bool OnPointer(const Pointers& pointers, int x, int y) {
  for (auto [cx, cy] : pointers) {
    int dx = x - cx, dy = y - cy;
    if ((dx == dy || dx == -dy) && std::abs(dx) >= 4 && std::abs(dx) <= 7) return true;
  }
  return false;
}

uint32_t PixelCell(const GraphicsScreen& screen, const Grid& grid, int row, int col, GlyphSet glyphs,
                   const Pointers& pointers) {
  const int x0 = col * kCellW;
  const int y0 = grid.PixelTop(row);
  const int y1 = grid.PixelTop(row + 1);
  const uint8_t* pixels = screen.Pixels().data();
  int counts[16] = {};
  // Braille: two columns of four dots; a dot is lit when any pixel under it is not black.
  static constexpr int kDotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  int bits = 0;
  for (int j = 0; j < 4; ++j) {
    const int dy0 = y0 + j * (y1 - y0) / 4;
    const int dy1 = y0 + (j + 1) * (y1 - y0) / 4;
    for (int i = 0; i < 2; ++i) {
      for (int y = dy0; y < dy1; ++y) {
        const uint8_t* row = pixels + size_t(y) * GraphicsScreen::kWidth;
        for (int x = x0 + i * kCellW / 2; x < x0 + (i + 1) * kCellW / 2; ++x) {
          int c = row[x];
          if (c != 0 && !(c == kPointerColour && !pointers.empty() && OnPointer(pointers, x, y))) {
            ++counts[c];
            bits |= kDotBit[i][j];
          }
        }
      }
    }
  }
  bool pointer = false;
  for (auto [cx, cy] : pointers) pointer = pointer || (cx >= x0 && cx < x0 + kCellW && cy >= y0 && cy < y1);
  // The pointer's cell over empty space: a black cross on yellow, unlike any planet.
  if (bits == 0) return pointer ? uint32_t('X') << 8 | kOnPointer : kBlankGlyph;
  // The colour that covers most of the lit pixels; a tie goes to the lower number.
  int best = 1;
  for (int c = 2; c < 16; ++c) {
    if (counts[c] > counts[best]) best = c;
  }
  const bool top = bits & 0x1B, bottom = bits & 0xE4;  // dots of rows 1-2, rows 3-4
  uint32_t cp = 0x2800 + uint32_t(bits);
  if (glyphs == GlyphSet::kNoBraille) cp = top && bottom ? 0x2588 : top ? 0x2580 : 0x2584;  // half-blocks
  if (glyphs == GlyphSet::kAscii) cp = top && bottom ? ':' : top ? '\'' : '.';
  // On the pointer's yellow the planet is drawn in black: as a small square in the half-block set, where a
  // full block would hide the yellow and a half block look like a yellow planet's on black.
  if (pointer && glyphs == GlyphSet::kNoBraille) cp = 0x25A0;
  return cp << 8 | (pointer ? kOnPointer : uint32_t(best));
}

// The colours of a packed cell.
int CellFg(uint32_t cell) { return int(cell & 0x0F); }
int CellBg(uint32_t cell) { return (cell & kOnPointer) ? kPointerColour : 0; }

// The text row shown on each grid row and column (0-based), 0 where none is: the last of the rows
// mapped there that has text in that column.
std::vector<uint8_t> TextRowsOnGrid(const GraphicsScreen& screen, const Grid& grid,
                                    const std::array<int, GraphicsScreen::kTextRows + 1>& rowOf) {
  std::vector<uint8_t> on(size_t(grid.rows) * grid.cols, 0);
  for (int t = 1; t <= GraphicsScreen::kTextRows; ++t) {
    if (rowOf[t] == 0 || rowOf[t] > grid.rows) continue;
    for (int c = 1; c <= grid.cols; ++c) {
      if (screen.TextWritten(t, c)) on[size_t(rowOf[t] - 1) * grid.cols + (c - 1)] = uint8_t(t);
    }
  }
  return on;
}

// The text glyph shown on each grid cell as 1 + its CP437 byte, 0 where pixels show.
std::vector<uint16_t> TextGlyphsOnGrid(const GraphicsScreen& screen, const Grid& grid,
                                       const std::array<int, GraphicsScreen::kTextRows + 1>& rowOf) {
  std::vector<uint8_t> rows = TextRowsOnGrid(screen, grid, rowOf);
  std::vector<uint16_t> glyphs(rows.size(), 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i]) glyphs[i] = uint16_t(1 + screen.TextAt(rows[i], int(i % size_t(grid.cols)) + 1));
  }
  return glyphs;
}

void AppendGlyph(std::string& out, uint32_t glyph, GlyphSet glyphs) {
  const uint32_t cp = glyph >> 8;
  if (cp >= kTextGlyph) {
    const uint8_t ch = uint8_t(cp - kTextGlyph);
    out += glyphs == GlyphSet::kAscii ? Cp437ToAscii(ch) : Cp437ToUtf8(ch);
  } else if (cp < 0x80) {
    out += char(cp);
  } else {
    out += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
  }
}

std::vector<uint32_t> GlyphCells(const GraphicsScreen& screen, const Grid& grid,
                                 const std::array<int, GraphicsScreen::kTextRows + 1>& rowOf,
                                 GlyphSet glyphs) {
  std::vector<uint32_t> cells(size_t(grid.rows) * grid.cols);
  const std::vector<uint8_t> text = TextRowsOnGrid(screen, grid, rowOf);
  const Pointers pointers = FindPointers(screen);
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.cols; ++c) {
      const size_t i = size_t(r) * grid.cols + c;
      cells[i] = text[i] ? (kTextGlyph + screen.TextAt(text[i], c + 1)) << 8 | kTextColour
                         : PixelCell(screen, grid, r, c, glyphs, pointers);
    }
  }
  return cells;
}

// Sets the colours for a cell, sending only what changes from those in force (fg, bg; -1: unknown): a
// blank shows only its background. With fewer than sixteen colours every change sends both.
void SetCellColours(std::string& out, uint32_t cell, int& fg, int& bg, const TerminalCaps& caps) {
  const bool blank = (cell >> 8) == ' ';
  const int wantFg = CellFg(cell), wantBg = CellBg(cell);
  const bool fgOk = blank || fg == wantFg, bgOk = bg == wantBg;
  if (fgOk && bgOk) return;
  if (caps.colours != ColourDepth::k16 && caps.colours != ColourDepth::kTrue) {
    SetColours(out, wantFg, wantBg, caps);
    fg = wantFg;
    bg = wantBg;
    return;
  }
  auto ansi = [](int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); };
  out += "\x1b[";
  if (!fgOk) {
    if (caps.trueColour) {
      out += SgrForeground(wantFg, true);
    } else {
      AppendNumber(out, (wantFg >= 8 ? 90 : 30) + ansi(wantFg & 7));
    }
    fg = wantFg;
  }
  if (!bgOk) {
    if (!fgOk) out += ';';
    if (caps.trueColour) {
      const Rgb& b = kVgaPalette[wantBg];
      out += "48;2;" + std::to_string(b.r) + ';' + std::to_string(b.g) + ';' + std::to_string(b.b);
    } else {
      AppendNumber(out, (wantBg >= 8 ? 100 : 40) + ansi(wantBg & 7));
    }
    bg = wantBg;
  }
  out += 'm';
}

std::string RenderGlyphs(const GraphicsScreen& screen, const TerminalCaps& caps,
                         std::vector<uint32_t>* shown = nullptr) {
  const Grid grid = GridFor(caps, 0);
  std::vector<uint32_t> cells = GlyphCells(screen, grid, MapGraphicsTextRows(screen, grid.rows), caps.glyphs);
  std::string out = "\x1b[0m";
  int fg = -1, bg = -1;
  // Where the terminal erases in the background colour, the picture's black goes out as one clear (a
  // larger terminal's margin is cleared again below) and only the cells that are not black blanks are
  // sent; else every cell, a colour set only where it changes.
  const bool clear = caps.erasesInBackground && caps.colours != ColourDepth::kNone;
  if (clear) {
    SetCellColours(out, kBlankGlyph, fg, bg, caps);
    out += "\x1b[2J";
  }
  int atRow = 0, atCol = 0;  // 0: unknown
  for (int r = 0; r < grid.rows; ++r) {
    if (!clear) {
      // The shortest way to the row's start: after the row above, a line feed and a carriage return.
      AppendCursorMove(out, atRow, atCol, r + 1, 1);
      atRow = r + 1;
      atCol = 1;
    }
    for (int c = 0; c < grid.cols; ++c) {
      const uint32_t cell = cells[size_t(r) * grid.cols + c];
      if (clear && cell == kBlankGlyph) continue;
      if (atRow != r + 1 || atCol != c + 1) {
        // A short gap of black blanks is written again where that is shorter than the move.
        const int gap = atRow == r + 1 && atCol > 0 ? c + 1 - atCol : 0;
        const bool blankGap =
            gap > 0 && gap <= 3 && bg == 0 &&
            std::all_of(&cells[size_t(r) * grid.cols + atCol - 1], &cells[size_t(r) * grid.cols + c],
                        [](uint32_t g) { return g == kBlankGlyph; });
        if (blankGap) {
          out.append(size_t(gap), ' ');
        } else {
          AppendCursorMove(out, atRow, atCol, r + 1, c + 1);
        }
      }
      SetCellColours(out, cell, fg, bg, caps);
      AppendGlyph(out, cell, caps.glyphs);
      atRow = r + 1;
      atCol = c + 1 == caps.cols ? 0 : c + 2;
    }
  }
  ClearOutside(out, grid, caps);
  out += "\x1b[0m";
  if (shown) *shown = std::move(cells);
  return out;
}

// The output image of the sixel form: `width` x `height` pixels scaled from the grid's part of the screen.
struct SixelGeometry {
  int width, height, cellW, cellH;
  int srcW;  // screen pixels across the grid
};

// Pixels [x0, x0 + w) x [y0, y0 + h) of the output image as one sixel image: a band of six pixel rows per
// line of sixel data, each colour in it a pass of its own. A full image defines all sixteen colours, a
// patch only those it uses.
void AppendSixelImage(std::string& out, const GraphicsScreen& screen, const SixelGeometry& geo, int x0,
                      int y0, int w, int h, bool allColours) {
  const uint8_t* pixels = screen.Pixels().data();
  std::vector<int> srcX(w);
  for (int x = 0; x < w; ++x) srcX[x] = (x0 + x) * geo.srcW / geo.width;
  auto srcRow = [&](int y) {
    return pixels + size_t((y0 + y) * GraphicsScreen::kHeight / geo.height) * GraphicsScreen::kWidth;
  };

  bool anyUsed[16] = {};
  if (allColours) {
    std::fill(std::begin(anyUsed), std::end(anyUsed), true);
  } else {
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = srcRow(y);
      for (int x = 0; x < w; ++x) anyUsed[row[srcX[x]]] = true;
    }
  }
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, w);
  out += ';';
  AppendNumber(out, h);
  for (int c = 0; c < 16; ++c) {
    if (!anyUsed[c]) continue;
    out += '#';
    AppendNumber(out, c);
    out += ";2;";
    AppendNumber(out, (kVgaPalette[c].r * 100 + 127) / 255);
    out += ';';
    AppendNumber(out, (kVgaPalette[c].g * 100 + 127) / 255);
    out += ';';
    AppendNumber(out, (kVgaPalette[c].b * 100 + 127) / 255);
  }

  // bits[c * w + x]: the six-pixel column of colour c at x.
  std::vector<uint8_t> bits(size_t(16) * w, 0);
  for (int top = 0; top < h; top += 6) {
    const int bandRows = std::min(6, h - top);
    bool used[16] = {};
    for (int k = 0; k < bandRows; ++k) {
      const uint8_t* row = srcRow(top + k);
      for (int x = 0; x < w; ++x) {
        uint8_t c = row[srcX[x]];
        bits[size_t(c) * w + x] |= uint8_t(1 << k);
        used[c] = true;
      }
    }
    bool firstPass = true;
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      uint8_t* data = &bits[size_t(c) * w];
      int length = w;
      while (length > 0 && data[length - 1] == 0) --length;
      if (!firstPass) out += '$';
      firstPass = false;
      out += '#';
      AppendNumber(out, c);
      // Runs of one sixel character as "!count".
      for (int i = 0; i < length;) {
        int j = i;
        while (j < length && data[j] == data[i]) ++j;
        const int run = j - i;
        const char ch = char('?' + data[i]);
        if (run > 3) {
          out += '!';
          AppendNumber(out, run);
          out += ch;
        } else {
          out.append(size_t(run), ch);
        }
        i = j;
      }
      std::fill(data, data + w, 0);
    }
    if (top + 6 < h) out += '-';
  }
  out += "\x1b\\";
}

SixelGeometry GeometryFor(const Grid& grid, const TerminalCaps& caps) {
  const bool knownCell = caps.cellWidth > 0 && caps.cellHeight > 0;
  const int cellW = knownCell ? caps.cellWidth : kCellW;
  const int cellH = knownCell ? caps.cellHeight : kCellH;
  return SixelGeometry{grid.cols * cellW, grid.rows * cellH, cellW, cellH, grid.cols * kCellW};
}

std::string RenderSixel(const GraphicsScreen& screen, const TerminalCaps& caps) {
  // The bottom row stays free: an image that reaches it makes some terminals scroll.
  const Grid grid = GridFor(caps, 1);
  const SixelGeometry geo = GeometryFor(grid, caps);

  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  AppendSixelImage(out, screen, geo, 0, 0, geo.width, geo.height, true);

  const auto rowOf = MapGraphicsTextRows(screen, grid.rows);
  bool coloured = false;
  for (int t = 1; t <= GraphicsScreen::kTextRows; ++t) {
    if (rowOf[t] == 0) continue;
    for (int c = 1; c <= grid.cols;) {
      if (!screen.TextWritten(t, c)) {
        ++c;
        continue;
      }
      if (!coloured) {
        SetColours(out, kTextColour, 0, caps);
        coloured = true;
      }
      MoveTo(out, rowOf[t], c);
      for (; c <= grid.cols && screen.TextWritten(t, c); ++c) out += Cp437ToUtf8(screen.TextAt(t, c));
    }
  }
  out += "\x1b[0m";
  return out;
}

}  // namespace

std::array<int, GraphicsScreen::kTextRows + 1> MapGraphicsTextRows(const GraphicsScreen& screen,
                                                                   int screenRows) {
  constexpr int kRows = GraphicsScreen::kTextRows;
  std::array<int, kRows + 1> rowOf{};
  if (screenRows >= kRows) {
    for (int t = 1; t <= kRows; ++t) rowOf[t] = t;
    return rowOf;
  }
  if (screenRows < 1) return rowOf;
  std::vector<int> used;
  for (int t = 1; t <= kRows; ++t) {
    for (int c = 1; c <= GraphicsScreen::kTextCols; ++c) {
      if (screen.TextWritten(t, c)) {
        used.push_back(t);
        break;
      }
    }
  }
  // Each row at its scaled place, pushed down past the one before it, then pulled up to leave room for
  // those after it; rows that still fall above the screen cannot be shown.
  std::vector<int> at(used.size());
  int previous = 0;
  for (size_t i = 0; i < used.size(); ++i) {
    at[i] = std::max((used[i] - 1) * screenRows / kRows + 1, previous + 1);
    previous = at[i];
  }
  int next = screenRows + 1;
  for (size_t i = used.size(); i-- > 0;) {
    at[i] = std::min(at[i], next - 1);
    next = at[i];
  }
  for (size_t i = 0; i < used.size(); ++i) {
    if (at[i] >= 1) rowOf[used[i]] = at[i];
  }
  // Rows without text are shown at their scaled place (they hold pixels only).
  for (int t = 1; t <= kRows; ++t) {
    if (rowOf[t] == 0 && std::find(used.begin(), used.end(), t) == used.end()) {
      rowOf[t] = (t - 1) * screenRows / kRows + 1;
    }
  }
  return rowOf;
}

std::vector<GraphicsCell> GraphicsCells(const GraphicsScreen& screen, int cols, int rows, GlyphSet glyphs) {
  TerminalCaps caps;
  caps.cols = cols;
  caps.rows = rows;
  const Grid grid = GridFor(caps, 0);
  const std::vector<uint32_t> packed =
      GlyphCells(screen, grid, MapGraphicsTextRows(screen, grid.rows), glyphs);
  std::vector<GraphicsCell> cells(packed.size());
  for (size_t i = 0; i < packed.size(); ++i) {
    const uint32_t cp = packed[i] >> 8;
    GraphicsCell& cell = cells[i];
    if (cp >= kTextGlyph) {
      const uint8_t ch = uint8_t(cp - kTextGlyph);
      cell.ch = glyphs == GlyphSet::kAscii ? char32_t(uint8_t(Cp437ToAscii(ch)[0])) : Cp437ToUnicode(ch);
    } else {
      cell.ch = cp;
    }
    cell.fg = CellFg(packed[i]);
    cell.bg = CellBg(packed[i]);
  }
  return cells;
}

std::string RenderGraphicsFrame(const GraphicsScreen& screen, const TerminalCaps& caps) {
  return caps.sixel ? RenderSixel(screen, caps) : RenderGlyphs(screen, caps);
}

namespace {

bool SameLayout(const TerminalCaps& a, const TerminalCaps& b) {
  return a.sixel == b.sixel && a.trueColour == b.trueColour && a.cols == b.cols && a.rows == b.rows &&
         a.cellWidth == b.cellWidth && a.cellHeight == b.cellHeight && a.colours == b.colours &&
         a.glyphs == b.glyphs;
}

// The grid cells whose pixels or text differ between two screens (1 in the cell's place), with the
// pixel rows that differ brought up to date in `shown`.
// `since`: the screen's writes when `shown` was last brought up to date from it, or -1 when it may differ
// anywhere; only the rows written since are compared.
std::vector<uint8_t> DirtyCells(GraphicsScreen& shown, const GraphicsScreen& screen, const Grid& grid,
                                const std::array<int, GraphicsScreen::kTextRows + 1>& rowOf, int64_t since,
                                bool& any) {
  std::vector<uint8_t> dirty(size_t(grid.rows) * grid.cols, 0);
  any = false;
  const uint8_t* a = shown.Pixels().data();
  const uint8_t* b = screen.Pixels().data();
  const size_t rowBytes = size_t(grid.cols) * kCellW;
  for (int r = 0; r < grid.rows; ++r) {
    uint8_t* cells = &dirty[size_t(r) * grid.cols];
    for (int y = grid.PixelTop(r); y < grid.PixelTop(r + 1); ++y) {
      if (since >= 0 && screen.RowWrites(y) <= uint64_t(since)) continue;
      const uint8_t* pa = a + size_t(y) * GraphicsScreen::kWidth;
      const uint8_t* pb = b + size_t(y) * GraphicsScreen::kWidth;
      if (std::memcmp(pa, pb, rowBytes) == 0) continue;
      // A cell is eight pixels across: one 64-bit word of each row.
      for (int c = 0; c < grid.cols; ++c) {
        uint64_t wa, wb;
        std::memcpy(&wa, pa + c * kCellW, sizeof wa);
        std::memcpy(&wb, pb + c * kCellW, sizeof wb);
        if (wa != wb) cells[c] = 1;
      }
      shown.CopyPixelRow(screen, y);
      any = true;
    }
  }
  for (int t = 1; t <= GraphicsScreen::kTextRows; ++t) {
    if (rowOf[t] == 0) continue;
    for (int c = 1; c <= grid.cols; ++c) {
      if (shown.TextAt(t, c) != screen.TextAt(t, c) || shown.TextWritten(t, c) != screen.TextWritten(t, c)) {
        dirty[size_t(rowOf[t] - 1) * grid.cols + (c - 1)] = 1;
        any = true;
      }
    }
  }
  return dirty;
}

}  // namespace

std::string GraphicsFrameRenderer::Full(const GraphicsScreen& screen, const TerminalCaps& caps) {
  std::string out;
  if (caps.sixel) {
    out = RenderSixel(screen, caps);
    glyphs_.clear();
  } else {
    out = RenderGlyphs(screen, caps, &glyphs_);
  }
  penFg_ = -1;  // both end with the colours reset
  if (&screen != shown_.get()) *shown_ = screen;
  Synced(screen);
  caps_ = caps;
  rowOf_ = MapGraphicsTextRows(screen, GridFor(caps, caps.sixel ? 1 : 0).rows);
  known_ = true;
  return out;
}

void GraphicsFrameRenderer::Keep(const GraphicsScreen& screen) {
  if (!shown_) shown_ = std::make_unique<GraphicsScreen>();
  *shown_ = screen;
  known_ = false;
}

std::string GraphicsFrameRenderer::RenderAgain(const TerminalCaps& caps) {
  if (!shown_) return std::string();
  return Full(*shown_, caps);
}

std::string GraphicsFrameRenderer::Render(const GraphicsScreen& screen, const TerminalCaps& caps) {
  if (!shown_) shown_ = std::make_unique<GraphicsScreen>();
  const Grid grid = GridFor(caps, caps.sixel ? 1 : 0);
  const bool cellKnown = caps.cellWidth > 0 && caps.cellHeight > 0;
  if (!known_ || !SameLayout(caps, caps_) || MapGraphicsTextRows(screen, grid.rows) != rowOf_)
    return Full(screen, caps);
  bool any = false;
  const std::vector<uint16_t> textBefore = TextGlyphsOnGrid(*shown_, grid, rowOf_);
  // The same screen as last time, its writes gone on from there: the rows not written since are the same.
  const int64_t since = synced_ == &screen && screen.Writes() >= syncedWrites_ ? int64_t(syncedWrites_) : -1;
  std::vector<uint8_t> dirty = DirtyCells(*shown_, screen, grid, rowOf_, since, any);
  Synced(screen);
  if (!any) return std::string();
  if (caps.sixel && !cellKnown) return Full(screen, caps);
  shown_->CopyTextLayer(screen);
  return caps.sixel ? PatchSixel(textBefore, dirty) : PatchGlyphs(screen, dirty);
}

std::string GraphicsFrameRenderer::PatchGlyphs(const GraphicsScreen& screen,
                                               const std::vector<uint8_t>& dirty) {
  const Grid grid = GridFor(caps_, 0);
  const std::vector<uint8_t> text = TextRowsOnGrid(screen, grid, rowOf_);
  // A pointer shows in a cell it reaches: its centre up to 7 pixels above or below the cell's rows.
  int first = grid.rows, last = -1;
  for (int r = 0; r < grid.rows; ++r) {
    const auto row = dirty.begin() + ptrdiff_t(r) * grid.cols;
    if (std::find(row, row + grid.cols, 1) == row + grid.cols) continue;
    first = std::min(first, r);
    last = r;
  }
  if (last < 0) return std::string();
  const Pointers pointers = FindPointers(screen, grid.PixelTop(first) - 14, grid.PixelTop(last + 1));
  std::string out;
  int atRow = 0, atCol = 0;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.cols; ++c) {
      const size_t i = size_t(r) * grid.cols + c;
      if (!dirty[i]) continue;
      const uint32_t cell = text[i] ? (kTextGlyph + screen.TextAt(text[i], c + 1)) << 8 | kTextColour
                                    : PixelCell(screen, grid, r, c, caps_.glyphs, pointers);
      if (cell == glyphs_[i]) continue;
      glyphs_[i] = cell;
      AppendCursorMove(out, atRow, atCol, r + 1, c + 1);
      const int pen = int(cell & 0xFF);
      const bool fullColours = caps_.colours == ColourDepth::k16 || caps_.colours == ColourDepth::kTrue;
      if (penFg_ < 0 || (pen != penFg_ && (penFg_ & int(kOnPointer)) != (pen & int(kOnPointer)))) {
        SetColours(out, CellFg(cell), CellBg(cell), caps_);
        penFg_ = pen;
      } else if (pen != penFg_ && cell != kBlankGlyph) {
        // The background is as it was (black but under the pointer); a blank shows only that.
        if (fullColours)
          out += "\x1b[" + SgrForeground(CellFg(cell), caps_.trueColour) + 'm';
        else
          SetColours(out, CellFg(cell), CellBg(cell), caps_);
        penFg_ = pen;
      }
      AppendGlyph(out, cell, caps_.glyphs);
      atRow = r + 1;
      atCol = c + 1 == caps_.cols ? 0 : c + 2;
    }
  }
  return out;
}

std::string GraphicsFrameRenderer::PatchSixel(const std::vector<uint16_t>& textBefore,
                                              const std::vector<uint8_t>& dirty) {
  const GraphicsScreen& screen = *shown_;
  const Grid grid = GridFor(caps_, 1);
  const SixelGeometry geo = GeometryFor(grid, caps_);
  const std::vector<uint16_t> textNow = TextGlyphsOnGrid(screen, grid, rowOf_);
  auto at = [&grid](int r, int c) { return size_t(r) * grid.cols + c; };

  // Rectangles of cells whose pixels show and changed: runs along a row, a cell's gap closed, grown
  // downwards while the next row's run touches them.
  struct Rect {
    int r0, r1, c0, c1;  // [r0, r1) x [c0, c1)
  };
  std::vector<Rect> rects;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.cols;) {
      auto pixelDirty = [&](int col) { return dirty[at(r, col)] && textNow[at(r, col)] == 0; };
      if (!pixelDirty(c)) {
        ++c;
        continue;
      }
      int end = c + 1;
      for (;;) {
        while (end < grid.cols && pixelDirty(end)) ++end;
        if (end + 1 < grid.cols && pixelDirty(end + 1)) {
          end += 2;
          continue;
        }
        break;
      }
      Rect* grown = nullptr;
      for (Rect& rect : rects) {
        if (rect.r1 == r && c <= rect.c1 && end >= rect.c0) grown = &rect;
      }
      if (grown) {
        grown->r1 = r + 1;
        grown->c0 = std::min(grown->c0, c);
        grown->c1 = std::max(grown->c1, end);
      } else {
        rects.push_back({r, r + 1, c, end});
      }
      c = end;
    }
  }
  std::vector<uint8_t> inRect(dirty.size(), 0);
  for (const Rect& rect : rects) {
    for (int r = rect.r0; r < rect.r1; ++r) {
      for (int c = rect.c0; c < rect.c1; ++c) inRect[at(r, c)] = 1;
    }
  }

  std::string out;
  // Text that gives way to pixels goes first, so no terminal keeps it under the image.
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.cols;) {
      if (!(inRect[at(r, c)] && textBefore[at(r, c)] && !textNow[at(r, c)])) {
        ++c;
        continue;
      }
      int end = c + 1;
      while (end < grid.cols && inRect[at(r, end)] && textBefore[at(r, end)] && !textNow[at(r, end)]) ++end;
      if (penFg_ < 0) {
        SetColours(out, kTextColour, 0, caps_);
        penFg_ = kTextColour;
      }
      MoveTo(out, r + 1, c + 1);
      out += "\x1b[";
      AppendNumber(out, end - c);
      out += 'X';
      c = end;
    }
  }
  for (const Rect& rect : rects) {
    MoveTo(out, rect.r0 + 1, rect.c0 + 1);
    AppendSixelImage(out, screen, geo, rect.c0 * geo.cellW, rect.r0 * geo.cellH,
                     (rect.c1 - rect.c0) * geo.cellW, (rect.r1 - rect.r0) * geo.cellH, false);
  }
  // Text where it changed, and where an image has just covered it.
  int atRow = 0, atCol = 0;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.cols; ++c) {
      const size_t i = at(r, c);
      if (!textNow[i] || !(inRect[i] || textNow[i] != textBefore[i])) continue;
      AppendCursorMove(out, atRow, atCol, r + 1, c + 1);
      if (penFg_ != kTextColour) {
        SetColours(out, kTextColour, 0, caps_);
        penFg_ = kTextColour;
      }
      out += Cp437ToUtf8(uint8_t(textNow[i] - 1));
      atRow = r + 1;
      atCol = c + 1 == caps_.cols ? 0 : c + 2;
    }
  }
  return out;
}
