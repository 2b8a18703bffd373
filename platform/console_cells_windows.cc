/*
 * Turns the text screen, the star map and the too-small notice into arrays of 2000 console
 * records, row after row, 80 to a row. Each builder starts from light grey blanks on black and
 * overwrites just the cells it has content for, so the caller gets a full array even when fewer
 * rows are shown. Colours pass through ConsoleAttribute, which is where a console without colour
 * is handled.
 */
#include "platform/console_cells_windows.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/graphics_render.h"

namespace {

constexpr size_t kCells = size_t(TextScreen::kRows) * TextScreen::kCols;

CHAR_INFO Record(char32_t ch, WORD attribute) {
  CHAR_INFO c;
  // WCHAR is 16 bits wide on Windows, so a character from 0x10000 up would be cut; CP437's all lie
  // below.
  c.Char.UnicodeChar = static_cast<WCHAR>(ch);
  c.Attributes = attribute;
  return c;
}

// The screens' own background (blue): not a highlight.
constexpr int kNormalBackground = 1;

}  // namespace

WORD ConsoleAttribute(int fg, int bg, ColourDepth colours) {
  if (colours == ColourDepth::kNone) return bg != 0 && bg != kNormalBackground ? 0x70 : 0x07;
  // Foreground 14 on background 1 gives 0x1E; the masks keep either colour out of the other's four
  // bits.
  return static_cast<WORD>((fg & 15) | ((bg & 15) << 4));
}

std::vector<CHAR_INFO> ConsoleTextCells(const TextScreen& text, const ScreenView& view, ColourDepth colours) {
  std::vector<CHAR_INFO> cells(kCells, Record(U' ', ConsoleAttribute(7, 0, colours)));
  for (int r = 0; r < view.Rows(); ++r) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell& cell = text.At(view.ScreenRow(r + 1), col);
      cells[size_t(r) * TextScreen::kCols + (col - 1)] =
          Record(Cp437ToUnicode(cell.ch), ConsoleAttribute(cell.fg, cell.bg, colours));
    }
  }
  return cells;
}

std::vector<CHAR_INFO> ConsoleMapCells(const GraphicsScreen& screen, int rows, ColourDepth colours,
                                       GlyphSet glyphs) {
  // 0 becomes 1 and 40 becomes 25, so the map never asks for more rows than the array has.
  rows = std::clamp(rows, 1, TextScreen::kRows);
  std::vector<CHAR_INFO> cells(kCells, Record(U' ', ConsoleAttribute(7, 0, colours)));
  const std::vector<GraphicsCell> map = GraphicsCells(screen, TextScreen::kCols, rows, glyphs);
  for (size_t i = 0; i < map.size() && i < cells.size(); ++i)
    cells[i] = Record(map[i].ch, ConsoleAttribute(map[i].fg, map[i].bg, colours));
  return cells;
}

std::vector<CHAR_INFO> ConsoleNoticeCells(int cols, int rows) {
  std::vector<CHAR_INFO> cells(kCells, Record(U' ', ConsoleAttribute(7, 0, ColourDepth::k16)));
  // The width is held to 80 because a longer line would run on into the next row of the array.
  const std::vector<std::string> lines = SizeNoticeLines(std::min(cols, int(TextScreen::kCols)), rows);
  for (size_t r = 0; r < lines.size() && r < size_t(TextScreen::kRows); ++r) {
    for (size_t c = 0; c < lines[r].size(); ++c)
      cells[r * TextScreen::kCols + c] =
          Record(char32_t(uint8_t(lines[r][c])), ConsoleAttribute(7, 0, ColourDepth::k16));
  }
  return cells;
}
