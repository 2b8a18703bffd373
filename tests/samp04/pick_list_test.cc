/*
 * Runs the pick list on a headless screen with scripted keys, then reads the cells and the
 * ListWindow it leaves. The window carries the request in and the outcome out: place, size and
 * current entry go in; the chosen entry, the accepted flag and a corrected left edge come back.
 * Drawing tests let the keys run out, because a normal leave clears the screen, while movement
 * tests end with Enter and look at chosenItem.
 */
#include "samp04/pick_list.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "support/screen_text.h"

namespace {

// Invented tables, far smaller than the game's.
struct Tables {
  Tables() {
    // The null entries are kinds without a name table; the list must show an empty name for them,
    // as the kPickArmours case expects.
    names.tables = {&weapons, nullptr, nullptr, nullptr, nullptr, nullptr, &specials};
    names.specialTexts = &specialTexts;
    names.techNames = &techNames;
    names.techIndex = &techIndex;
    // Slot 52 leads to techNames[3]; the other slots stay 0, which means no technology and is
    // drawn as dots.
    techIndex[52] = 3;
  }
  std::vector<std::string> weapons{"None", "FLARE CUTTER", "ION WHIP*2", "ION WHIP*5"};
  std::vector<std::string> specials{"No Special", "Drift Anchor", "Mirror Veil"};
  std::vector<std::string> specialTexts{"Nothing", "Holds the ship still against any tide of the void",
                                        "Bends sight around the hull"};
  std::vector<std::string> techNames{"", "Lattice Optics", "Cold Forging", "Tidal Shunts"};
  // Slots 0 to 300. Written with parentheses, since {301} would make a vector of one element.
  std::vector<int16_t> techIndex = std::vector<int16_t>(301);
  PickListNames names;
};

// Borders in columns 42 and 79, 36 columns between them, and the scroll bar in 80. Height 24 puts
// the bottom border on row 25 and leaves 23 entry rows, 2 to 24.
ListWindow ShipWindow(int count, int current = 1) {
  ListWindow w;
  w.left = 42;
  w.width = 37;
  w.top = 1;
  w.height = 24;
  w.itemCount = static_cast<int16_t>(count);
  w.currentItem = static_cast<int16_t>(current);
  return w;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Runs the list until the keys run out; the screen is left as last drawn.
void RunUntilKeysEnd(HeadlessConsole& hc, const Tables& t, int kind, int origin, ListWindow& w) {
  // The exception leaves PickList from its key read, so the clearing done by Esc or Enter never
  // happens.
  EXPECT_THROW(PickList(hc.console, t.names, kind, origin, w), KeysExhausted);
}

// Returns 0 if the column has no thumb.
int ThumbRow(const TextScreen& s, int col) {
  int row = 0;
  for (int r = 1; r <= 25; ++r) {
    if (s.At(r, col).ch == 240) {
      EXPECT_EQ(row, 0) << "a second thumb on row " << r;
      row = r;
    }
  }
  return row;
}

TEST(PickList, DrawsTheFrameWithItsScrollBar) {
  HeadlessConsole hc;
  Tables t;
  ListWindow w = ShipWindow(4);
  RunUntilKeysEnd(hc, t, kPickWeapons, 0, w);
  const TextScreen& s = hc.console.Text();
  EXPECT_EQ(RowUtf8(s, 1, 42, 39), "╔" + Repeat("═", 36) + "╦╕");
  EXPECT_EQ(RowUtf8(s, 25, 42, 39), "╚" + Repeat("═", 36) + "╩╛");
  EXPECT_EQ(RowUtf8(s, 20, 41, 40), " ║" + std::string(36, ' ') + "║│");
  EXPECT_EQ(s.At(20, 43).bg, 1);
  EXPECT_FALSE(s.CursorVisible());
}

TEST(PickList, MovesTheFrameLeftToKeepTheScrollBarOnScreen) {
  // The bar stands at left + width + 1, so width 37 allows a left edge of at most 80 - 38 = 42.
  const std::pair<int, int> cases[] = {{50, 42}, {42, 42}, {10, 10}};  // asked left, drawn left (width 37)
  for (auto [asked, drawn] : cases) {
    HeadlessConsole hc;
    Tables t;
    ListWindow w = ShipWindow(4);
    w.left = static_cast<int16_t>(asked);
    RunUntilKeysEnd(hc, t, kPickWeapons, 0, w);
    // The corrected edge is written back to the caller's window.
    EXPECT_EQ(w.left, drawn);
    EXPECT_EQ(hc.console.Text().At(1, drawn).ch, 201) << asked;
    EXPECT_EQ(hc.console.Text().At(1, drawn + 38).ch, 184) << asked;
  }
  HeadlessConsole hc;
  Tables t;
  ListWindow wide = ShipWindow(4);
  // The bar is now 79 columns from the left edge, which leaves column 1 as the one place that
  // fits.
  wide.width = 78;
  RunUntilKeysEnd(hc, t, kPickWeapons, 0, wide);
  EXPECT_EQ(wide.left, 1);
  EXPECT_EQ(hc.console.Text().At(2, 80).ch, 179);
}

TEST(PickList, EntryLinesByKind) {
  struct Case {
    int kind, origin, position;
    std::string line;  // UTF-8, the first 36 characters
  };
  // The number is origin + position - 1, in decimal and then in hex: origin 1, position 2 gives 2.
  // Classes are named one higher than their number. Technology lists show the position itself and
  // use origin + position - 1 as the slot: origin 51, position 2 looks up slot 52 and finds "Tidal
  // Shunts".
  const Case cases[] = {
      {kPickWeapons, 0, 1, "[  0] { 0} None"},
      {kPickWeapons, 0, 4, "[  3] { 3} ION WHIP*5"},
      {kPickWeapons, 1, 2, "[  2] { 2} ION WHIP*2"},
      {kPickWeapons, 0, 6, "[  5] { 5} "},  // beyond the table: no name
      {kPickArmours, 0, 1, "[  0] { 0} "},  // no table at all
      {kPickSpecials, 0, 2, "[  1] { 1} Drift Anchor"},
      {kPickClasses, 0, 1, "[  0] { 0} Class  1"},
      {kPickClasses, 0, 12, "[ 11] { B} Class  12"},
      {kPickTechFirst + 1, 51, 1, "[  1] { 1} " + Repeat("·", 24)},  // slot 51 has no technology
      {kPickTechFirst + 1, 51, 2, "[  2] { 2} Tidal Shunts"},
      {kPickTechFirst + 5, 300, 2, "[  2] { 2} "},  // slot 301 lies past the index table
      {15, 0, 1, "[  0] { 0} UNKNOWN!"},
      {0, 1, 1, "[  1] { 1} UNKNOWN!"},
  };
  for (const Case& c : cases) {
    HeadlessConsole hc;
    Tables t;
    // More entries than any table holds, so that lines without a name are drawn too.
    ListWindow w = ShipWindow(30);
    RunUntilKeysEnd(hc, t, c.kind, c.origin, w);
    std::string expected = c.line;
    while (Cp(expected).size() < 36) expected += ' ';
    // Position 1 is on row 2, under the top border.
    EXPECT_EQ(RowUtf8(hc.console.Text(), 1 + c.position, 43, 36), expected)
        << "kind " << c.kind << " origin " << c.origin << " position " << c.position;
  }
}

TEST(PickList, LongNamesAreCutAndRowsPastTheEndBlank) {
  HeadlessConsole hc;
  Tables t;
  t.weapons[1] = "A VERY LONG WEAPON NAME THAT RUNS ON";
  ListWindow w = ShipWindow(4);
  // 19 columns inside the borders: the two numbers and their blanks take 11, leaving 8 for the
  // name.
  w.width = 20;
  w.left = 10;
  RunUntilKeysEnd(hc, t, kPickWeapons, 0, w);
  const TextScreen& s = hc.console.Text();
  EXPECT_EQ(RowUtf8(s, 3, 10, 22), "║[  1] { 1} A VERY L║│");
  EXPECT_EQ(RowUtf8(s, 6, 10, 22), "║" + std::string(19, ' ') + "║│");
}

TEST(PickList, HighlightsTheCurrentLine) {
  HeadlessConsole hc;
  Tables t;
  ListWindow w = ShipWindow(4);
  hc.keys.Push(kDown);
  RunUntilKeysEnd(hc, t, kPickWeapons, 0, w);
  const TextScreen& s = hc.console.Text();
  // The first and last columns inside the borders: the highlight covers the padding as well as the
  // text.
  for (int col : {43, 78}) {
    EXPECT_EQ(s.At(3, col).fg, 1);
    EXPECT_EQ(s.At(3, col).bg, 7);
    EXPECT_EQ(s.At(2, col).fg, 15);
    EXPECT_EQ(s.At(2, col).bg, 1);
  }
  EXPECT_EQ(s.At(3, 79).bg, 1);  // the border keeps the normal colours
  EXPECT_EQ(hc.console.Text().ColorFg(), 15);
}

TEST(PickList, ThumbRows) {
  struct Case {
    int count, current;
    std::vector<KeyCode> keys;
    int row;
  };
  // The row is 1 + current / count x 23, rounded half to even and raised to at least 1 before the
  // 1 is added. Entry 50 of 50 gives 23, so row 24.
  const Case cases[] = {
      {2, 1, {}, 13},       // 1/2 x 23 = 11.5: the even 12
      {2, 2, {}, 24},       // the last entry at the bottom
      {50, 1, {}, 2},       // 0.46 rounds to 0: at least 1
      {50, 25, {}, 13},     // 11.5 again
      {50, 1, {kEnd}, 24},  // the old thumb row gets its track back
      {50, 50, {kHome}, 2},
  };
  for (const Case& c : cases) {
    HeadlessConsole hc;
    Tables t;
    ListWindow w = ShipWindow(c.count, c.current);
    for (KeyCode k : c.keys) hc.keys.Push(k);
    RunUntilKeysEnd(hc, t, kPickWeapons, 0, w);
    EXPECT_EQ(ThumbRow(hc.console.Text(), 80), c.row) << c.count << " " << c.current;
    for (int r = 2; r <= 24; ++r) {
      if (r != c.row) {
        EXPECT_EQ(hc.console.Text().At(r, 80).ch, 179) << r;
      }
    }
  }
}

TEST(PickList, KeysMoveTheHighlight) {
  struct Case {
    const char* name;
    int count, current;
    std::vector<KeyCode> keys;
    int chosen;
  };
  // A page is 23 entries, so entry 30 is on the page from 24 to 46. Left goes to 24 + 7 = 31 and
  // Right to 24 + 15 = 39. From entry 48 Left would reach 47 + 7 = 54, past the last entry, so
  // nothing moves. PgDn from 30 would reach 53 and is cut to 50.
  const Case cases[] = {
      {"pgdn is cut to the last entry", 50, 30, {kPgDn}, 50},
      {"pgdn on the last page does nothing", 50, 50, {kPgDn}, 50},
      {"pgdn a whole page", 50, 3, {kPgDn}, 26},
      {"pgup a whole page", 50, 30, {kPgUp}, 7},
      {"pgup on the first page does nothing", 50, 7, {kPgUp}, 7},
      {"left goes a third into the page", 50, 30, {kLeft}, 31},
      {"right goes two thirds into the page", 50, 30, {kRight}, 39},
      {"left on a short last page does nothing", 50, 48, {kLeft}, 48},
      {"left on one short page", 8, 1, {kLeft}, 8},
      {"right on one short page does nothing", 8, 3, {kRight}, 3},
      {"home then up", 50, 30, {kHome, kUp}, 1},
      {"end then down", 50, 3, {kEnd, kDown}, 50},
      {"up and down", 50, 30, {kUp, kUp, kDown}, 29},
      {"other keys are ignored", 50, 30, {'x', kF1, kTab}, 30},
  };
  for (const Case& c : cases) {
    HeadlessConsole hc;
    Tables t;
    ListWindow w = ShipWindow(c.count, c.current);
    for (KeyCode k : c.keys) hc.keys.Push(k);
    hc.keys.Push(kEnter);
    PickList(hc.console, t.names, kPickWeapons, 0, w);
    EXPECT_EQ(w.chosenItem, c.chosen) << c.name;
    EXPECT_EQ(w.currentItem, c.chosen) << c.name;
    EXPECT_EQ(w.accepted, 1) << c.name;
  }
}

TEST(PickList, ShowsThePageOfTheHighlight) {
  HeadlessConsole hc;
  Tables t;
  // Entry 24 is the first of the second page, so it is drawn on row 2 and entry 30, the last, on
  // row 8.
  ListWindow w = ShipWindow(30, 24);
  RunUntilKeysEnd(hc, t, kPickClasses, 1, w);
  const TextScreen& s = hc.console.Text();
  EXPECT_EQ(RowUtf8(s, 2, 43, 20), "[ 24] {18} Class  25");
  EXPECT_EQ(s.At(2, 43).bg, 7);
  EXPECT_EQ(RowUtf8(s, 8, 43, 20), "[ 30] {1E} Class  31");
  EXPECT_EQ(RowUtf8(s, 9, 43, 36), std::string(36, ' '));
}

TEST(PickList, LeavingClearsTheScreen) {
  const std::pair<KeyCode, int> cases[] = {{kEsc, 0}, {kEnter, 1}};
  for (auto [key, accepted] : cases) {
    HeadlessConsole hc;
    Tables t;
    ListWindow w = ShipWindow(4);
    // Differs from the highlight, which Down moves to 2, so the test can tell a kept result from a
    // new one.
    w.chosenItem = 3;
    // Colours unlike the list's own, to show that the final clearing does not use the caller's.
    hc.console.Text().Color(14, 3);
    hc.keys.Push({kDown, key});
    PickList(hc.console, t.names, kPickWeapons, 0, w);
    EXPECT_EQ(w.accepted, accepted);
    EXPECT_EQ(w.chosenItem, accepted ? 2 : 3) << "Esc keeps the caller's result";
    // After Esc this is 3 as well: currentItem follows the kept result, not the highlight.
    EXPECT_EQ(w.currentItem, w.chosenItem);
    const TextScreen& s = hc.console.Text();
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(s.At(r, c), Cell{}) << r << "," << c;  // a blank, white on blue
      }
    }
  }
}

