#include "edqsr/planets/planet_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "edqsr/planets/planet_fixture.h"
#include "edqsr/program_exit.h"
#include "platform/key_codes.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(PlanetSort, KeyTextAndLabelOfEveryMode) {
  PlanetRecord r{};
  const std::string name = Bytes({'K', 'o', 'r', 0, 'q', 0, 0, 0, 0, 0, ' '});
  std::copy(name.begin(), name.end(), r.begin());
  r[11] = 'Z';  // never part of a key
  SetPlanetField(r, pf::kOwner, -1);
  SetPlanetField(r, pf::kMaxPop3, 120);
  SetPlanetField(r, pf::kSortKey4, -42);
  SetPlanetField(r, pf::kPlanetType, 11);
  SetPlanetField(r, pf::kSortKey7, 12345);
  SetPlanetField(r, pf::kNotes, 4);
  SetPlanetField(r, pf::kDunno2, -32768);
  SetPlanetField(r, Field{114, 2}, 0x0301);  // only the low byte of a flag word counts
  SetPlanetField(r, Field{118, 2}, 2);

  struct Case {
    int mode;
    std::string key;
    std::string label;
  };
  const Case cases[] = {
      {0, "    7", "Default"},
      {1, name, "Name"},
      {2, Bytes({255, 255}) + name, "Owner/Name"},
      {3, "   -1  120", "Owner/Pop"},
      {4, "       -42", "untp01"},
      {5, Cp("■·?·············"), "Byte Mask"},
      {6, "        11", "PLmakeup"},
      {7, "     12345", "Hmmmm"},
      {8, "         4", "Hmmmm"},
      {9, "    -32768", "Hmmmm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanetSortKey(r, 7, c.mode), c.key) << "mode " << c.mode;
    EXPECT_EQ(SortLabel(c.mode), c.label) << "mode " << c.mode;
  }
}

