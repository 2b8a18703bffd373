#include "platform/graphics_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "support/terminal_model.h"

namespace {

// PC palette as 8-bit RGB, to read colours back out of the output.
const int kRgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                         {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                         {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                         {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

int PcFromRgb(int r, int g, int b) {
  for (int c = 0; c < 16; ++c) {
    if (kRgb[c][0] == r && kRgb[c][1] == g && kRgb[c][2] == b) return c;
  }
  return -1;
}
int PcFromAnsi(int a) { return ((a & 1) << 2) | (a & 2) | ((a & 4) >> 2); }

// Just enough of a terminal to read a frame back: cursor moves, colours, UTF-8 text, and a sixel image
// kept aside as its raw data.
struct Term {
  struct Cell {
    char32_t cp = 0;  // 0: never written
    int fg = -1, bg = -1;
  };
  Term(int rows, int cols) : rows(rows), cols(cols), cells(rows * cols) {}

  void Feed(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      unsigned char ch = s[i];
      if (ch == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
        size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) ++j;
        Csi(s.substr(i + 2, j - i - 2), s[j]);
        i = j + 1;
      } else if (ch == 0x1b && i + 1 < s.size() && s[i + 1] == 'P') {
        size_t end = s.find("\x1b\\", i);
        ASSERT_NE(end, std::string::npos);
        sixel = s.substr(i + 2, end - i - 2);
        sixelAt = {row, col};
        i = end + 2;
        if (cellW > 0) Blit(sixel);
      } else if (ch == '\r') {
        col = 1;
        ++i;
      } else if (ch == '\n') {
        ++row;
        ++i;
      } else {
        ASSERT_GE(ch, 0x20) << "control byte " << int(ch);
        char32_t cp = ch;
        int n = 1;
        if (ch >= 0xF0)
          cp = ch & 0x07, n = 4;
        else if (ch >= 0xE0)
          cp = ch & 0x0F, n = 3;
        else if (ch >= 0xC0)
          cp = ch & 0x1F, n = 2;
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        ASSERT_TRUE(row >= 1 && row <= rows && col >= 1 && col <= cols) << "write at " << row << "," << col;
        cells[(row - 1) * cols + (col - 1)] = {cp, fg, bg};
        ++col;
      }
    }
  }

  void Csi(const std::string& params, char final) {
    std::vector<int> p;
    size_t start = 0;
    while (start <= params.size()) {
      size_t semi = params.find(';', start);
      if (semi == std::string::npos) semi = params.size();
      p.push_back(semi > start ? std::stoi(params.substr(start, semi - start)) : 0);
      start = semi + 1;
    }
    if (final == 'H') {
      row = p.size() > 0 && p[0] ? p[0] : 1;
      col = p.size() > 1 && p[1] ? p[1] : 1;
    } else if (final == 'G') {
      col = p[0] ? p[0] : 1;
    } else if (final == 'C') {
      col += p[0] ? p[0] : 1;
    } else if (final == 'B') {
      row += p[0] ? p[0] : 1;
    } else if (final == 'X') {
      for (int k = 0; k < (p[0] ? p[0] : 1) && col + k <= cols; ++k) Erase(row, col + k);
    } else if (final == 'm') {
      for (size_t k = 0; k < p.size(); ++k) {
        int v = p[k];
        if (v == 0)
          fg = bg = -1;
        else if (v >= 30 && v <= 37)
          fg = PcFromAnsi(v - 30);
        else if (v >= 90 && v <= 97)
          fg = 8 + PcFromAnsi(v - 90);
        else if (v >= 40 && v <= 47)
          bg = PcFromAnsi(v - 40);
        else if (v >= 100 && v <= 107)
          bg = 8 + PcFromAnsi(v - 100);
        else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5 && p[k + 2] == 231) {
          (v == 38 ? fg : bg) = 15;  // the white of the 256-colour cube
          k += 2;
        } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
          (v == 38 ? fg : bg) = PcFromRgb(p[k + 2], p[k + 3], p[k + 4]);
          k += 4;
        }
      }
    }
  }

  const Cell& At(int r, int c) const { return cells[(r - 1) * cols + (c - 1)]; }

