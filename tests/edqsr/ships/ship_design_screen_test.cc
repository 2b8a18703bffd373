/*
 * Draws ship designs straight onto a TextScreen and checks the rows and cells, with no editor,
 * keys or file involved. A pair of design copies feeds the drawing: the raw view in rows 1 to 6
 * reads the stored one, the value lines below it the working one. The tests cover a whole screen,
 * values outside their ranges, and a redraw of the values over an existing screen, which must end
 * up the same as a full draw. A name that fills its field with no end cuts the drawing short.
 */
#include "edqsr/ships/ship_design_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "edqsr/ships/design_fixture.h"
#include "qsr_b_01/ship_help_box.h"
#include "support/screen_text.h"

namespace {

namespace f = design_field;

// An 80-column row (as UTF-8) with each text placed at its column over blanks.
std::string Row(std::initializer_list<std::pair<int, std::string>> pieces) {
  // Pieces go in as CP437, where one byte is one cell; with UTF-8 bytes the columns after a box
  // character would shift. Columns count from 1, and a piece running past column 80 would make the
  // row longer than the screen.
  std::string row(80, ' ');
  for (const auto& [col, utf8] : pieces) {
    std::string bytes = Cp(utf8);
    row.replace(col - 1, bytes.size(), bytes);
  }
  return Cp437StringToUtf8(row);
}

struct ScreenFixture {
  ScreenFixture() {
    FillDesignTables(tables);
    copies.working = SampleDesign();
    // Both copies start alike, so a test that changes working has to set stored as well if the raw
    // view should follow.
    copies.stored = copies.working;
  }
  void Draw(int n = 1) { DrawShipDesignScreen(screen, tables, copies, n); }
  TextScreen screen;
  GameTables tables;
  DesignCopies copies;
};

const char* const kEditHelp[] = {
    "Home/End/PgUp/PgDn/Up/Dn/Tab",  "Ctrl-ENTER=Edit w/win",          "Left/Right=-/+ Item",
    "Ctrl-HOME/Ctrl-END=0/99 @ Wep", "Ctrl-Left/Ctrl-Right=Qty @ Wep", "Enter=SAVE   Escape=ABANDON"};

std::vector<std::string> HelpBoxRows() {
  std::string top = "╔", bottom = "╚";
  for (int i = 0; i < 78; ++i) {
    top += "═";
    bottom += "═";
  }
  top += "╗";
  bottom += "╝";
  const char* first[] = {"Alt1-4 = Hull Sizes",    "AltP=Edit Picture #",  "AltE=Edit Hitpoints",
                         "Ctrl-HOME=First Design", "  Up=Design Backward", "Down=Design Forward"};
  const char* second[] = {"Escape=Back to Main >", "ENTER=Edit Record   >", "Help for Edit ------>",
                          "                    >", "                    >", "                    >"};
  std::vector<std::string> rows = {top};
  for (int i = 0; i < 6; ++i)
    rows.push_back(Row({{1, "║"}, {3, first[i]}, {28, second[i]}, {50, kEditHelp[i]}, {80, "║"}}));
  rows.push_back(bottom);
  return rows;
}

TEST(ShipDesignScreen, WholeScreenOfADesign) {
  ScreenFixture fx;
  fx.screen.Color(12, 3);
  // Fills the screen with x in other colours first, so that a cell the draw fails to cover shows
  // up in the checks below.
  for (int r = 1; r <= 25; ++r) {
    fx.screen.Locate(r, 1);
    fx.screen.Print(std::string(80, 'x'));
  }
  fx.screen.Color(15, 1);
  fx.copies.stored[0] = 'Q';  // the raw view shows the stored copy, the lines the working copy
  fx.Draw(1);
  const TextScreen& s = fx.screen;

  EXPECT_EQ(RowUtf8(s, 1, 1, 12), "         1  ");
  EXPECT_EQ(RowUtf8(s, 2, 1, 14), "     1│ 51 45 ");
  // The 250 hit points are 00FA in hex and stored low byte first, hence FA and then a zero byte.
  EXPECT_EQ(RowUtf8(s, 6, 1, 80),
            "    65│ 02 ∙  FA ∙  " + std::string(37, ' ') + "  │☻ · " + std::string(12, ' ') + "│   ");

  // Picture 30 fits 24 pictures to a colour and 6 to a size: 30 / 24 = 1 gives the second colour,
  // Green, and the remaining 6 / 6 = 1 gives MEDIUM with 0 left for the braces. The long weapon
  // name starts in column 18 and is cut after 24 characters, which keeps columns 42 to 44 free for
  // the editing marker. Type 0 shows as NONE, not as the table's own name for entry 0.
  const std::string expected[] = {
      Row({{1, "Ship Name:KESTREL IV"}, {25, "Hull Size:[1] MEDIUM  │       Default HP:[ 18]  NUM:{1}"}}),
      Row({{1, "  Armour Type:[  1]{1   } HULLPLATE 1         │ Percentage Bonus:[ 50]"}}),
      Row({{1, "  Shield Type:[  3]{3   } SCREEN 3"}, {47, "│ Picture Num:  31 ( 30)"}}),
      Row({{1, "  Jammer Type:[  2]{2   } BAFFLE 2"}, {47, "│ Color:Green  │Size:MEDIUM │{0}"}}),
      Row({{1, "   Drive Type:[  2]{2   } THRUSTER 2"}, {47, "│"}}),
      Row({{1, "Computer Type:[  4]{4   } ABACUS 4"}, {47, "│ Hits:    250 "}}),
      Row({{1, "Maneuver Type:[  2]{2   } Class III"}, {47, "│"}}),
      Row({{1, "#1:[ 3] QTY:[ 4] ZAPPER 3"}, {45, ">#1:[ 5] GADGET 5"}, {80, "│"}}),
      Row({{1, "#2:[ 0] QTY:[ 0] NONE"}, {45, ">#2:[ 0] NONE"}, {80, "│"}}),
      Row({{1, "#3:[12] QTY:[ 2] EXTREMELY LONG GLOWING S"}, {45, ">#3:[ 0] NONE"}, {80, "│"}}),
      Row({{1, "#4:[ 0] QTY:[ 0] NONE"}}),
  };
  for (int r = 7; r <= 17; ++r) EXPECT_EQ(RowUtf8(s, r), expected[r - 7]) << "row " << r;
  std::vector<std::string> help = HelpBoxRows();
  for (int r = 18; r <= 25; ++r) EXPECT_EQ(RowUtf8(s, r), help[r - 18]) << "row " << r;

  // Everything in 15 on 1 but the third help column.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // The row test comes first, so kEditHelp is indexed just for rows 19 to 24. Colour 10 covers
      // only the length of the text, not the blanks after it.
      bool third = r >= 19 && r <= 24 && c >= 50 && c < 50 + int(std::string(kEditHelp[r - 19]).size());
      EXPECT_EQ(s.At(r, c).fg, third ? 10 : 15) << r << "," << c;
      EXPECT_EQ(s.At(r, c).bg, 1) << r << "," << c;
    }
  }
  EXPECT_EQ(s.ColorFg(), 15);
  EXPECT_EQ(s.ColorBg(), 1);
  EXPECT_FALSE(s.CursorVisible());
}

