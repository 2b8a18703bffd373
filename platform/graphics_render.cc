#include "platform/graphics_render.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "platform/palette.h"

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
// sixteen ANSI colours (whose order swaps the PC's red and blue bits).
void SetColours(std::string& out, int fg, int bg, bool trueColour) {
  auto ansi = [](int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); };
  out += "\x1b[";
  if (trueColour) {
    const Rgb& f = kVgaPalette[fg];
    const Rgb& b = kVgaPalette[bg];
    out += "38;2;" + std::to_string(f.r) + ';' + std::to_string(f.g) + ';' + std::to_string(f.b);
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

// One terminal cell of the glyph form.
struct GlyphCell {
  std::string glyph = " ";
  int fg = 0;
};

GlyphCell PixelCell(const GraphicsScreen& screen, const Grid& grid, int row, int col) {
  const int x0 = col * kCellW;
  const int y0 = grid.PixelTop(row);
  const int y1 = grid.PixelTop(row + 1);
  int counts[16] = {};
  // Braille: two columns of four dots; a dot is lit when any pixel under it is not black.
  static constexpr int kDotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  int bits = 0;
  for (int j = 0; j < 4; ++j) {
    const int dy0 = y0 + j * (y1 - y0) / 4;
    const int dy1 = y0 + (j + 1) * (y1 - y0) / 4;
    for (int i = 0; i < 2; ++i) {
      for (int y = dy0; y < dy1; ++y) {
        for (int x = x0 + i * kCellW / 2; x < x0 + (i + 1) * kCellW / 2; ++x) {
          int c = screen.Pixel(x, y);
          if (c != 0) {
            ++counts[c];
            bits |= kDotBit[i][j];
          }
        }
      }
    }
  }
  GlyphCell cell;
  if (bits == 0) return cell;
  // The colour that covers most of the lit pixels; a tie goes to the lower number.
  int best = 1;
  for (int c = 2; c < 16; ++c) {
    if (counts[c] > counts[best]) best = c;
  }
  char32_t cp = 0x2800 + bits;
  cell.glyph = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
  cell.fg = best;
  return cell;
}

std::string RenderGlyphs(const GraphicsScreen& screen, const TerminalCaps& caps) {
  const Grid grid = GridFor(caps, 0);
  std::vector<GlyphCell> cells(size_t(grid.rows) * grid.cols);
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.cols; ++c) cells[size_t(r) * grid.cols + c] = PixelCell(screen, grid, r, c);
  }
  const auto rowOf = MapGraphicsTextRows(screen, grid.rows);
  for (int t = 1; t <= GraphicsScreen::kTextRows; ++t) {
    if (rowOf[t] == 0) continue;
    for (int c = 1; c <= grid.cols; ++c) {
      if (!screen.TextWritten(t, c)) continue;
      GlyphCell& cell = cells[size_t(rowOf[t] - 1) * grid.cols + (c - 1)];
      cell.glyph = Cp437ToUtf8(screen.TextAt(t, c));
      cell.fg = kTextColour;
    }
  }

  std::string out = "\x1b[0m";
  for (int r = 0; r < grid.rows; ++r) {
    MoveTo(out, r + 1, 1);
    int current = -1;
    for (int c = 0; c < grid.cols; ++c) {
      const GlyphCell& cell = cells[size_t(r) * grid.cols + c];
      if (cell.fg != current) {
        SetColours(out, cell.fg, 0, caps.trueColour);
        current = cell.fg;
      }
      out += cell.glyph;
    }
  }
  ClearOutside(out, grid, caps);
  out += "\x1b[0m";
  return out;
}

// One band of six pixel rows per line of sixel data, each colour in it a pass of its own.
void AppendSixelImage(std::string& out, const GraphicsScreen& screen, const Grid& grid, int width,
                      int height) {
  const int srcW = grid.cols * kCellW;
  std::vector<int> srcX(width);
  for (int x = 0; x < width; ++x) srcX[x] = x * srcW / width;

  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  for (int c = 0; c < 16; ++c) {
    out += '#';
    AppendNumber(out, c);
    out += ";2;";
    AppendNumber(out, (kVgaPalette[c].r * 100 + 127) / 255);
    out += ';';
    AppendNumber(out, (kVgaPalette[c].g * 100 + 127) / 255);
    out += ';';
    AppendNumber(out, (kVgaPalette[c].b * 100 + 127) / 255);
  }

  std::vector<uint8_t> band(size_t(6) * width);
  std::string data;
  for (int top = 0; top < height; top += 6) {
    const int bandRows = std::min(6, height - top);
    bool used[16] = {};
    for (int k = 0; k < bandRows; ++k) {
      const int sy = (top + k) * GraphicsScreen::kHeight / height;
      for (int x = 0; x < width; ++x) {
        uint8_t c = screen.Pixel(srcX[x], sy);
        band[size_t(k) * width + x] = c;
        used[c] = true;
      }
    }
    bool firstPass = true;
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      data.clear();
      for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int k = 0; k < bandRows; ++k) {
          if (band[size_t(k) * width + x] == c) bits |= 1 << k;
        }
        data += char('?' + bits);
      }
      while (!data.empty() && data.back() == '?') data.pop_back();
      if (!firstPass) out += '$';
      firstPass = false;
      out += '#';
      AppendNumber(out, c);
      // Runs of one sixel character as "!count".
      for (size_t i = 0; i < data.size();) {
        size_t j = i;
        while (j < data.size() && data[j] == data[i]) ++j;
        size_t run = j - i;
        if (run > 3) {
          out += '!';
          AppendNumber(out, int(run));
          out += data[i];
        } else {
          out.append(run, data[i]);
        }
        i = j;
      }
    }
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
}

std::string RenderSixel(const GraphicsScreen& screen, const TerminalCaps& caps) {
  // The bottom row stays free: an image that reaches it makes some terminals scroll.
  const Grid grid = GridFor(caps, 1);
  const bool knownCell = caps.cellWidth > 0 && caps.cellHeight > 0;
  const int width = grid.cols * (knownCell ? caps.cellWidth : kCellW);
  const int height = grid.rows * (knownCell ? caps.cellHeight : kCellH);

  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  AppendSixelImage(out, screen, grid, width, height);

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
        SetColours(out, kTextColour, 0, caps.trueColour);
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

std::string RenderGraphicsFrame(const GraphicsScreen& screen, const TerminalCaps& caps) {
  return caps.sixel ? RenderSixel(screen, caps) : RenderGlyphs(screen, caps);
}