  // With a cell size the pixels of sixel images are kept too, placed at the cursor's cell; an image
  // covers the text of its cells and an erase blanks both.
  void KeepPixels(int w, int h) {
    cellW = w;
    cellH = h;
    canvas.assign(size_t(rows) * h * cols * w, -2);
  }
  void Erase(int r, int c) {
    cells[(r - 1) * cols + (c - 1)] = {};
    for (int y = (r - 1) * cellH; y < r * cellH; ++y) {
      for (int x = (c - 1) * cellW; x < c * cellW; ++x) canvas[size_t(y) * cols * cellW + x] = -2;
    }
  }
  void Blit(const std::string& dcs);
  // What shows in each cell: its text glyph and colours, or the pixels under it.
  std::vector<int> Visible(int gridRows, int gridCols) const {
    std::vector<int> v;
    for (int r = 1; r <= gridRows; ++r) {
      for (int c = 1; c <= gridCols; ++c) {
        const Cell& cell = At(r, c);
        if (cell.cp != 0) {
          v.insert(v.end(),
                   {-1, int(cell.cp), cell.cp == U' ' ? 0 : cell.fg, cell.bg});  // a blank has no colour
          continue;
        }
        for (int y = (r - 1) * cellH; y < r * cellH; ++y) {
          for (int x = (c - 1) * cellW; x < c * cellW; ++x) v.push_back(canvas[size_t(y) * cols * cellW + x]);
        }
      }
    }
    return v;
  }

  int cellW = 0, cellH = 0;
  std::vector<int> canvas;
  int rows, cols;
  std::vector<Cell> cells;
  int row = 1, col = 1, fg = -1, bg = -1;
  std::string sixel;
  std::pair<int, int> sixelAt{0, 0};
};

// A sixel decoder: the image as colour registers (-1 where nothing was set) and the registers' colours.
struct SixelImage {
  int width = 0, height = 0;
  std::vector<int> reg;
  std::map<int, std::array<int, 3>> palette;  // percent RGB
  int At(int x, int y) const { return reg[size_t(y) * width + x]; }
};

SixelImage DecodeSixel(const std::string& dcs) {
  SixelImage img;
  size_t i = dcs.find('q');
  EXPECT_NE(i, std::string::npos);
  ++i;
  auto number = [&]() {
    int n = 0;
    while (i < dcs.size() && isdigit(static_cast<unsigned char>(dcs[i]))) n = n * 10 + (dcs[i++] - '0');
    return n;
  };
  int x = 0, band = 0, current = 0;
  auto put = [&](char ch, int count) {
    int bits = ch - '?';
    for (int k = 0; k < count; ++k, ++x) {
      for (int b = 0; b < 6; ++b) {
        int y = band * 6 + b;
        if ((bits >> b) & 1) {
          EXPECT_TRUE(x < img.width && y < img.height) << "pixel outside the raster " << x << "," << y;
          if (x < img.width && y < img.height) img.reg[size_t(y) * img.width + x] = current;
        }
      }
    }
  };
  while (i < dcs.size()) {
    char ch = dcs[i];
    if (ch == '"') {
      ++i;
      number();
      ++i;
      number();
      ++i;
      img.width = number();
      ++i;
      img.height = number();
      img.reg.assign(size_t(img.width) * img.height, -1);
    } else if (ch == '#') {
      ++i;
      current = number();
      if (i < dcs.size() && dcs[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2);
        std::array<int, 3> rgb{};
        for (int& v : rgb) {
          ++i;
          v = number();
        }
        img.palette[current] = rgb;
      }
    } else if (ch == '!') {
      ++i;
      int count = number();
      put(dcs[i++], count);
    } else if (ch == '$') {
      x = 0;
      ++i;
    } else if (ch == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (ch >= '?' && ch <= '~') {
      put(ch, 1);
      ++i;
    } else {
      ADD_FAILURE() << "unexpected sixel byte " << int(ch);
      ++i;
    }
  }
  return img;
}

void Term::Blit(const std::string& dcs) {
  const SixelImage img = DecodeSixel(dcs);
  const int x0 = (sixelAt.second - 1) * cellW, y0 = (sixelAt.first - 1) * cellH;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      if (img.At(x, y) >= 0) canvas[size_t(y0 + y) * cols * cellW + (x0 + x)] = img.At(x, y);
    }
  }
  for (int r = y0 / cellH; r < (y0 + img.height + cellH - 1) / cellH && r < rows; ++r) {
    for (int c = x0 / cellW; c < (x0 + img.width + cellW - 1) / cellW && c < cols; ++c)
      cells[r * cols + c] = {};
  }
}