TEST(ShipDesignScreen, OutOfRangeValuesAndTheirTexts) {
  struct Case {
    const char* what;
    std::function<void(ShipDesign&)> change;
    int row, col;
    std::string shown;
  };
  // Component values in braces are 16-bit hex, so -1 reads FFFF. Unknown armour gets a bonus of
  // -1, while an unknown hull gets 0 hit points and a text cut to eight characters. Maneuver is
  // shown one higher as a Roman numeral, so 9 is Class X and 10 has no class. Weapon 70 and
  // special 31 appear as 0 and NONE. Negative hit points carry their sign behind the number.
  const Case cases[] = {
      {"hull 2", [](ShipDesign& d) { SetDesignField(d, f::kHullSize, 2); }, 7, 25,
       "Hull Size:[2] LARGE   │       Default HP:[100]  NUM:{1}"},
      {"hull 7", [](ShipDesign& d) { SetDesignField(d, f::kHullSize, 7); }, 7, 25,
       "Hull Size:[7] *unknown│       Default HP:[  0]  NUM:{1}"},
      {"armour 14", [](ShipDesign& d) { SetDesignField(d, f::kArmour, 14); }, 8, 1,
       "  Armour Type:[ 14]{E   } *unknown*           │ Percentage Bonus:[ -1]"},
      {"armour -1", [](ShipDesign& d) { SetDesignField(d, f::kArmour, -1); }, 8, 1,
       "  Armour Type:[ -1]{FFFF} *unknown*           │ Percentage Bonus:[ -1]"},
      {"drive 8", [](ShipDesign& d) { SetDesignField(d, f::kDrive, 8); }, 11, 1,
       "   Drive Type:[  8]{8   } *unknown*           │"},
      {"maneuver 0", [](ShipDesign& d) { SetDesignField(d, f::kManeuver, 0); }, 13, 1,
       "Maneuver Type:[  0]{0   } Class I      "},
      {"maneuver 9", [](ShipDesign& d) { SetDesignField(d, f::kManeuver, 9); }, 13, 1,
       "Maneuver Type:[  9]{9   } Class X      "},
      {"maneuver 10", [](ShipDesign& d) { SetDesignField(d, f::kManeuver, 10); }, 13, 1,
       "Maneuver Type:[ 10]{A   } Class ???    "},
      {"maneuver -1", [](ShipDesign& d) { SetDesignField(d, f::kManeuver, -1); }, 13, 1,
       "Maneuver Type:[ -1]{FFFF} Class ???    "},
      {"weapon 70",
       [](ShipDesign& d) {
         SetDesignField(d, f::kWeaponType[0], 70);
         SetDesignField(d, f::kWeaponCount[0], 3);
       },
       14, 1, "#1:[ 0] QTY:[ 3] NONE                    "},
      {"weapon -4", [](ShipDesign& d) { SetDesignField(d, f::kWeaponType[3], -4); }, 17, 1,
       "#4:[ 0] QTY:[ 0] NONE"},
      {"special 31", [](ShipDesign& d) { SetDesignField(d, f::kSpecial[1], 31); }, 15, 45,
       ">#2:[ 0] NONE                      │"},
      {"special 30", [](ShipDesign& d) { SetDesignField(d, f::kSpecial[2], 30); }, 16, 45,
       ">#3:[30] GADGET 30                 │"},
      {"hits -5", [](ShipDesign& d) { SetDesignField(d, f::kHitPoints, -5); }, 12, 49, "Hits:      5-"},
      {"hits -32768", [](ShipDesign& d) { SetDesignField(d, f::kHitPoints, -32768); }, 12, 49,
       "Hits: 32,768-"},
      {"picture 143", [](ShipDesign& d) { SetDesignField(d, f::kPicture, 143); }, 9, 49,
       "Picture Num: 144 (143)"},
      {"picture -1", [](ShipDesign& d) { SetDesignField(d, f::kPicture, -1); }, 10, 49,
       "Color:*unknow│Size:*unknow│{5}"},
      {"picture 23", [](ShipDesign& d) { SetDesignField(d, f::kPicture, 23); }, 10, 49,
       "Color:Blue   │Size:HUGE   │{5}"},
  };
  for (const Case& c : cases) {
    ScreenFixture fx;
    c.change(fx.copies.working);
    fx.copies.stored = fx.copies.working;
    ShipDesign before = fx.copies.working;
    fx.Draw();
    // Converted so that its size counts cells: a vertical bar is three bytes in UTF-8 but one cell
    // on the screen.
    std::string shown = Cp(c.shown);
    EXPECT_EQ(RowUtf8(fx.screen, c.row, c.col, static_cast<int>(shown.size())), c.shown) << c.what;
    // A value shown as 0 or unknown is replaced in the display alone; the design must keep it.
    EXPECT_EQ(fx.copies.working, before) << c.what;
  }
}

