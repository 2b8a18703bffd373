#include "edqsr/planets/star_map.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "edqsr/key_help.h"
#include "edqsr/planets/owner_colours.h"
#include "edqsr/planets/planet_record.h"
#include "platform/graphics_screen.h"
#include "platform/key_codes.h"
#include "samp04/colours.h"
#include "samp04/field_template.h"

namespace {

using planet_field::kOwner;
using planet_field::kXpos;
using planet_field::kYpos;

// The screen's texts.
constexpr std::string_view kPointerLine = "Xpos/Ypos=###/###";
constexpr std::string_view kNameLine = "Planet Name:[###] \\             \\";
constexpr std::string_view kMoveHelp = "Up/Down=Move Pointer";
constexpr std::string_view kExitHelp = "Enter/Esc=Exit";
constexpr std::string_view kMinXLine = "Min X=####";
constexpr std::string_view kMinYLine = "Min Y=####";
constexpr std::string_view kMaxXLine = "Max X=####";
constexpr std::string_view kMaxYLine = "Max Y=####";
constexpr int kTextCol = 48;
constexpr int kExtremesCol = 40;

constexpr int kFrameColour = 15;
constexpr int kMarkColour = 14;
constexpr int kEraseColour = 0;
constexpr int kDotRadius = 2;
constexpr int kDrawLimitX = 640;

struct Point {
  int x = 0;
  int y = 0;
};

// A planet's dot: its centre on the map and its colour.
struct Dot {
  int x, y, colour;
};

struct Extremes {
  int minX, minY, maxX, maxY;
};

class StarMap {
 public:
  StarMap(Editor& ed, std::span<const int16_t> order) : ed_(ed), g_(ed.console.Graphics()), order_(order) {
    // Never read past the order or the planet slots, whatever the count says.
    const int room = std::max(0, std::min<int>(kMaxPlanets, int(order.size()) - 1));
    count_ = std::clamp<int>(ed.save.planetCount, 0, room);
  }

  int Count() const { return count_; }

  void Open() {
    g_.Clear();
    g_.Line(370, 1, 370, 330, kFrameColour);
    g_.Line(371, 1, 371, 330, kFrameColour);
    g_.Line(1, 329, 370, 329, kFrameColour);
    g_.Line(1, 330, 370, 330, kFrameColour);
  }

  void Draw(int position) {
    const Point shownBefore = previousMark_;
    previousMark_ = mark_;
    if (const PlanetRecord* p = PlanetAt(position)) mark_ = {GetField(*p, kXpos), GetField(*p, kYpos)};

    // These start values are the map's own: a minimum above 300 shows as 300.
    extremes_ = {300, 300, 0, 0};
    const int firstColour = dotColour_;
    dots_.clear();
    for (int a = 1; a <= count_; ++a) {
      const PlanetRecord* p = PlanetAt(a);
      if (!p) continue;
      int x = GetField(*p, kXpos);
      int y = GetField(*p, kYpos);
      if (x > extremes_.maxX) extremes_.maxX = x;
      if (x < extremes_.minX) extremes_.minX = x;
      if (x > kDrawLimitX) x = kDrawLimitX;
      if (y > extremes_.maxY) extremes_.maxY = y;
      if (y < extremes_.minY) extremes_.minY = y;
      int bg = 0;
      OwnerColours(GetField(*p, kOwner), dotColour_, bg);  // an unknown owner keeps the last colour
      dots_.push_back({x, y, dotColour_});
    }
    // Every dot paints the same pixels whatever lies under it, so drawing them all again changes only the
    // pixels that the marks drew over since: those of the last two marks. Drawn the same way as before
    // (the same first colour), only those are put back; else (the first frames) all are drawn.
    if (drawn_ && firstColour == drawnColour_) {
      RestoreUnder(shownBefore);
      RestoreUnder(previousMark_);
    } else {
      for (const Dot& d : dots_) {
        dotColour_ = d.colour;
        DrawDot(d.x, d.y);
      }
    }
    drawn_ = true;
    drawnColour_ = firstColour;

    DrawMark(previousMark_, kEraseColour);
    DrawMark(mark_, kMarkColour);

    g_.Locate(2, kTextCol);
    g_.Print(FieldTemplate(kPointerLine).Format({mark_.x, mark_.y}));
    g_.Locate(3, kTextCol);
    g_.Print(std::string(19, '\xC4'));
    g_.Locate(4, kTextCol);
    const PlanetRecord* current = PlanetAt(position);
    g_.Print(FieldTemplate(kNameLine).Format({position, current ? PlanetName(*current) : std::string()}),
             true);
    g_.Locate(6, kTextCol);
    g_.Print(kMoveHelp, true);
    g_.Locate(7, kTextCol);
    g_.Print(kExitHelp, true);
  }