// A deterministic scatter of every colour over the screen, with runs long and short.
GraphicsScreen Scatter() {
  GraphicsScreen g;
  uint32_t seed = 12345;
  for (int y = 0; y < GraphicsScreen::kHeight; ++y) {
    for (int x = 0; x < GraphicsScreen::kWidth;) {
      seed = seed * 1103515245 + 12345;
      int run = 1 + (seed >> 16) % 9;
      int colour = (seed >> 8) % 16;
      for (int k = 0; k < run && x < GraphicsScreen::kWidth; ++k) g.SetPixel(x++, y, colour);
    }
  }
  return g;
}

TEST(GraphicsGlyphs, ASmallFramebufferAsBrailleCellsAndText) {
  GraphicsScreen g;
  g.SetPixel(0, 0, 12);  // cell 1,1: top-left dot only
  g.SetPixel(8, 0, 9);   // cell 1,2: one pixel of 9 against sixteen of 10
  for (int y = 12; y < 16; ++y) {
    for (int x = 12; x < 16; ++x) g.SetPixel(x, y, 10);
  }
  g.SetPixel(20, 20, 14);   // cell 2,3 under the text "A"
  g.SetPixel(28, 20, 14);   // cell 2,4 under a written blank
  g.SetPixel(639, 479, 7);  // the bottom-right dot of the last cell
  g.Locate(2, 3);
  g.Print("A ");

  for (bool trueColour : {false, true}) {
    Term t(30, 80);
    std::string out = RenderGraphicsFrame(g, TerminalCaps{false, trueColour, 80, 30});
    t.Feed(out);
    EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
    EXPECT_EQ(t.At(1, 1).cp, U'\u2801');
    EXPECT_EQ(t.At(1, 1).fg, 12);
    EXPECT_EQ(t.At(1, 2).cp, U'\u2881');
    EXPECT_EQ(t.At(1, 2).fg, 10);
    EXPECT_EQ(t.At(2, 3).cp, U'A');
    EXPECT_EQ(t.At(2, 3).fg, 15);
    EXPECT_EQ(t.At(2, 4).cp, U' ');
    EXPECT_EQ(t.At(30, 80).cp, U'\u2880');
    EXPECT_EQ(t.At(30, 80).fg, 7);
    int blanks = 0;
    for (int r = 1; r <= 30; ++r) {
      for (int c = 1; c <= 80; ++c) {
        ASSERT_NE(t.At(r, c).cp, 0u) << "cell " << r << "," << c << " not drawn";
        EXPECT_EQ(t.At(r, c).bg, 0);
        blanks += t.At(r, c).cp == U' ';
      }
    }
    EXPECT_EQ(blanks, 80 * 30 - 4);  // three pixel cells and the "A"
  }
}

// The rows of the star map's texts and the place of each on a shorter terminal.
TEST(GraphicsGlyphs, ShortTerminalKeepsEveryTextLineOnItsOwnRow) {
  const int textRows[] = {2, 3, 4, 6, 7, 24, 25, 26, 27};
  GraphicsScreen g;
  for (int r : textRows) {
    g.Locate(r, 40);
    g.Print("row" + std::to_string(r));
  }
  g.SetPixel(0, 479, 15);
  for (int rows = 25; rows <= 29; ++rows) {
    auto rowOf = MapGraphicsTextRows(g, rows);
    Term t(rows, 80);
    t.Feed(RenderGraphicsFrame(g, TerminalCaps{false, false, 80, rows}));
    int previous = 0;
    for (int r : textRows) {
      EXPECT_GT(rowOf[r], previous) << rows << " rows, text row " << r;
      EXPECT_LE(rowOf[r], rows);
      previous = rowOf[r];
      const std::string text = "row" + std::to_string(r);
      std::string shown;
      for (int c = 40; c < 40 + int(text.size()); ++c) shown += char(t.At(rowOf[r], c).cp);
      EXPECT_EQ(shown, text);
    }
    EXPECT_NE(t.At(rows, 1).cp, U' ');  // the bottom pixel row lands on the last row
  }
  auto same = MapGraphicsTextRows(g, 30);
  for (int r = 1; r <= 30; ++r) EXPECT_EQ(same[r], r);
}

