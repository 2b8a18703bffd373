// Left clicks through the whole program, headless: each screen maps a click's cell to its row through the
// geometry it draws with; a click on no row leaves the screen and the tone alone.
#include <gtest/gtest.h>

#include <string>

#include "edqsr/app/editor_menu.h"
#include "edqsr/empire/research_record.h"
#include "edqsr/start_up.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "samp04/text_util.h"
#include "support/game_files.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace {

// One run of the program in a demo game directory, over the keys pushed, until they run out.
struct Program {
  Program() {
    demo::WriteDemoGame(dir.Path());
    ed.directory = dir.Path();
  }
  Program& Run(const std::string& name = "SAVE3.GAM") {
    try {
      StartUp(ed, name, EditorMenu());
      ADD_FAILURE() << "the program ended before the keys ran out";
    } catch (const KeysExhausted&) {
    }
    return *this;
  }
  std::string Trimmed(int row) { return TrimText(RowUtf8(ed.Screen(), row)); }
  // The planet list's highlighted row (the number's cells on light grey).
  int HighlightedPlanetRow() {
    for (int row = 2; row <= 24; ++row)
      if (ed.Screen().At(row, 58).bg == 7) return row;
    return 0;
  }

  TempDir dir;
  HeadlessConsole hc;
  Editor ed{hc.console, SystemFileSystem()};
};

// The program over `keys`, and again over the same keys and a click on each of `cells`: every click leaves
// every cell as it was and sounds no tone.
void ExpectClicksChangeNothing(const std::vector<KeyCode>& keys, std::initializer_list<ScreenCell> cells,
                               const std::string& name = "SAVE3.GAM") {
  Program before;
  for (KeyCode k : keys) before.hc.keys.Push(k);
  before.Run(name);
  for (const ScreenCell& c : cells) {
    Program after;
    for (KeyCode k : keys) after.hc.keys.Push(k);
    after.hc.keys.Click(c.row, c.col);
    after.Run(name);
    EXPECT_TRUE(SameCells(after.ed.Screen(), before.ed.Screen()))
        << "a click at " << c.row << "," << c.col << "\n"
        << ScreenRowsUtf8(after.ed.Screen());
    EXPECT_EQ(after.hc.speaker.tones, before.hc.speaker.tones) << c.row << "," << c.col;
  }
}

// A click on an entry's text is its key; on the blanks before it, beside it or between entries, nothing.
TEST(Clicks, MainMenuEntriesAreChosenByTheirText) {
  struct Case {
    ScreenCell cell;
    int row;
    const char* shows;  // on a row of the screen the entry opens
  };
  const Case cases[] = {
      {{5, 1}, 1, "Sort[ 0]Default"}, {{5, 20}, 1, "Sort[ 0]Default"},
      {{6, 6}, 7, "Ship Name:"},      {{7, 25}, 1, "--- Main Data Editing ---"},
      {{8, 5}, 1, "*.gam"},           {{9, 3}, 14, "Quit(Y/N):"},
  };
  for (const Case& c : cases) {
    Program p;
    p.hc.keys.Click(c.cell.row, c.cell.col);
    p.Run();
    EXPECT_NE(RowUtf8(p.ed.Screen(), c.row).find(c.shows), std::string::npos)
        << c.cell.row << "," << c.cell.col << "\n"
        << ScreenRowsUtf8(p.ed.Screen());
  }
  ExpectClicksChangeNothing({}, {{6, 5}, {5, 21}, {9, 13}, {4, 20}, {10, 1}, {3, 2}, {25, 80}});
}

// A click on a planet's row highlights it, on any page; the panel follows, as a move does. Off the rows
// (the frame, its track, the panel, the row below) a click does nothing.
TEST(Clicks, APlanetRowIsHighlightedByAClick) {
  Program p;
  p.hc.keys.Push(kEnter);
  p.hc.keys.Click(6, 60);  // the fifth row of the first page
  p.hc.keys.Push(kDown);   // moving on goes from the planet clicked
  p.Run();
  EXPECT_EQ(p.HighlightedPlanetRow(), 7);

  Program q;
  q.hc.keys.Push({kEnter, kPgDn});
  q.hc.keys.Click(2, 78);  // the first row of the second page, at its last column
  q.hc.keys.Push(kUp);     // and back over the page's top to the first page's last
  q.Run();
  EXPECT_EQ(q.HighlightedPlanetRow(), 24);

  Program byKeys;
  byKeys.hc.keys.Push({kEnter, kDown, kDown, kDown, kDown, kDown});
  byKeys.Run();
  EXPECT_TRUE(SameCells(p.ed.Screen(), byKeys.ed.Screen())) << ScreenRowsUtf8(p.ed.Screen());

  ExpectClicksChangeNothing({kEnter, kDown},
                            {{10, 57}, {10, 79}, {10, 80}, {1, 60}, {25, 60}, {5, 10}, {14, 30}});
}

// The picker highlights the saved game clicked; Enter then opens it. Rows below the last do nothing.
TEST(Clicks, TheSavedGameClickedInThePickerIsHighlightedForEnter) {
  Program p;
  p.hc.keys.Click(3, 50);  // the second of SAVE1, SAVE2, SAVE3, SAVE7
  p.hc.keys.Push(kEnter);
  p.Run("");
  EXPECT_EQ(p.Trimmed(3), "File:SAVE2.GAM");
  ExpectClicksChangeNothing({}, {{6, 50}, {3, 43}, {3, 80}, {25, 50}}, "");
}

// A research line is chosen by a click, the technology by a click on its entry in the pick list, as
// going there and pressing Enter would.
TEST(Clicks, TreasuryLinesAndPickListEntriesAreChosenByAClick) {
  Program p;
  p.hc.keys.Push(kF2);
  p.hc.keys.Click(5, 40);  // the second research line
  p.hc.keys.Push(kEnter);
  p.hc.keys.Click(12, 30);  // beside the pick list: nothing
  p.hc.keys.Click(4, 40);   // its third entry
  p.Run();
  EXPECT_EQ(p.hc.speaker.tones, 0);
  EXPECT_EQ(GetField(p.ed.save.researchRecord, CurrentTech(2)), 3);
  EXPECT_EQ(p.ed.Screen().At(5, 15).ch, 0xAF);  // the marker stays on that line

  Program q;
  q.hc.keys.Push({kF2, kDown});
  q.hc.keys.Click(2, 10);  // the treasury
  q.Run();
  EXPECT_EQ(q.ed.Screen().At(4, 15).ch, ' ');
  EXPECT_EQ(q.ed.Screen().At(2, 20).bg, 7);  // the treasury's value highlighted
  ExpectClicksChangeNothing({kF2, kDown}, {{2, 40}, {3, 10}, {10, 10}});
}

// In the design's record, a click on a line goes there; a click on an entry of its pick list takes it.
TEST(Clicks, DesignLinesAndPartsAreChosenByAClick) {
  Program p;
  p.hc.keys.Push({kF1, kEnter});
  p.hc.keys.Click(11, 5);  // the drive's line
  p.hc.keys.Push(kCtrlEnter);
  p.hc.keys.Click(4, 50);   // the third entry: drive 2
  p.hc.keys.Click(15, 50);  // the second special's line
  p.Run();
  EXPECT_EQ(p.Trimmed(11).substr(0, 16), "Drive Type:[  2]");
  EXPECT_EQ(RowUtf8(p.ed.Screen(), 15, 42, 3), "░»─");
  EXPECT_EQ(RowUtf8(p.ed.Screen(), 11, 42, 3), "   ");
}

}  // namespace