// Everything a screen shows or keeps for the next write.
void ExpectSameScreen(const TextScreen& a, const TextScreen& b, const std::string& what) {
  // A failed ASSERT leaves this function at the first differing cell, which avoids a flood of
  // messages, and the caller goes on with its next pair.
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kCols; ++c)
      ASSERT_EQ(a.At(r, c), b.At(r, c)) << what << " " << r << "," << c;
  EXPECT_EQ(a.CursorRow(), b.CursorRow()) << what;
  EXPECT_EQ(a.CursorCol(), b.CursorCol()) << what;
  EXPECT_EQ(a.CursorVisible(), b.CursorVisible()) << what;
  EXPECT_EQ(a.CursorStartLine(), b.CursorStartLine()) << what;
  EXPECT_EQ(a.CursorStopLine(), b.CursorStopLine()) << what;
  EXPECT_EQ(a.ColorFg(), b.ColorFg()) << what;
  EXPECT_EQ(a.ColorBg(), b.ColorBg()) << what;
  EXPECT_EQ(a.ViewFocus(), b.ViewFocus()) << what;
  EXPECT_EQ(a.ViewHeader(), b.ViewHeader()) << what;
  EXPECT_EQ(a.ViewFooter(), b.ViewFooter()) << what;
}

TEST(ShipDesignScreen, AnotherDesignDrawnOverTheWholeScreenIsThatDesignsWholeScreen) {
  ScreenFixture fx;
  struct Variant {
    const char* what;
    std::function<void(ShipDesign&)> change;
  };
  const Variant variants[] = {
      {"sample", [](ShipDesign&) {}},
      {"other name", [](ShipDesign& d) { d[0] = 'Z'; }},
      {"unknown hull and armour",
       [](ShipDesign& d) {
         SetDesignField(d, f::kHullSize, 7);
         SetDesignField(d, f::kArmour, -1);
       }},
      {"long weapon name", [](ShipDesign& d) { SetDesignField(d, f::kWeaponType[2], 12); }},
      {"counts too wide for their fields",
       [](ShipDesign& d) {
         for (int i = 0; i < 4; ++i) SetDesignField(d, f::kWeaponCount[i], 32767);
         SetDesignField(d, f::kSpecial[2], 30);
       }},
      {"extremes",
       [](ShipDesign& d) {
         SetDesignField(d, f::kHitPoints, -32768);
         SetDesignField(d, f::kPicture, -1);
         SetDesignField(d, f::kManeuver, -1);
       }},
      {"no name end", [](ShipDesign& d) { std::fill_n(d.begin(), 12, uint8_t('A')); }},
  };
  for (const Variant& from : variants) {
    // Pairs run in both directions, so short texts have to clear long ones as well as the reverse.
    for (const Variant& to : variants) {
      const std::string what = std::string(from.what) + " -> " + to.what;
      DesignCopies a = fx.copies, b = fx.copies;
      from.change(a.working);
      to.change(b.working);
      b.stored = b.working;
      // XOR with a value other than 0 always alters the byte, so even sample -> sample needs its
      // raw view drawn again.
      b.stored[30] ^= 0x5A;  // the raw view shows the stored copy
      TextScreen over, whole;
      over.SetCursorShape(0, 7);
      whole.SetCursorShape(0, 7);
      if (!DrawShipDesignScreen(over, fx.tables, a, 2)) continue;  // only a whole screen is drawn over
      // Both screens get the same cursor shape and first draw, so they differ just in how b
      // arrives: by a redraw of the values or by a full draw.
      DrawShipDesignScreen(whole, fx.tables, a, 2);
      const bool drawn = RedrawShipDesignValues(over, fx.tables, b, 5);
      // The redraw must refuse exactly the designs whose name has no end; there is then no whole
      // screen to compare.
      EXPECT_EQ(drawn, HasNameEnd(b.working)) << what;
      if (!drawn) continue;
      DrawShipDesignScreen(whole, fx.tables, b, 5);
      ExpectSameScreen(over, whole, what);
    }
  }
}