TEST(GraphicsSixel, DecodesBackToTheSamePixels) {
  GraphicsScreen g = Scatter();
  g.Locate(2, 48);
  g.Print("Hi");
  Term t(31, 80);
  std::string out = RenderGraphicsFrame(g, TerminalCaps{true, false, 80, 31});
  t.Feed(out);
  EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
  EXPECT_EQ(t.sixelAt, (std::pair{1, 1}));
  SixelImage img = DecodeSixel(t.sixel);
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 480);
  for (int c = 0; c < 16; ++c) {
    ASSERT_TRUE(img.palette.count(c));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(img.palette[c][k], kRgb[c][k] * 100 / 255.0, 0.51) << c;
  }
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) wrong += img.At(x, y) != g.Pixel(x, y);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(t.At(2, 48).cp, U'H');
  EXPECT_EQ(t.At(2, 49).cp, U'i');
  EXPECT_EQ(t.At(2, 48).fg, 15);
  EXPECT_EQ(t.At(2, 48).bg, 0);
  EXPECT_EQ(t.At(2, 50).cp, 0u);  // unwritten cells leave the image alone
}

TEST(GraphicsSixel, ScalesToTheRowsThatFitAboveTheLastOne) {
  GraphicsScreen g = Scatter();
  struct Case {
    TerminalCaps caps;
    int width, height;
  } cases[] = {
      {{true, false, 80, 25, 10, 20}, 800, 480},  // 24 rows of 20 pixels
      {{true, false, 80, 25, 0, 0}, 640, 384},    // cell size unknown: 8 x 16 assumed
      {{true, false, 100, 40, 9, 18}, 720, 540},
  };
  for (const Case& c : cases) {
    Term t(c.caps.rows, c.caps.cols);
    t.Feed(RenderGraphicsFrame(g, c.caps));
    SixelImage img = DecodeSixel(t.sixel);
    ASSERT_EQ(img.width, c.width);
    ASSERT_EQ(img.height, c.height);
    int wrong = 0;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x)
        wrong += img.At(x, y) != g.Pixel(x * 640 / c.width, y * 480 / c.height);
    }
    EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
  }
}

// A star field with a pointer moving over it and its texts changing: every patched frame leaves the
// terminal showing what a complete frame of the same screen shows, and is a small part of one.
TEST(GraphicsPatch, PatchedFramesShowWhatACompleteFrameShows) {
  struct Case {
    const char* what;
    TerminalCaps caps;
    size_t limit;  // bytes a pointer move may take
  } cases[] = {
      {"glyphs", {false, false, 80, 30}, 150},
      {"glyphs, short terminal, true colour", {false, true, 100, 25}, 250},
      {"sixel", {true, false, 80, 31, 8, 16}, 1024},
      {"sixel, scaled", {true, false, 80, 25, 10, 20}, 1024},
  };
  for (const Case& k : cases) {
    GraphicsScreen g;
    uint32_t seed = 99;
    for (int n = 0; n < 120; ++n) {
      seed = seed * 1103515245 + 12345;
      g.Circle(int(seed >> 8) % 360, int(seed >> 18) % 320, 2, 1 + int(seed >> 4) % 15);
    }
    g.Line(370, 1, 370, 330, 15);
    g.Locate(7, 12);  // a label that the pointer's first place overlaps
    g.Print("Orrin");
    const bool sixel = k.caps.sixel;
    const int gridRows = std::min(30, k.caps.rows - (sixel ? 1 : 0));
    const int gridCols = std::min(80, k.caps.cols);
    GraphicsFrameRenderer renderer;
    Term shown(k.caps.rows, k.caps.cols);
    shown.KeepPixels(sixel ? k.caps.cellWidth : 1, sixel ? k.caps.cellHeight : 1);
    shown.Feed(renderer.Render(g, k.caps));
    EXPECT_EQ(renderer.Render(g, k.caps), "") << k.what << ": nothing changed";
    int x = 100, y = 100;
    for (int step = 0; step < 12; ++step) {
      auto mark = [&g](int cx, int cy, int colour) {
        for (int d = 4; d <= 7; ++d) {
          g.SetPixel(cx - d, cy - d, colour);
          g.SetPixel(cx + d, cy + d, colour);
          g.SetPixel(cx - d, cy + d, colour);
          g.SetPixel(cx + d, cy - d, colour);
        }
      };
      mark(x, y, 0);
      x = 20 + (x + 37 * step) % 330;
      y = 20 + (y + 53) % 290;
      mark(x, y, 14);
      g.Locate(2, 48);
      g.Print("Xpos/Ypos=" + std::to_string(x) + "/" + std::to_string(y));
      g.Locate(4, 48);
      g.Print(step % 3 ? "Planet Name: Tollimar" : "Planet Name: Ux");
      const std::string patch = renderer.Render(g, k.caps);
      shown.Feed(patch);
      Term full(k.caps.rows, k.caps.cols);
      full.KeepPixels(sixel ? k.caps.cellWidth : 1, sixel ? k.caps.cellHeight : 1);
      full.Feed(RenderGraphicsFrame(g, k.caps));
      // Compared as a flag: the pictures are too large to print.
      ASSERT_TRUE(shown.Visible(gridRows, gridCols) == full.Visible(gridRows, gridCols))
          << k.what << " step " << step;
      EXPECT_LE(patch.size(), k.limit) << k.what << " step " << step;
    }
    // A complete frame again after Invalidate, as after a resize.
    renderer.Invalidate();
    EXPECT_EQ(renderer.Render(g, k.caps), RenderGraphicsFrame(g, k.caps)) << k.what;
  }
}

