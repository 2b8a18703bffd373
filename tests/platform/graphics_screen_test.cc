#include "platform/graphics_screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel of the colour, as (x, y).
PixelSet PixelsOf(const GraphicsScreen& g, int colour) {
  PixelSet out;
  for (int y = 0; y < GraphicsScreen::kHeight; ++y) {
    for (int x = 0; x < GraphicsScreen::kWidth; ++x) {
      if (g.Pixel(x, y) == colour) out.insert({x, y});
    }
  }
  return out;
}

int CountNonBlack(const GraphicsScreen& g) {
  int n = 0;
  for (uint8_t p : g.Pixels()) n += p != 0;
  return n;
}

TEST(GraphicsLine, DrawsBothEndPointsAndNothingElse) {
  struct Case {
    int x1, y1, x2, y2;
    PixelSet expected;
  } cases[] = {
      {370, 1, 370, 4, {{370, 1}, {370, 2}, {370, 3}, {370, 4}}},
      {3, 330, 1, 330, {{1, 330}, {2, 330}, {3, 330}}},
      {2, 2, 5, 5, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {5, 2, 2, 5, {{5, 2}, {4, 3}, {3, 4}, {2, 5}}},
      {7, 7, 7, 7, {{7, 7}}},
  };
  for (const Case& c : cases) {
    GraphicsScreen g;
    g.Line(c.x1, c.y1, c.x2, c.y2, 15);
    EXPECT_EQ(PixelsOf(g, 15), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST(GraphicsLine, ShallowLineStepsOncePerColumn) {
  GraphicsScreen g;
  g.Line(10, 20, 20, 24, 9);
  PixelSet lit = PixelsOf(g, 9);
  EXPECT_EQ(lit.size(), 11u);
  EXPECT_TRUE(lit.count({10, 20}) && lit.count({20, 24}));
  int lastY = 20;
  for (int x = 10; x <= 20; ++x) {
    int count = 0;
    for (int y = 18; y <= 26; ++y) {
      if (g.Pixel(x, y) == 9) {
        ++count;
        EXPECT_GE(y, lastY);
        EXPECT_LE(y - lastY, 1);
        lastY = y;
      }
    }
    EXPECT_EQ(count, 1) << "x " << x;
  }
}

TEST(GraphicsCircle, RadiusTwoIsTheTwelvePixelRing) {
  GraphicsScreen g;
  g.Circle(100, 50, 2, 12);
  PixelSet expected;
  for (auto [dx, dy] : {std::pair{2, 0},
                        {-2, 0},
                        {0, 2},
                        {0, -2},
                        {2, 1},
                        {2, -1},
                        {-2, 1},
                        {-2, -1},
                        {1, 2},
                        {-1, 2},
                        {1, -2},
                        {-1, -2}}) {
    expected.insert({100 + dx, 50 + dy});
  }
  EXPECT_EQ(PixelsOf(g, 12), expected);
  EXPECT_EQ(CountNonBlack(g), 12);
}

TEST(GraphicsFill, FillsAClosedCircleExactly) {
  for (int radius : {2, 25}) {
    GraphicsScreen g;
    g.Circle(300, 200, radius, 10);
    PixelSet ring = PixelsOf(g, 10);
    g.Fill(300, 200, 10, 10);
    // Each row of the disc runs solid from the ring's leftmost to its rightmost pixel; nothing outside.
    PixelSet expected;
    for (int y = 200 - radius; y <= 200 + radius; ++y) {
      int left = INT_MAX, right = INT_MIN;
      for (auto [x, ry] : ring) {
        if (ry == y) left = std::min(left, x), right = std::max(right, x);
      }
      for (int x = left; x <= right; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(PixelsOf(g, 10), expected) << "radius " << radius;
    EXPECT_EQ(CountNonBlack(g), int(expected.size()));
  }
  GraphicsScreen g;
  g.Circle(300, 200, 2, 10);
  g.Fill(300, 200, 10, 10);
  EXPECT_EQ(CountNonBlack(g), 21);
}

TEST(GraphicsFill, StopsAtTheBoundaryColourOnly) {
  GraphicsScreen g;
  // A box in 15 with a dot of another colour inside and one outside.
  g.Line(10, 10, 20, 10, 15);
  g.Line(10, 20, 20, 20, 15);
  g.Line(10, 10, 10, 20, 15);
  g.Line(20, 10, 20, 20, 15);
  g.SetPixel(15, 15, 3);
  g.SetPixel(30, 30, 3);
  g.Fill(12, 12, 4, 15);
  EXPECT_EQ(PixelsOf(g, 4).size(), 81u);  // the 9 x 9 inside, the other colour painted over
  EXPECT_EQ(g.Pixel(15, 15), 4);
  EXPECT_EQ(g.Pixel(30, 30), 3);
  EXPECT_EQ(PixelsOf(g, 15).size(), 40u);
  // A seed on the boundary colour paints nothing.
  g.Fill(10, 10, 6, 15);
  EXPECT_TRUE(PixelsOf(g, 6).empty());
}

TEST(GraphicsFill, OpenAreaFillsTheWholeScreenWithoutRecursion) {
  GraphicsScreen g;
  g.Fill(320, 240, 9, 9);
  EXPECT_EQ(CountNonBlack(g), GraphicsScreen::kWidth * GraphicsScreen::kHeight);
}

TEST(GraphicsClipping, DrawingOffTheScreenKeepsToTheEdges) {
  GraphicsScreen g;
  g.SetPixel(-1, 0, 15);
  g.SetPixel(640, 0, 15);
  g.SetPixel(0, 480, 15);
  g.Fill(-5, 10, 15, 15);
  g.Fill(10, 999, 15, 15);
  g.Circle(INT_MAX, INT_MIN, INT_MAX, 15);
  EXPECT_EQ(CountNonBlack(g), 0);
  // From corner to corner of the whole int range: the part on the screen is the exact diagonal.
  g.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 2);
  PixelSet diagonal;
  for (int k = 0; k < 480; ++k) diagonal.insert({k, k});
  EXPECT_EQ(PixelsOf(g, 2), diagonal);
  g.Clear();

  g.Line(-1000, 5, 100000, 5, 15);  // a row across the whole width
  EXPECT_EQ(PixelsOf(g, 15).size(), 640u);
  g.Circle(639, 479, 2, 12);  // only the part on the screen
  EXPECT_EQ(PixelsOf(g, 12), (PixelSet{{637, 479}, {637, 478}, {638, 477}, {639, 477}}));
  // A disc at the right edge, seeded on the screen, fills up to the edge and no further.
  g.Circle(639, 100, 2, 10);
  g.Fill(639, 100, 10, 10);
  EXPECT_EQ(PixelsOf(g, 10).size(), 13u);  // the left 3 of the 5 columns of the disc
  EXPECT_EQ(g.Pixel(636, 100), 0);
}

TEST(GraphicsText, PrintsAtTheCellWithLineEndsAndWrap) {
  GraphicsScreen g;
  g.Locate(4, 48);
  g.Print("Ab", true);
  EXPECT_EQ(g.TextAt(4, 48), 'A');
  EXPECT_EQ(g.TextAt(4, 49), 'b');
  EXPECT_EQ(g.TextRow(), 5);
  EXPECT_EQ(g.TextCol(), 1);
  EXPECT_TRUE(g.TextWritten(4, 49));
  EXPECT_FALSE(g.TextWritten(4, 50));
  g.Locate(2, 79);
  g.Print("xyz");
  EXPECT_EQ(g.TextAt(2, 80), 'y');
  EXPECT_EQ(g.TextAt(3, 1), 'z');
  EXPECT_EQ(g.TextAt(0, 0), ' ');  // out of range reads a blank
  EXPECT_FALSE(g.TextWritten(31, 1));

  g.Clear();
  EXPECT_FALSE(g.TextWritten(4, 48));
  EXPECT_EQ(g.TextAt(4, 48), ' ');
  EXPECT_EQ(g.TextRow(), 1);
}

TEST(GraphicsText, LineEndOnTheLastRowScrollsTheScreen) {
  GraphicsScreen g;
  g.Locate(30, 1);
  g.Print("last");
  g.SetPixel(5, 479, 7);
  g.Print("", true);
  EXPECT_EQ(g.TextAt(29, 1), 'l');
  EXPECT_FALSE(g.TextWritten(30, 1));
  EXPECT_EQ(g.Pixel(5, 463), 7);
  EXPECT_EQ(g.Pixel(5, 479), 0);
  EXPECT_EQ(g.TextRow(), 30);
}

}  // namespace