TEST(PickList, OriginZeroStillCountsPositionsFromOne) {
  HeadlessConsole hc;
  Tables t;
  ListWindow w = ShipWindow(4);
  hc.keys.Push(kEnter);
  PickList(hc.console, t.names, kPickWeapons, 0, w);
  // The first line reads "[  0]", yet its position, 1, is reported: the origin changes what is
  // shown, not what is returned.
  EXPECT_EQ(w.chosenItem, 1);
}

TEST(PickList, SpecialsPreviewTheHighlightedDescription) {
  HeadlessConsole hc;
  Tables t;
  ListWindow w = ShipWindow(3);
  RunUntilKeysEnd(hc, t, kPickSpecials, 0, w);
  const TextScreen& s = hc.console.Text();
  // A short description is padded to 32 between one pair of brackets; the frame goes on after it.
  EXPECT_EQ(RowUtf8(s, 1, 43, 38), "═[Nothing" + std::string(25, ' ') + "]═╦╕");
  EXPECT_EQ(s.At(1, 44).fg, 15);
  EXPECT_EQ(s.At(1, 44).bg, 1);

  HeadlessConsole hc2;
  hc2.keys.Push(kDown);
  // The same window serves again. One Down reaches entry 2, so the run that was cut off left
  // currentItem at 1.
  RunUntilKeysEnd(hc2, t, kPickSpecials, 0, w);
  // A long one is cut to its first 32 characters.
  EXPECT_EQ(RowUtf8(hc2.console.Text(), 1, 43, 38), "═[Holds the ship still against any]═╦╕");
}

TEST(PickList, EmptyListCannotBeChosen) {
  HeadlessConsole hc;
  Tables t;
  ListWindow w = ShipWindow(0);
  hc.keys.Push({kDown, kEnd, kPgDn, kLeft, kEnter, kEsc});
  PickList(hc.console, t.names, kPickWeapons, 0, w);
  EXPECT_EQ(w.accepted, 0);
  // Enter must not end an empty list: Esc, queued behind it, has been read too.
  EXPECT_EQ(hc.keys.Remaining(), 0u);
}

}  // namespace