// The renderer skips the rows a screen has not written since its last frame; given another screen (a copy
// made earlier, whose later writes count less), every row is compared again.
TEST(GraphicsPatch, AnotherScreenIsComparedWhole) {
  const TerminalCaps caps{false, false, 80, 30};
  GraphicsScreen a;
  a.Circle(100, 100, 2, 12);
  GraphicsScreen b = a;
  a.Line(0, 200, 300, 200, 10);
  a.Circle(40, 300, 2, 9);
  GraphicsFrameRenderer renderer;
  Term shown(30, 80);
  shown.Feed(renderer.Render(a, caps));
  b.SetPixel(200, 50, 14);
  shown.Feed(renderer.Render(b, caps));
  Term full(30, 80);
  full.Feed(RenderGraphicsFrame(b, caps));
  EXPECT_TRUE(shown.Visible(30, 80) == full.Visible(30, 80));
}

}  // namespace

namespace {

// What a person sees in a cell: a solid colour, two halves of colour, or a glyph in one colour on another.
// Without colour the terminal's two colours are light and dark, reverse video swapping them.
std::string Seen(const ModelCell& cell, ColourDepth colours) {
  int ink = cell.fg < 0 ? 7 : cell.fg, paper = cell.bg < 0 ? 0 : cell.bg;
  if (colours == ColourDepth::k8 && cell.bold && ink >= 0 && ink < 8) ink += 8;
  if (colours == ColourDepth::kNone) ink = 7, paper = 0;
  if (cell.reverse) std::swap(ink, paper);
  auto solid = [](int c) { return "solid " + std::to_string(c); };
  if (cell.glyph == " " || ink == paper) return solid(paper);
  if (cell.glyph == "\u2588") return solid(ink);
  if (cell.glyph == "\u2580") return "halves " + std::to_string(ink) + "/" + std::to_string(paper);
  if (cell.glyph == "\u2584") return "halves " + std::to_string(paper) + "/" + std::to_string(ink);
  return cell.glyph + " " + std::to_string(ink) + " on " + std::to_string(paper);
}

}  // namespace

