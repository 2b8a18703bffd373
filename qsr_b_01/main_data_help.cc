/*
 * Prints a fixed table of help lines from row 11 down, each in its own foreground on background 1.
 * The cursor is placed once; after that the line ends move it from row to row, so table order is
 * screen order.
 */
#include "qsr_b_01/main_data_help.h"

#include <iterator>
#include <string_view>

#include "samp04/colours.h"

namespace {

struct HelpLine {
  int fg;
  // In the first entry each \xB3 needs the blank after it: a hex escape takes in every hex digit
  // that follows, so \xB3ESC would swallow the E.
  std::string_view text;
};

// Rows 11-24, in order. The wording (and its spelling) is the screen's own; trailing blanks are kept.
constexpr HelpLine kHelpLines[] = {
    {14, "Up/Down/Home/End = Move \xB3 Enter = Edit Item \xB3 Alt-S = Save Data \xB3 ESC=Main"},
    {14, "Delete = Make remaining points till completion = 10"},
    {15, ""},
    {15, "You can edit the Money here or what technology you are currently studying."},
    {15, "In later version of this editor, there will be the ability to edit the known"},
    {15, "Technology Advances, but for now, this will allow you to discover a specific"},
    {15, "tech or a tech that you normal are kept from studying due to what species "},
    {15, "you are currently playing. "},
    {15, ""},
    {15, "Don't choose the null items in the pick-list, they will cause wierd effects."},
    {15, "Don't edit a tech that is set to nothing, go back into qsr and learn a tech."},
    {15, "I also don't know if this will screw up if you are currently learning advanced"},
    {15, "tech.  It may have problems.  This also keeps you learning within the amount"},
    {15, "window's[within qsr] cause there are no scroll bars, etc..."},
};

// The 14 entries end on row 11 + 14 - 1 = 24, so the table has no room to grow from here.
constexpr int kFirstHelpRow = 11;

}  // namespace

void DrawMainDataHelp(TextScreen& screen) {
  screen.Locate(kFirstHelpRow, 1);
  constexpr int count = static_cast<int>(std::size(kHelpLines));
  for (int i = 0; i < count; ++i) {
    screen.Color(kHelpLines[i].fg, 1);
    // A line end on row 24 would scroll the whole screen up.
    screen.Print(kHelpLines[i].text, i + 1 < count);
  }
  NormalColours(screen);
}
