#include "edqsr/planets/star_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "edqsr/planets/owner_colours.h"
#include "edqsr/planets/planet_record.h"
#include "platform/headless.h"
#include "support/screen_text.h"

namespace {

using planet_field::kOwner;
using planet_field::kXpos;
using planet_field::kYpos;

struct MapFixture {
  HeadlessConsole hc;
  Editor ed{hc.console, SystemFileSystem()};
  std::vector<int16_t> order{0};  // position 0 unused

  // Adds a planet in file order and shows it at the next list position.
  void Add(const std::string& name, int x, int y, int owner) {
    int n = ++ed.save.planetCount;
    PlanetRecord& r = ed.save.planets[n];
    r.fill(0);
    std::copy(name.begin(), name.end(), r.begin());
    SetField(r, kXpos, x);
    SetField(r, kYpos, y);
    SetField(r, kOwner, owner);
    order.push_back(static_cast<int16_t>(n));
  }
  // Runs the map until the scripted keys run out; the screen then shows the last drawing.
  void RunUntilKeysEnd(int position) {
    EXPECT_THROW(ShowStarMap(ed, order, position), KeysExhausted);
    EXPECT_EQ(hc.console.Mode(), ScreenMode::kGraphics);
  }
  const GraphicsScreen& G() const { return hc.console.Graphics(); }
  std::string TextRow(int row, int col, int count) const {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(G().TextAt(row, c));
    return s;
  }
  // For looking at a drawing: EDQSR_MAP_PICTURE=1 writes it as a PPM picture into the build folder.
  void MaybeWritePicture(const std::string& name) const {
    const char* want = std::getenv("EDQSR_MAP_PICTURE");
    if (!want || !*want) return;
    static const int kRgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                    {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                    {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    std::ofstream out(std::string(EDQSR_BUILD_DIR) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n640 480\n255\n";
    for (uint8_t p : G().Pixels()) {
      for (int k = 0; k < 3; ++k) out.put(static_cast<char>(kRgb[p][k]));
    }
  }
};

int CountColour(const GraphicsScreen& g, int colour) {
  int n = 0;
  for (uint8_t p : g.Pixels()) n += p == colour;
  return n;
}

TEST(StarMap, DotsInTheOwnersColours) {
  MapFixture f;
  // An unknown owner first: no colour has been chosen yet, so its dot is black.
  f.Add("Drift", 20, 300, 9);
  const int owners[] = {-1, 0, 1, 2, 3, 4, 5, 7};
  const int colours[] = {8, 9, 10, 13, 12, 15, 14, 14};  // owner 7 keeps the colour before it
  for (int i = 0; i < 8; ++i) f.Add("P" + std::to_string(i), 40 + 40 * i, 100, owners[i]);
  f.hc.keys.Push(kEsc);
  EXPECT_EQ(ShowStarMap(f.ed, f.order, 1), 1);
  f.MaybeWritePicture("star_map_owners");

  const GraphicsScreen& g = f.G();
  for (int i = 0; i < 8; ++i) {
    int x = 40 + 40 * i;
    EXPECT_EQ(g.Pixel(x, 100), colours[i]) << "owner " << owners[i];
    // A filled disc of radius 2: its edge pixels and inside, not the corners beyond.
    EXPECT_EQ(g.Pixel(x + 2, 100), colours[i]);
    EXPECT_EQ(g.Pixel(x + 1, 101), colours[i]);
    EXPECT_EQ(g.Pixel(x, 98), colours[i]);
    EXPECT_EQ(g.Pixel(x + 2, 102), 0);
    EXPECT_EQ(g.Pixel(x + 3, 100), 0);
  }
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) EXPECT_EQ(g.Pixel(20 + dx, 300 + dy), 0);
  }
  EXPECT_EQ(CountColour(g, 8), 21);
  EXPECT_EQ(CountColour(g, 12), 21);
  EXPECT_EQ(CountColour(g, 14), 42 + 16);  // two yellow dots and the mark
}

TEST(StarMap, FrameIsADoubleLineRightAndBelow) {
  MapFixture f;
  f.Add("Lone", 600, 400, 0);
  f.RunUntilKeysEnd(1);
  const GraphicsScreen& g = f.G();
  for (int y = 1; y <= 330; ++y) EXPECT_TRUE(g.Pixel(370, y) == 15 && g.Pixel(371, y) == 15) << y;
  for (int x = 1; x <= 370; ++x) EXPECT_TRUE(g.Pixel(x, 329) == 15 && g.Pixel(x, 330) == 15) << x;
  EXPECT_EQ(g.Pixel(370, 0), 0);
  EXPECT_EQ(g.Pixel(0, 330), 0);
  EXPECT_EQ(g.Pixel(372, 100), 0);
  EXPECT_EQ(CountColour(g, 15), 2 * 330 + 2 * 370 - 2);
}

TEST(StarMap, FarRightPlanetIsDrawnAtTheEdgeButReportedAsStored) {
  MapFixture f;
  f.Add("Farpoint", 700, 50, 1);
  f.Add("Nearby", 320, 60, 3);
  f.hc.keys.Push('?');
  f.RunUntilKeysEnd(1);
  const GraphicsScreen& g = f.G();
  // The disc's centre is x 640, just off the screen: the two columns left of it show, filled.
  EXPECT_EQ(CountColour(g, 10), 8);
  EXPECT_EQ(g.Pixel(638, 50), 10);
  EXPECT_EQ(g.Pixel(639, 50), 10);
  EXPECT_EQ(g.Pixel(639, 48), 10);
  EXPECT_EQ(g.Pixel(637, 50), 0);
  EXPECT_EQ(f.TextRow(2, 48, 17), "Xpos/Ypos=700/ 50");
  // Every Xpos is above 300, so the minimum keeps its start value.
  EXPECT_EQ(f.TextRow(24, 40, 10), "Min X= 300");
  EXPECT_EQ(f.TextRow(25, 40, 10), "Min Y=  50");
  EXPECT_EQ(f.TextRow(26, 40, 10), "Max X= 700");
  EXPECT_EQ(f.TextRow(27, 40, 10), "Max Y=  60");
  EXPECT_EQ(f.TextRow(28, 40, 10), std::string(10, ' '));
}

TEST(StarMap, FirstDrawingErasesAMarkAroundTheCorner) {
  MapFixture f;
  f.Add("Far", 200, 200, 0);
  f.Add("Corner", 5, 5, 4);
  f.RunUntilKeysEnd(1);
  const GraphicsScreen& g = f.G();
  // The arm (d, d) from (0, 0) crosses the white dot at (5, 5); the other arms are off the screen.
  for (int d : {4, 5, 6}) EXPECT_EQ(g.Pixel(d, d), 0) << d;
  EXPECT_EQ(g.Pixel(7, 7), 0);
  EXPECT_EQ(g.Pixel(5, 4), 15);
  EXPECT_EQ(g.Pixel(4, 5), 15);
  EXPECT_EQ(CountColour(g, 15) - (2 * 330 + 2 * 370 - 2), 21 - 3);

  // The next drawing mends the dot, arm pixels cut off from the centre included; the erase now happens
  // around the far planet.
  MapFixture again;
  again.Add("Far", 200, 200, 0);
  again.Add("Corner", 5, 5, 4);
  again.hc.keys.Push('x');
  again.RunUntilKeysEnd(1);
  for (int d : {4, 5, 6}) EXPECT_EQ(again.G().Pixel(d, d), 15) << d;
}

TEST(StarMap, MarkIsADiagonalCrossFourToSevenOut) {
  MapFixture f;
  f.Add("First", 100, 100, 0);
  f.Add("Second", 250, 200, 1);
  f.RunUntilKeysEnd(1);
  auto markPixels = [](const GraphicsScreen& g, int cx, int cy) {
    int lit = 0;
    for (int d = 4; d <= 7; ++d) {
      for (auto [sx, sy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
        lit += g.Pixel(cx + sx * d, cy + sy * d) == 14;
    }
    return lit;
  };
  EXPECT_EQ(markPixels(f.G(), 100, 100), 16);
  EXPECT_EQ(CountColour(f.G(), 14), 16);
  for (int d : {3, 8}) EXPECT_NE(f.G().Pixel(100 + d, 100 + d), 14);

  MapFixture moved;
  moved.Add("First", 100, 100, 0);
  moved.Add("Second", 250, 200, 1);
  moved.hc.keys.Push(kDown);
  moved.RunUntilKeysEnd(1);
  EXPECT_EQ(markPixels(moved.G(), 250, 200), 16);
  EXPECT_EQ(CountColour(moved.G(), 14), 16);
  EXPECT_EQ(moved.G().Pixel(104, 104), 0);
}

TEST(StarMap, KeysMoveTheMarkAndEnterOrEscReturn) {
  struct Case {
    int start;
    std::vector<KeyCode> keys;
    int expected;
  } cases[] = {
      {5, {kDown, kDown, kEsc}, 5}, {5, {kDown, kDown, kEnter}, 7}, {5, {kUp, '?', 'q', kAltM, kEnter}, 4},
      {1, {kUp, kEnter}, 1},        {8, {kDown, kEnter}, 8},
  };
  for (const Case& c : cases) {
    MapFixture f;
    for (int i = 1; i <= 8; ++i) f.Add("Star" + std::to_string(i), 30 * i, 20 * i, 0);
    for (KeyCode k : c.keys) f.hc.keys.Push(k);
    f.ed.Screen().Print("left over");
    EXPECT_EQ(ShowStarMap(f.ed, f.order, c.start), c.expected) << "from " << c.start;
    EXPECT_EQ(f.hc.keys.Remaining(), 0u);
    // Back on a cleared text screen in white on blue.
    EXPECT_EQ(f.hc.console.Mode(), ScreenMode::kText);
    const TextScreen& t = f.ed.Screen();
    EXPECT_EQ(t.ColorFg(), 15);
    EXPECT_EQ(t.ColorBg(), 1);
    EXPECT_EQ(t.At(1, 1), (Cell{' ', 15, 1, false}));
    EXPECT_EQ(t.CursorRow(), 1);
  }
}

TEST(StarMap, TextLinesAtColumn48) {
  MapFixture f;
  f.Add("Kalvoressa", 123, 45, 2);
  f.Add("Io", 1234, 6, 5);
  f.Add("Tharnwick12X", 0, -7, -1);  // no NUL in the first 11 bytes
  f.hc.keys.Push(kDown);
  f.RunUntilKeysEnd(1);
  const std::string blank48(47, ' ');
  EXPECT_EQ(f.TextRow(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(f.TextRow(2, 1, 80), blank48 + "Xpos/Ypos=%1234/  6" + std::string(14, ' '));
  EXPECT_EQ(f.TextRow(3, 47, 21), " " + std::string(19, '\xC4') + " ");
  // The 15-wide name field blanks the rest of the longer name drawn before.
  EXPECT_EQ(f.TextRow(4, 1, 80), blank48 + "Planet Name:[  2] Io             ");
  EXPECT_EQ(f.TextRow(5, 1, 80), std::string(80, ' '));
  EXPECT_EQ(f.TextRow(6, 48, 21), "Up/Down=Move Pointer ");
  EXPECT_EQ(f.TextRow(7, 48, 15), "Enter/Esc=Exit ");
  EXPECT_EQ(f.TextRow(8, 1, 80), std::string(80, ' '));
  EXPECT_EQ(f.G().TextRow(), 8);  // the last line was ended

  MapFixture third;
  third.Add("Kalvoressa", 123, 45, 2);
  third.Add("Io", 1234, 6, 5);
  third.Add("Tharnwick12X", 0, -7, -1);
  third.RunUntilKeysEnd(3);
  EXPECT_EQ(third.TextRow(2, 48, 17), "Xpos/Ypos=  0/ -7");
  EXPECT_EQ(third.TextRow(4, 48, 33), "Planet Name:[  3] Tharnwick12    ");
}

TEST(StarMap, NoPlanetsStillOpensAndCloses) {
  MapFixture f;
  f.hc.keys.Push({kDown, kUp, kEnter});
  EXPECT_EQ(ShowStarMap(f.ed, f.order, 1), 1);
  EXPECT_EQ(f.hc.console.Mode(), ScreenMode::kText);
  // A count larger than the order it comes with reads no further than the order.
  f.Add("Solo", 50, 50, 0);
  f.ed.save.planetCount = 40;
  f.hc.keys.Push({kDown, kDown, kEnter});
  EXPECT_EQ(ShowStarMap(f.ed, f.order, 1), 1);
  f.hc.keys.Push(kEnter);
  EXPECT_EQ(ShowStarMap(f.ed, {}, 1), 1);
}

}  // namespace

// Each drawing after a move is the picture that drawing every dot again gives: planets crowded so that
// dots overlap and the mark crosses them and the frame, an unknown owner first (its colour comes from
// the planet drawn last the frame before), planets at the edges.
TEST(StarMap, EveryMoveDrawsWhatDrawingEveryDotAgainDraws) {
  struct Planet {
    int x, y, owner;
  };
  std::vector<Planet> planets = {{365, 40, 9}, {0, 0, 2}, {700, 470, 3}, {639, 479, 1}, {2, 326, 4}};
  std::srand(11);
  for (int i = 0; i < 40; ++i)
    planets.push_back({360 + std::rand() % 20, 30 + std::rand() % 20, std::rand() % 9 - 1});
  std::vector<KeyCode> keys;
  for (int i = 0; i < 60; ++i) keys.push_back(std::rand() % 3 == 0 ? kUp : kDown);

  // The drawing as it was made: every dot drawn again on each frame, then the marks.
  GraphicsScreen want;
  want.Line(370, 1, 370, 330, 15);
  want.Line(371, 1, 371, 330, 15);
  want.Line(1, 329, 370, 329, 15);
  want.Line(1, 330, 370, 330, 15);
  int colour = 0, position = 1, mark[2] = {0, 0}, before[2] = {0, 0};
  auto drawMark = [&](const int* p, int c) {
    for (int d = 4; d <= 7; ++d) {
      want.SetPixel(p[0] - d, p[1] - d, c);
      want.SetPixel(p[0] - d, p[1] + d, c);
      want.SetPixel(p[0] + d, p[1] - d, c);
      want.SetPixel(p[0] + d, p[1] + d, c);
    }
  };
  for (size_t k = 0; k <= keys.size(); ++k) {
    if (k > 0) position = std::clamp(position + (keys[k - 1] == kDown ? 1 : -1), 1, int(planets.size()));
    before[0] = mark[0];
    before[1] = mark[1];
    mark[0] = planets[position - 1].x;
    mark[1] = planets[position - 1].y;
    for (const Planet& p : planets) {
      int bg = 0;
      OwnerColours(p.owner, colour, bg);
      const int x = std::min(p.x, 640);
      want.Circle(x, p.y, 2, colour);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) want.Fill(x + dx, p.y + dy, colour, colour);
    }
    drawMark(before, 0);
    drawMark(mark, 14);
    if (k % 7 != 0 && k != keys.size()) continue;

    MapFixture f;
    for (const Planet& p : planets) f.Add("P", p.x, p.y, p.owner);
    for (size_t i = 0; i < k; ++i) f.hc.keys.Push(keys[i]);
    f.RunUntilKeysEnd(1);
    ASSERT_TRUE(f.G().Pixels() == want.Pixels()) << "after " << k << " keys";
  }
}