// The pointer's cell looks unlike every other cell of the map, planets of its own yellow among them, in
// every glyph set and colour depth, over a planet (in each of its cell's halves) and over empty space.
TEST(GraphicsGlyphs, PointerCellLooksUnlikeAnyOtherCell) {
  GraphicsScreen g;
  auto disc = [&g](int x, int y, int colour) {
    g.Circle(x, y, 2, colour);
    g.Fill(x, y, colour, colour);
  };
  // Yellow planets in the upper half of a cell, the lower half and across both, and others beside them.
  const std::pair<int, int> yellow[] = {{100, 100}, {140, 108}, {180, 104}, {300, 200}};
  for (auto [x, y] : yellow) disc(x, y, 14);
  disc(220, 100, 9);
  disc(260, 300, 12);
  disc(340, 108, 10);
  auto setPointer = [&g](int x, int y, int colour) {
    for (int d = 4; d <= 7; ++d) {
      for (auto [sx, sy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
        g.SetPixel(x + sx * d, y + sy * d, colour);
    }
  };
  std::vector<std::pair<int, int>> places(std::begin(yellow), std::end(yellow));
  places.push_back({420, 200});  // empty space
  for (ColourDepth colours : {ColourDepth::k16, ColourDepth::kTrue, ColourDepth::k8, ColourDepth::kNone}) {
    for (GlyphSet glyphs : {GlyphSet::kUnicode, GlyphSet::kNoBraille, GlyphSet::kAscii}) {
      for (auto [px, py] : places) {
        SCOPED_TRACE(::testing::Message() << "colours " << int(colours) << ", glyphs " << int(glyphs)
                                          << ", pointer at " << px << "," << py);
        TerminalCaps caps;
        caps.cols = 80;
        caps.rows = 30;
        caps.colours = colours;
        caps.trueColour = colours == ColourDepth::kTrue;
        caps.glyphs = glyphs;
        setPointer(px, py, 14);
        TerminalModel t(80, 30, false);
        t.Play(RenderGraphicsFrame(g, caps));
        setPointer(px, py, 0);
        const std::string pointer = Seen(t.At(py / 16 + 1, px / 8 + 1), colours);
        for (int row = 1; row <= 30; ++row) {
          for (int col = 1; col <= 80; ++col) {
            if (row == py / 16 + 1 && col == px / 8 + 1) continue;
            EXPECT_NE(Seen(t.At(row, col), colours), pointer) << "cell " << row << "," << col;
          }
        }
      }
    }
  }
}

// The map's pointer in the glyph form: its arms are left out of the cells (they would blur into the
// planets beside it), and the cell at its centre alone has a background, in every colour depth and glyph
// set. The Linux console gets half-blocks, never braille; without colour no colour is sent.
TEST(GraphicsGlyphs, PointerStandsOutFromPlanetsInEveryForm) {
  GraphicsScreen g;
  auto disc = [&g](int x, int y, int colour) {
    g.Circle(x, y, 2, colour);
    g.Fill(x, y, colour, colour);
  };
  disc(100, 100, 14);  // a planet of the yellow owner, as yellow as the pointer
  disc(204, 100, 10);
  disc(220, 100, 9);  // next to the pointer, inside the reach of its arms
  auto setPointer = [&g](int x, int y, int colour) {
    for (int d = 4; d <= 7; ++d) {
      for (auto [sx, sy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
        g.SetPixel(x + sx * d, y + sy * d, colour);
    }
  };
  setPointer(204, 100, 14);
  struct Case {
    const char* what;
    ColourDepth colours;
    GlyphSet glyphs;
  };
  const Case cases[] = {
      {"16 colours, braille", ColourDepth::k16, GlyphSet::kUnicode},
      {"Linux console", ColourDepth::k16, GlyphSet::kNoBraille},
      {"no colour", ColourDepth::kNone, GlyphSet::kUnicode},
      {"8 colours, ASCII", ColourDepth::k8, GlyphSet::kAscii},
  };
  for (const Case& c : cases) {
    TerminalCaps caps;
    caps.cols = 80;
    caps.rows = 30;
    caps.colours = c.colours;
    caps.glyphs = c.glyphs;
    // Drawn first at the yellow planet, then moved as the map moves it: erased in black and drawn again;
    // the second frame sends only the cells that changed.
    setPointer(204, 100, 0);
    setPointer(100, 100, 14);
    GraphicsScreen first = g;
    setPointer(100, 100, 0);
    setPointer(204, 100, 14);
    GraphicsFrameRenderer renderer;
    TerminalModel t(80, 30, false);
    t.Play(renderer.Render(first, caps));
    std::string out = renderer.Render(g, caps);
    t.Play(out);
    EXPECT_EQ(t.Unknown(), "") << c.what;
    // Pixel (x, y) is in cell row y / 16 + 1, column x / 8 + 1.
    std::vector<std::pair<int, int>> marked;
    for (int row = 1; row <= 30; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const ModelCell& cell = t.At(row, col);
        if (c.colours == ColourDepth::kNone ? cell.reverse : cell.bg > 0) marked.push_back({row, col});
      }
    }
    EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{100 / 16 + 1, 204 / 8 + 1}})) << c.what;
    // The arms' own cells above and below the pointer hold nothing.
    EXPECT_EQ(t.At(93 / 16 + 1, 197 / 8 + 1).glyph, " ") << c.what;
    EXPECT_EQ(t.At(107 / 16 + 1, 211 / 8 + 1).glyph, " ") << c.what;
    // The yellow planet stays a plain yellow glyph.
    const ModelCell& yellow = t.At(100 / 16 + 1, 100 / 8 + 1);
    EXPECT_NE(yellow.glyph, " ") << c.what;
    if (c.colours == ColourDepth::k16) {
      EXPECT_EQ(yellow.fg, 14) << c.what;
    }
    bool braille = out.find("\xe2\xa0") != std::string::npos || out.find("\xe2\xa1") != std::string::npos ||
                   out.find("\xe2\xa2") != std::string::npos || out.find("\xe2\xa3") != std::string::npos;
    EXPECT_EQ(braille, c.glyphs == GlyphSet::kUnicode) << c.what;
    if (c.glyphs == GlyphSet::kAscii) {
      for (unsigned char ch : out) EXPECT_LT(ch, 0x80) << c.what;
    }
    if (c.colours == ColourDepth::kNone) {
      // Every SGR is a reset, optionally with reverse video.
      for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (out[end] != 'm') continue;
        std::string params = out.substr(at + 2, end - at - 2);
        EXPECT_TRUE(params == "0" || params == "0;7") << params;
      }
    }
  }
}