TEST(PlanetSort, OrderOfTheShellSort) {
  struct Case {
    const char* what;
    int mode;
    std::function<void(SaveGame&)> fill;
    std::vector<int> order;
  };
  auto set = [](SaveGame& g, Field f, std::vector<int> values) {
    for (size_t i = 0; i < values.size(); ++i) SetPlanetField(g.planets[i + 1], f, values[i]);
  };
  auto names = [](SaveGame& g, std::vector<std::string> values) {
    for (size_t i = 0; i < values.size(); ++i) SetPlanetName(g.planets[i + 1], values[i]);
  };
  const Case cases[] = {
      {"equal keys end as the exchanges leave them",
       6,
       [&](SaveGame& g) {
         set(g, pf::kPlanetType, {5, 5, 3, 5});
       },
       {3, 2, 1, 4}},
      {"file order",
       0,
       [&](SaveGame& g) {
         set(g, pf::kPlanetType, {5, 5, 3, 5});
       },
       {1, 2, 3, 4}},
      {"upper case first",
       1,
       [&](SaveGame& g) {
         names(g, {"beta", "Beta", "Alpha"});
       },
       {3, 2, 1}},
      {"owners 0-5, then unowned; names within an owner",
       2,
       [&](SaveGame& g) {
         names(g, {"Dusk", "Cinder", "Ash", "Bramble", "Ember"});
         set(g, pf::kOwner, {-1, 5, 0, 5, 2});
       },
       {3, 5, 4, 2, 1}},
      {"unowned after owner 5",
       3,
       [&](SaveGame& g) {
         set(g, pf::kOwner, {-1, 5, 0});
       },
       {3, 2, 1}},
      {"then by max pop",
       3,
       [&](SaveGame& g) {
         set(g, pf::kOwner, {1, 1, 0});
         set(g, pf::kMaxPop3, {80, 45, 100});
       },
       {3, 2, 1}},
      {"number texts compare like numbers",
       4,
       [&](SaveGame& g) {
         set(g, pf::kSortKey4, {10, 9});
       },
       {2, 1}},
      {"flags: ? before off before on",
       5,
       [&](SaveGame& g) {
         set(g, Field{114, 2}, {1, 0, 2});
       },
       {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SaveGame g;
    c.fill(g);
    std::array<int16_t, kMaxPlanets + 1> order{};
    const int count = static_cast<int>(c.order.size());
    SortPlanets(g, count, c.mode, order);
    EXPECT_EQ(std::vector<int>(order.begin() + 1, order.begin() + 1 + count), c.order) << c.what;
  }
}

// The Shell sort comparing the key texts themselves at every step, as the order is defined.
std::vector<int> TextKeyShellSort(const SaveGame& g, int count, int mode) {
  std::vector<std::string> keys(size_t(count) + 1);
  std::vector<int> order(size_t(count) + 1);
  for (int i = 1; i <= count; ++i) keys[i] = PlanetSortKey(g.planets[i], i, mode), order[i] = i;
  auto greater = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  };
  for (int gap = count / 2; gap > 0; gap /= 2) {
    int limit = count - gap, last;
    do {
      last = 0;
      for (int row = 1; row <= limit; ++row) {
        if (greater(keys[order[row]], keys[order[row + gap]]))
          std::swap(order[row], order[row + gap]), last = row;
      }
      limit = last - gap;
    } while (last != 0);
  }
  return std::vector<int>(order.begin() + 1, order.end());
}

// Where equal keys end depends on every exchange, so sets full of ties show that the sort makes the same
// exchanges as comparing the texts: every mode, counts from 1 to the most, few distinct values.
TEST(PlanetSort, SameOrderAsComparingTheKeyTexts) {
  const Field fields[] = {pf::kOwner,    pf::kMaxPop3, pf::kSortKey4, pf::kPlanetType,
                          pf::kSortKey7, pf::kNotes,   pf::kDunno2,   Field{114, 2}};
  const int counts[] = {1, 2, 10, 48, 108, kMaxPlanets};
  for (int spread : {2, 5, 1000}) {
    for (int count : counts) {
      SaveGame g;
      uint32_t seed = uint32_t(count * 31 + spread);
      auto next = [&seed](int n) {
        seed = seed * 1103515245 + 12345;
        return int((seed >> 8) % uint32_t(n));
      };
      const char* const names[] = {"Ankor", "ankor", "Brisk", "Ankorra", "Zeph"};
      for (int i = 1; i <= count; ++i) {
        SetPlanetName(g.planets[i], names[next(spread < 5 ? spread : 5)]);
        for (Field f : fields) SetPlanetField(g.planets[i], f, next(spread) - (spread > 2 ? spread / 3 : 0));
      }
      for (int mode = 0; mode < kSortModeCount; ++mode) {
        std::array<int16_t, kMaxPlanets + 1> order{};
        SortPlanets(g, count, mode, order);
        EXPECT_EQ(std::vector<int>(order.begin() + 1, order.begin() + 1 + count),
                  TextKeyShellSort(g, count, mode))
            << "mode " << mode << ", " << count << " planets, " << spread << " values";
      }
    }
  }
}

struct MoveCase {
  int count;
  int start;
  std::vector<KeyCode> keys;
  int expected;
};

TEST(PlanetListKeys, MovingKeys) {
  const MoveCase cases[] = {
      {108, 90, {kPgDn}, 108},   // capped at the count
      {108, 100, {kPgDn}, 100},  // already on the last page
      {108, 30, {kPgUp}, 7},     //
      {108, 10, {kPgUp}, 10},    // first page
      {108, 1, {kUp}, 1},        //
      {108, 108, {kDown}, 108},  //
      {108, 5, {kDown, kDown, kUp}, 6},
      {108, 50, {kHome}, 1},     //
      {108, 50, {kEnd}, 108},    //
      {108, 1, {kLeft}, 8},      // first + 7
      {108, 1, {kRight}, 16},    // first + 15
      {108, 95, {kLeft}, 100},   // page starting at 93
      {108, 95, {kRight}, 108},  //
      {96, 95, {kLeft}, 95},     // 100 is past the end
      {96, 95, {kRight}, 95},    //
      {108, 2, {kTab}, 8},       // the next planet of owner 0
      {108, 106, {kTab}, 1},     // none after the last: back to 1
      {108, 30, {kCtrlPgUp, kHome, kCtrlLeft}, 30},
      {108, 30, {kCtrlPgDn, kEnd, kCtrlRight}, 30},
      {108, 30, {kCtrlPgDn, kCtrlLeft}, 1},        // mark 1 starts at 1
      {108, 1, {kAltM, kDown, kDown, kEnter}, 3},  // the star map hands back its position
      {108, 5, {kAltM, kDown, kEsc}, 5},
  };
  for (const MoveCase& c : cases) {
    PlanetFixture fx(c.count);
    fx.ed.planetList.currentItem = static_cast<int16_t>(c.start);
    for (KeyCode k : c.keys) fx.hc.keys.Push(k);
    EXPECT_FALSE(fx.Run({}));
    EXPECT_EQ(fx.ShownPlanet(), c.expected) << "start " << c.start << ", count " << c.count;
    EXPECT_EQ(fx.CursorRow(), 2 + (c.expected - 1) % 23) << "start " << c.start << ", count " << c.count;
  }
}

TEST(PlanetListKeys, MarkKeepsItsPositionAcrossASortChange) {
  PlanetFixture fx(40);
  fx.ed.planetList.currentItem = 30;
  EXPECT_FALSE(fx.Run({kCtrlPgUp, kHome, kAlt2, kCtrlLeft}));
  std::array<int16_t, kMaxPlanets + 1> order{};
  SortPlanets(fx.ed.save, 40, 2, order);
  EXPECT_EQ(fx.ShownPlanet(), order[30]);
  EXPECT_NE(order[30], 30);
  EXPECT_EQ(fx.CursorRow(), 8);
  EXPECT_EQ(fx.Row(1, 58, 21), "Sort[ 2]Owner/Name   ");
}

TEST(PlanetListKeys, EscReturnsAndCtrlQEndsTheProgram) {
  PlanetFixture fx(5);
  EXPECT_TRUE(fx.Run({kDown, kEsc}));
  EXPECT_EQ(fx.ed.planetList.accepted, 0);

  PlanetFixture quit(5);
  quit.hc.keys.Push(kCtrlQ);
  try {
    RunPlanetEditor(quit.ed, quit.ed.planetList);
    ADD_FAILURE() << "Ctrl-Q returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
}

TEST(PlanetListScreen, FrameRowsAndColours) {
  PlanetFixture fx(30);
  SetPlanetField(fx.Planet(3), pf::kOwner, 9);  // no pair of its own: keeps the one of planet 2's name
  fx.ed.planetList.currentItem = 24;
  EXPECT_FALSE(fx.Run({kPgUp}));
  EXPECT_EQ(fx.Row(1, 57), "╔Sort[ 0]Default      ╦╕");
  EXPECT_EQ(fx.Row(25, 57), "╚═════════════════════╩╛");
  EXPECT_EQ(fx.Row(2, 57), "║[  1]»Orb1           ║≡");
  EXPECT_EQ(fx.Row(3, 57), "║[  2] Orb2           ║│");
  EXPECT_EQ(fx.Row(24, 57), "║[ 23] Orb23          ║│");

  struct Colour {
    int row, col, fg, bg;
  };
  const Colour colours[] = {
      {2, 58, 0, 7},  {2, 63, 0, 7},  {2, 64, 9, 0},  // current row: number part, owner 0 name
      {3, 58, 15, 0}, {3, 64, 10, 0},                 // owner 1
      {4, 64, 10, 0},                                 // owner 9 carries owner 1's pair
      {8, 64, 8, 0},                                  // planet 7, unowned
      {2, 57, 15, 1}, {1, 60, 15, 1},                 // frame and label
  };
  for (const Colour& c : colours) {
    EXPECT_EQ(fx.Screen().At(c.row, c.col).fg, c.fg) << c.row << "," << c.col;
    EXPECT_EQ(fx.Screen().At(c.row, c.col).bg, c.bg) << c.row << "," << c.col;
  }

  // The second page: blank rows on black after the last planet.
  EXPECT_FALSE(fx.Run({kPgDn}));
  EXPECT_EQ(fx.Row(2, 58, 21), "[ 24]»Orb24          ");
  EXPECT_EQ(fx.Row(8, 58, 21), "[ 30] Orb30          ");
  EXPECT_EQ(fx.Row(9, 58, 21), std::string(21, ' '));
  EXPECT_EQ(fx.Screen().At(9, 58).bg, 0);
  EXPECT_EQ(fx.Screen().At(9, 58).fg, 15);
}

// A panel value too wide for its place runs over the list's rows; the next panel blanks it there, and
// the rows are whole again after the key that follows.
TEST(PlanetListScreen, RowsMendedAfterThePanelRanOverThem) {
  PlanetFixture fx(30);
  for (int n = 1; n <= 30; ++n) fx.Set(n, pf::kOwner, 1);  // one name colour: only the cursor's rows change
  fx.Set(1, pf::kNotes, -32768);
  EXPECT_FALSE(fx.Run({}));
  EXPECT_EQ(fx.Row(17, 58, 4), "    ");  // the end of the notes' text, in the panel's colours
  EXPECT_EQ(fx.Screen().At(17, 58).bg, 1);
  EXPECT_FALSE(fx.Run({kDown, kDown}));
  EXPECT_EQ(fx.Row(17, 58, 21), "[ 16] Orb16          ");
  EXPECT_FALSE(fx.Run({kDown, kDown, kDown}));
  EXPECT_EQ(fx.Row(17, 58, 21), "[ 16] Orb16          ");
  EXPECT_EQ(fx.Row(5, 58, 21), "[  4]»Orb4           ");
  EXPECT_EQ(fx.Row(4, 58, 21), "[  3] Orb3           ");

  // The first row's owner has no pair of its own: it takes the one the last panel left, which moves on
  // with the cursor.
  PlanetFixture carry(30);
  const int owners[] = {9, 1, 2, 3};
  for (int n = 1; n <= 4; ++n) carry.Set(n, pf::kOwner, owners[n - 1]);
  carry.ed.planetList.currentItem = 2;
  EXPECT_FALSE(carry.Run({kDown, kDown}));
  EXPECT_EQ(carry.Screen().At(2, 64).fg, 13);  // planet 3's pair
}

TEST(PlanetListScreen, ScrollBarMarkerRoundsHalvesToEven) {
  struct Case {
    int cur, row;
  };
  for (Case c : {Case{1, 2}, Case{48, 24}, Case{24, 13}, Case{23, 12}}) {
    PlanetFixture fx(48);
    fx.ed.planetList.currentItem = static_cast<int16_t>(c.cur);
    EXPECT_FALSE(fx.Run({}));
    for (int row = 2; row <= 24; ++row)
      EXPECT_EQ(fx.Screen().At(row, 80).ch, row == c.row ? 0xF0 : 0xB3) << "cur " << c.cur << " row " << row;
  }
}

TEST(PlanetListScreen, MarkerMovesAndTheOldPlaceIsMended) {
  PlanetFixture fx(48);
  EXPECT_FALSE(fx.Run({kEnd}));
  EXPECT_EQ(fx.Screen().At(2, 80).ch, 0xB3);
  EXPECT_EQ(fx.Screen().At(24, 80).ch, 0xF0);
}

// Hands out scripted keys, running a step before each one, so a test can mark the screen between keys.
class SteppedKeyboard : public Keyboard {
 public:
  std::vector<std::pair<KeyCode, std::function<void()>>> steps;
  KeyCode ReadKey() override {
    if (next_ >= steps.size()) throw KeysExhausted();
    auto& [key, before] = steps[next_++];
    if (before) before();
    return key;
  }

 private:
  size_t next_ = 0;
};

TEST(PlanetListScreen, EachKeyRedrawsFromItsLevel) {
  struct Case {
    KeyCode key;
    bool rows;   // the current row and panel redrawn
    bool frame;  // the frame redrawn
  };
  const Case cases[] = {
      {'*', false, false}, {'(', false, false},      {'x', false, false},
      {kF7, false, false}, {kCtrlPgUp, true, false}, {kUp, true, false},
      {kF6, true, false},  {kDown, true, false},     {kAlt1, true, true},
  };
  for (const Case& c : cases) {
    SteppedKeyboard keyboard;
    CountingSpeaker speaker;
    NullPresenter presenter;
    Console console(keyboard, speaker, presenter);
    PlanetFixture fx(30);
    Editor ed(console, SystemFileSystem());
    ed.save = std::move(fx.ed.save);
    ed.tables = fx.ed.tables;
    ed.planetList = fx.ed.planetList;
    TextScreen& s = console.Text();
    keyboard.steps.push_back({c.key, [&] {
                                s.At(1, 57).ch = '@';   // frame
                                s.At(2, 70).ch = '@';   // the current row
                                s.At(16, 12).ch = '@';  // the panel
                              }});
    try {
      RunPlanetEditor(ed, ed.planetList);
    } catch (const KeysExhausted&) {
    }
    EXPECT_EQ(s.At(1, 57).ch != '@', c.frame) << "key " << c.key;
    EXPECT_EQ(s.At(2, 70).ch != '@', c.rows) << "key " << c.key;
    EXPECT_EQ(s.At(16, 12).ch != '@', c.rows) << "key " << c.key;
  }
}

TEST(PlanetListScreen, RowsShowANewNameOnlyAfterTheNextMove) {
  PlanetFixture fx(30);
  fx.hc.keys.Push({kCtrlEnter, kCtrlY});
  fx.hc.keys.Type("Nova");
  EXPECT_FALSE(fx.Run({kEnter, kUp}));  // Up on position 1 does not move
  EXPECT_EQ(fx.Row(1, 21, 12), "Nova        ");
  EXPECT_EQ(fx.Row(2, 58, 21), "[  1]»Orb1           ");
  EXPECT_FALSE(fx.Run({kDown}));
  EXPECT_EQ(fx.Row(2, 58, 21), "[  1] Nova           ");
}

TEST(PlanetListScreen, EmptyGameOpensAnEmptyList) {
  PlanetFixture fx(0);
  EXPECT_TRUE(fx.Run({kDown, kUp,       kPgDn,     kPgUp, kEnd,  kHome, kLeft, kRight,
                      kTab,  kCtrlPgUp, kCtrlLeft, kF12,  'p',   '5',   '!',   kCtrlEnter,
                      kAltC, kAltV,     kAltS,     kAltM, kAlt1, kAltD, kF6,   kEsc}));
  EXPECT_EQ(fx.ed.planetList.accepted, 0);
  EXPECT_EQ(fx.Row(1, 57), "╔Sort[ 1]Name         ╦╕");
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(fx.Row(row, 58, 21), std::string(21, ' ')) << row;
  EXPECT_EQ(fx.Row(3, 2, 20), " cEnter=Edit Name   ");  // the key help, even with the raw view on
  EXPECT_EQ(fx.Row(1, 1, 56), std::string(56, ' '));
  EXPECT_EQ(fx.Row(16, 1, 56), std::string(56, ' '));
  EXPECT_EQ(fx.hc.presenter.pauses, 0);  // nothing saved
}

}  // namespace