  void ShowExtremes() {
    const std::string_view lines[4] = {kMinXLine, kMinYLine, kMaxXLine, kMaxYLine};
    const int values[4] = {extremes_.minX, extremes_.minY, extremes_.maxX, extremes_.maxY};
    for (int i = 0; i < 4; ++i) {
      g_.Locate(24 + i, kExtremesCol);
      g_.Print(FieldTemplate(lines[i]).Format({values[i]}), true);
    }
  }

 private:
  const PlanetRecord* PlanetAt(int a) const {
    if (a < 1 || a > count_) return nullptr;
    int n = order_[a];
    if (n < 1 || n > kMaxPlanets) return nullptr;
    return &ed_.save.planets[n];
  }

  // A circle filled up to itself. Seeding every inner pixel, not just the centre, mends a dot that an
  // erased mark has cut into pieces and fills the part on the screen of a dot centred off it.
  void DrawDot(int x, int y) {
    g_.Circle(x, y, kDotRadius, dotColour_);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) g_.Fill(x + dx, y + dy, dotColour_, dotColour_);
    }
  }

  // A diagonal cross of four arms, 4 to 7 pixels out, the centre left free.
  void DrawMark(Point p, int colour) {
    for (int d = 4; d <= 7; ++d) {
      g_.SetPixel(p.x - d, p.y - d, colour);
      g_.SetPixel(p.x - d, p.y + d, colour);
      g_.SetPixel(p.x + d, p.y - d, colour);
      g_.SetPixel(p.x + d, p.y + d, colour);
    }
  }

  // A dot's pixels: its circle's outline and the inside it fills, 5 x 5 but the corners.
  static bool OnDot(const Dot& d, int x, int y) {
    const int dx = std::abs(x - d.x), dy = std::abs(y - d.y);
    return dx <= kDotRadius && dy <= kDotRadius && !(dx == kDotRadius && dy == kDotRadius);
  }

  // The mark's pixels that a dot covers as all the dots drawn in turn leave them: the last dot's colour.
  void RestoreUnder(Point p) {
    for (int d = 4; d <= 7; ++d) {
      for (auto [x, y] : {std::pair{p.x - d, p.y - d}, std::pair{p.x - d, p.y + d},
                          std::pair{p.x + d, p.y - d}, std::pair{p.x + d, p.y + d}}) {
        for (auto dot = dots_.rbegin(); dot != dots_.rend(); ++dot) {
          if (OnDot(*dot, x, y)) {
            g_.SetPixel(x, y, dot->colour);
            break;
          }
        }
      }
    }
  }

  Editor& ed_;
  GraphicsScreen& g_;
  std::span<const int16_t> order_;
  int count_ = 0;
  Point mark_;
  Point previousMark_;
  Extremes extremes_{300, 300, 0, 0};
  int dotColour_ = 0;
  std::vector<Dot> dots_;  // as the last frame drew them, in turn
  bool drawn_ = false;     // the dots are on the picture, drawn from drawnColour_ on
  int drawnColour_ = 0;
};

}  // namespace

int ShowStarMap(Editor& ed, std::span<const int16_t> planetOrder, int position) {
  const HelpScreens help(ed, {"Star map"});
  Console& console = ed.console;
  console.SetMode(ScreenMode::kGraphics);
  StarMap map(ed, planetOrder);
  map.Open();
  const int opening = position;

  bool open = true;
  while (open) {
    map.Draw(position);
    switch (console.WaitKey()) {
      case kUp:
        if (position > 1) --position;
        break;
      case kDown:
        if (position < map.Count()) ++position;
        break;
      case '?':
        map.ShowExtremes();
        break;
      case kEnter:
        open = false;
        break;
      case kEsc:
        position = opening;
        open = false;
        break;
      default:
        break;
    }
  }

  console.SetMode(ScreenMode::kText);
  TextScreen& text = console.Text();
  NormalColours(text);
  text.Cls();
  return position;
}