// The cells every cell display shows (the Windows console's own cells among them) are the glyph form's:
// the same characters and colours as the terminal frame, the pointer's cell the only one with a
// background, and without braille only blocks that code page 437 has.
TEST(GraphicsGlyphs, CellsAreTheRuleTheTerminalFrameFollows) {
  GraphicsScreen g;
  for (auto [x, y, colour] : {std::tuple{100, 100, 12}, {204, 100, 10}, {420, 300, 11}}) {
    g.Circle(x, y, 3, colour);
    g.Fill(x, y, colour, colour);
  }
  for (int d = 4; d <= 7; ++d) {
    for (auto [sx, sy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
      g.SetPixel(204 + sx * d, 100 + sy * d, 14);
  }
  g.Locate(2, 3);
  g.Print("Zorvath Reach");
  auto utf8 = [](char32_t cp) {
    std::string out;
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    } else {
      out += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    }
    return out;
  };
  for (GlyphSet glyphs : {GlyphSet::kUnicode, GlyphSet::kNoBraille}) {
    for (int rows : {25, 30}) {
      const std::vector<GraphicsCell> cells = GraphicsCells(g, 80, rows, glyphs);
      ASSERT_EQ(cells.size(), size_t(80) * rows);
      TerminalCaps caps;
      caps.cols = 80;
      caps.rows = rows;
      caps.glyphs = glyphs;
      TerminalModel t(80, rows, false);
      t.Play(RenderGraphicsFrame(g, caps));
      std::vector<std::pair<int, int>> backgrounds;
      for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= 80; ++col) {
          const GraphicsCell& cell = cells[size_t(row - 1) * 80 + (col - 1)];
          const ModelCell& shown = t.At(row, col);
          ASSERT_EQ(utf8(cell.ch), shown.glyph) << row << "," << col;
          if (cell.ch != U' ') {
            EXPECT_EQ(cell.fg, shown.fg) << row << "," << col;
          }
          EXPECT_EQ(cell.bg, shown.bg) << row << "," << col;
          if (cell.bg != 0) backgrounds.push_back({row, col});
          if (glyphs == GlyphSet::kNoBraille) {
            EXPECT_GE(UnicodeToCp437(cell.ch), 0) << row << "," << col;
          }
        }
      }
      const int pointerRow = 100 * rows / 480 + 1;
      EXPECT_EQ(backgrounds, (std::vector<std::pair<int, int>>{{pointerRow, 204 / 8 + 1}})) << rows;
      EXPECT_EQ(cells[size_t(pointerRow - 1) * 80 + 100 / 8].fg, 12) << "a planet keeps its colour";
    }
  }
}
