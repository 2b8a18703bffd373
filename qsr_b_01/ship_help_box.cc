/*
 * Draws a box from row 18 with three columns of six key hints. The box and the first two columns
 * take whatever colours are set on entry, so the caller sets them first; only the third column and
 * the colours left behind are chosen here.
 */
#include "qsr_b_01/ship_help_box.h"

#include "samp04/colours.h"
#include "samp04/text_util.h"

namespace {

constexpr int kTop = 18;
constexpr int kFirstLine = 19;

constexpr const char* kBrowseKeys[] = {
    "Alt1-4 = Hull Sizes",    "AltP=Edit Picture #",  "AltE=Edit Hitpoints",
    "Ctrl-HOME=First Design", "  Up=Design Backward", "Down=Design Forward",
};
constexpr const char* kBrowseMore[] = {
    "Escape=Back to Main >", "ENTER=Edit Record   >", "Help for Edit ------>",
    "                    >", "                    >", "                    >",
};
// The longest entry has 30 characters: from column 50 it ends at 79, just inside the edge at 80.
constexpr const char* kEditKeys[] = {
    "Home/End/PgUp/PgDn/Up/Dn/Tab",  "Ctrl-ENTER=Edit w/win",          "Left/Right=-/+ Item",
    "Ctrl-HOME/Ctrl-END=0/99 @ Wep", "Ctrl-Left/Ctrl-Right=Qty @ Wep", "Enter=SAVE   Escape=ABANDON",
};

// Taking the array by reference with its size makes a table of any other length fail to compile.
void WriteColumn(TextScreen& screen, int col, const char* const (&lines)[6]) {
  for (int i = 0; i < 6; ++i) {
    screen.Locate(kFirstLine + i, col);
    screen.Print(lines[i]);
  }
}

}  // namespace

void DrawShipHelpBox(TextScreen& screen) {
  DrawDoubleBox(screen, kTop, 1, 25, 80);
  WriteColumn(screen, 3, kBrowseKeys);
  WriteColumn(screen, 28, kBrowseMore);
  screen.Color(10, 1);
  WriteColumn(screen, 50, kEditKeys);
  NormalColours(screen);
}
