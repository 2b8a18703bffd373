/*
 * Shows a boxed list of 22 key hints in two columns over the top left of the screen. The first
 * call draws the box on a private TextScreen that is kept for the whole run; every call then
 * copies the box's cells from it, followed by its cursor and colour state. A change to the drawing
 * code therefore has to keep within the copied rows and columns.
 */
#include "qsr_b_01/planet_key_help.h"

#include <algorithm>
#include <string>

#include "samp04/colours.h"
#include "samp04/text_util.h"

namespace {

constexpr int kTop = 2;
constexpr int kBottom = 14;
constexpr int kWidth = 56;
constexpr int kLinesPerColumn = 11;
// Counted from 1, as the drawing loop does: entry 18 is kHelpLines[17].
constexpr int kHighlightedLine = 18;  // the clipboard keys

constexpr const char* kHelpLines[22] = {
    " cEnter=Edit Name",
    " ,./=Edit Max Pops",
    " P=Edit Real Pop",
    " F1/F2=Edit Planet Type",
    " F3/F4=Edit Planet Notes",
    " F5=toggle growth",
    " F6=toggle Stargate",
    "*cF6/aF6=Stargates OFF/ON",
    " F9=Edit Shields",
    " F10=Edit Missile Bases",
    " sF10=Missile*2",
    " F11=Real Pop->Max Pop",
    "*cF11=Real Pop->Max Pop",
    " F12=MAX Max & Real Pop",
    "*cF12=MAX Max & Real Pop",
    " AltS=Save",
    " Delete=Delete Population",
    " AltC/AltV=Copy/Paste data",
    " AltM=View Map",
    " 0-9 = Factories=Pop*x",
    "*s0-s9 = Factories=Pop*x",
    " Alt0-Alt9=sort levels",
};
constexpr const char* kFooter = "*=for all current planets/c=CTRL/s=SHIFT";

}  // namespace

namespace {

void DrawPlanetKeyHelp(TextScreen& screen) {
  NormalColours(screen);
  for (int row = kTop; row < kBottom; ++row) {
    screen.Locate(row, 1);
    screen.Print(std::string(kWidth, ' '));
  }
  DrawDoubleBox(screen, kTop, 1, kBottom, kWidth);
  // Both columns fill rows 3 to 13: entry 11 lands on 11 + 2 = 13, entry 12 starts the right
  // column on 12 - 9 = 3.
  for (int i = 1; i <= 22; ++i) {
    if (i <= kLinesPerColumn) {
      screen.Locate(i + 2, 2);
    } else {
      screen.Locate(i - 9, 29);
    }
    screen.Color(i == kHighlightedLine ? 10 : 15, 1);
    screen.Print(kHelpLines[i - 1]);
  }
  NormalColours(screen);
  // Written last because it lies over the bottom edge; its 40 characters take columns 9 to 48,
  // leaving 8 free on either side.
  screen.Locate(kBottom, 9);
  screen.Print(kFooter);
}

}  // namespace

void ShowPlanetKeyHelp(TextScreen& screen) {
  // The box never changes: drawn once, then its cells are copied in, and the screen is left as drawing
  // it would leave it.
  static const TextScreen drawn = [] {
    TextScreen s;
    DrawPlanetKeyHelp(s);
    return s;
  }();
  for (int row = kTop; row <= kBottom; ++row) std::copy_n(&drawn.At(row, 1), kWidth, &screen.At(row, 1));
  // The copied cells carry neither cursor nor current colours, so these are set separately.
  screen.ShowCursor(drawn.CursorVisible());
  screen.Locate(drawn.CursorRow(), drawn.CursorCol());
  screen.Color(drawn.ColorFg(), drawn.ColorBg());
}