TEST(ShipDesignScreen, ArmourBonusFollowsTheBuiltInTable) {
  ScreenFixture fx;
  LoadStaticTables(fx.tables);
  // The bonus does not rise steadily with the armour number: 9 gives 350 but 10 only 250, so a
  // table put in ascending order would fail here.
  for (auto [armour, bonus] : {std::pair{9, "350"}, std::pair{10, "250"}}) {
    SetDesignField(fx.copies.working, f::kArmour, armour);
    DrawComponentSection(fx.screen, fx.tables, fx.copies.working);
    EXPECT_EQ(RowUtf8(fx.screen, 8, 47, 24), std::string("│ Percentage Bonus:[") + bonus + "]");
  }
}

TEST(ShipDesignScreen, DesignWithoutNameEndShowsOnlyRawViewAndNameLine) {
  ScreenFixture fx;
  std::string name = "ABCDEFGHIJKL";
  std::copy(name.begin(), name.end(), fx.copies.working.begin());
  fx.copies.stored = fx.copies.working;
  fx.Draw(4);
  EXPECT_EQ(RowUtf8(fx.screen, 2, 1, 14), "     1│ 41 42 ");
  // Twelve letters leave no room for an end, and only eleven are shown, so the L is missing. The
  // bar that normally follows the hull size is absent too.
  EXPECT_EQ(RowUtf8(fx.screen, 7), Row({{1, "Ship Name:ABCDEFGHIJK"},
                                        {25, "Hull Size:[1] MEDIUM          Default HP:[ 18]  NUM:{4}"}}));
  // Drawing stops after the name line, so the rest of the fresh screen stays blank, help box
  // included.
  for (int r = 8; r <= 25; ++r) EXPECT_EQ(fx.screen.Text(r), std::string(80, ' ')) << "row " << r;
}

}  // namespace
