/*
 * Plays scripted keys into the planet editor and compares the planet records, and at times the
 * screen, with what the keys should have done. Each case starts from a new fixture, sets up fields
 * and the current planet, and then calls Run, which takes keys, text to type and closing keys;
 * keys pushed beforehand come first. Run gives true when Esc left the editor and false when the
 * script ran out inside it, so a false result leaves the last screen to be looked at. Records,
 * view switches and the current planet stay in the fixture from one Run to the next, which the
 * tests with several visits depend on.
 */
#include "edqsr/planets/planet_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "edqsr/planets/planet_fixture.h"
#include "platform/key_codes.h"

namespace {

// Fourteen planets: owner 0 is planets 1 and 8, owner 2 planets 3 and 10, no owner planets 7 and 14.
struct CommandFixture : PlanetFixture {
  CommandFixture() : PlanetFixture(14) {
    for (int n = 1; n <= 14; ++n) {
      PlanetRecord& r = Planet(n);
      // Starts at byte 12 to leave the name alone. The sum is cut to a byte, so byte 100 of planet
      // 2 is 302 - 256 = 46. The fill has to come before the fields below, which it would
      // otherwise overwrite.
      for (int b = 12; b < 184; ++b) r[b] = static_cast<uint8_t>(b * 3 + n);  // every byte recognisable
      SetPlanetField(r, pf::kOwner, n % 7 - 1);
      for (auto [field, value] : std::initializer_list<std::pair<Field, int>>{
               {pf::kMaxPop1, n},
               {pf::kMaxPop2, 2 * n},
               {pf::kMaxPop3, 10 * n},
               {pf::kActualPop, 3 * n},
               {pf::kFactories, 7},
               {pf::kPlanetType, 5},
               {pf::kNotes, 3},
               {pf::kGrowth, 2},
               {pf::kStargate, n % 2},
               {pf::kMissileBases, 21},
               {pf::kDunno1, 100 + n},
               {pf::kDunno2, 200 + n},
           })
        SetPlanetField(r, field, value);
      // The copy as loaded has to match the record, as it would after reading a game.
      ed.save.loadedPlanets[n] = r;
    }
  }
};

using Change = std::tuple<int, Field, int>;  // planet, field, value

struct CommandCase {
  const char* what;
  int planet;                  // the current planet (sort mode 0: its position)
  // Applied before the expected records are copied, so these values count as the starting state
  // and need not be repeated in after.
  std::vector<Change> before;  // set up first
  std::vector<KeyCode> keys;
  std::vector<Change> after;  // every change expected; all other bytes stay
};

TEST(PlanetCommands, EveryCommandChangesOnlyItsFields) {
  const Field type = pf::kPlanetType, notes = pf::kNotes, growth = pf::kGrowth, gate = pf::kStargate;
  const Field pop = pf::kActualPop, fac = pf::kFactories, missiles = pf::kMissileBases;
  // The numbers follow from the fixture. A digit sets factories to itself times kMaxPop3: planet 6
  // has 60, so 5 gives 300, and 9 x 10000 is held at 32767. Shifted digits do this for every
  // planet of the same owner, each with its own kMaxPop3: # over owner 0 gives 3 x 10 and 3 x 80.
  // Alt-F6 lists only planet 14, because the gate of planet 7 is on already.
  const CommandCase cases[] = {
      {"F1 steps the type down", 2, {}, {kF1}, {{2, type, 4}}},
      {"F1 stops at 0", 2, {{2, type, 0}}, {kF1}, {}},
      {"F1 leaves a negative type", 2, {{2, type, -3}}, {kF1}, {}},
      {"F2 moves a negative type up", 2, {{2, type, -3}}, {kF2}, {{2, type, -2}}},
      {"F2 steps up to 13", 2, {{2, type, 12}}, {kF2}, {{2, type, 13}}},
      {"F2 stops at 13", 2, {{2, type, 13}}, {kF2}, {}},
      {"F3 steps notes down", 2, {{2, notes, 9}}, {kF3}, {{2, notes, 8}}},
      {"F3 stops at 0", 2, {{2, notes, 0}}, {kF3}, {}},
      {"F4 leaves notes above 6", 2, {{2, notes, 9}}, {kF4}, {}},
      {"F4 stops at 6", 2, {{2, notes, 6}}, {kF4}, {}},
      {"F4 steps up", 2, {{2, notes, 5}}, {kF4}, {{2, notes, 6}}},
      {"F5 from 0", 2, {{2, growth, 0}}, {kF5}, {{2, growth, 1}}},
      {"F5 from 2", 2, {}, {kF5}, {{2, growth, 3}}},
      {"F5 from 3 wraps to 1", 2, {{2, growth, 3}}, {kF5}, {{2, growth, 1}}},
      {"F5 from 4", 2, {{2, growth, 4}}, {kF5}, {{2, growth, 1}}},
      {"F5 from 32767", 2, {{2, growth, 32767}}, {kF5}, {{2, growth, 1}}},
      {"F6 turns a gate off", 3, {}, {kF6}, {{3, gate, 0}}},
      {"F6 turns a gate on", 2, {}, {kF6}, {{2, gate, 1}}},
      {"F6 on 2 gives 0", 2, {{2, gate, 2}}, {kF6}, {{2, gate, 0}}},
      {"F6 twice from 2", 2, {{2, gate, 2}}, {kF6, kF6}, {{2, gate, 1}}},
      {"Ctrl-F6 over owner 0", 1, {}, {kCtrlF6}, {{1, gate, 0}, {8, gate, 0}}},
      {"Alt-F6 over the unowned", 7, {}, {kAltF6}, {{14, gate, 1}}},
      {"Shift-F10 doubles", 2, {}, {kShiftF10}, {{2, missiles, 42}}},
      {"Shift-F10 stops at the top", 2, {{2, missiles, 20000}}, {kShiftF10}, {{2, missiles, 32767}}},
      {"F11", 4, {}, {kF11}, {{4, pop, 40}}},
      {"Ctrl-F11 over owner 2", 3, {}, {kCtrlF11}, {{3, pop, 30}, {10, pop, 100}}},
      {"F12",
       4,
       {},
       {kF12},
       {{4, pf::kMaxPop1, 300}, {4, pf::kMaxPop2, 300}, {4, pf::kMaxPop3, 300}, {4, pop, 300}}},
      {"F12 then F11",
       4,
       {},
       {kF12, kF11},
       {{4, pf::kMaxPop1, 300}, {4, pf::kMaxPop2, 300}, {4, pf::kMaxPop3, 300}, {4, pop, 300}}},
      {"Ctrl-F12 over the unowned",
       14,
       {},
       {kCtrlF12},
       {{7, pf::kMaxPop1, 300},
        {7, pf::kMaxPop2, 300},
        {7, pf::kMaxPop3, 300},
        {7, pop, 300},
        {14, pf::kMaxPop1, 300},
        {14, pf::kMaxPop2, 300},
        {14, pf::kMaxPop3, 300},
        {14, pop, 300}}},
      {"Delete", 5, {}, {kDel}, {{5, pop, 0}}},
      {"0", 6, {}, {'0'}, {{6, fac, 0}}},
      {"5 x 60", 6, {}, {'5'}, {{6, fac, 300}}},
      {"1", 6, {}, {'1'}, {{6, fac, 60}}},
      {"9 past the top", 6, {{6, pf::kMaxPop3, 10000}}, {'9'}, {{6, fac, 32767}}},
      {"9 past the bottom", 6, {{6, pf::kMaxPop3, -10000}}, {'9'}, {{6, fac, -32768}}},
      {"! over owner 2", 3, {}, {'!'}, {{3, fac, 30}, {10, fac, 100}}},
      {"@ over owner 2", 10, {}, {'@'}, {{3, fac, 60}, {10, fac, 200}}},
      {"# over owner 0", 1, {}, {'#'}, {{1, fac, 30}, {8, fac, 240}}},
      {"$ over the unowned", 7, {}, {'$'}, {{7, fac, 280}, {14, fac, 560}}},
      {"% over owner 1", 2, {}, {'%'}, {{2, fac, 100}, {9, fac, 450}}},
      {"^ over owner 2", 3, {}, {'^'}, {{3, fac, 180}, {10, fac, 600}}},
      {"& over owner 2", 3, {}, {'&'}, {{3, fac, 210}, {10, fac, 700}}},
      {") over owner 2", 3, {}, {')'}, {{3, fac, 0}, {10, fac, 0}}},
      {"* is nothing", 3, {}, {'*'}, {}},
      {"( is nothing", 3, {}, {'('}, {}},
      {"Alt-V before any Alt-C pastes zeros",
       3,
       {},
       {kAltV},
       {{3, type, 0},
        {3, pf::kDunno1, 0},
        {3, pf::kDunno2, 0},
        {3, growth, 0},
        {3, notes, 0},
        {3, pf::kMaxPop1, 0},
        {3, pf::kMaxPop2, 0},
        {3, pf::kMaxPop3, 0}}},
      {"Alt-C, a move, Alt-V",
       3,
       {{3, type, 11}, {3, notes, 1}, {3, growth, 4}},
       {kAltC, kDown, kAltV},
       {{4, type, 11},
        {4, pf::kDunno1, 103},
        {4, pf::kDunno2, 203},
        {4, growth, 4},
        {4, notes, 1},
        {4, pf::kMaxPop1, 3},
        {4, pf::kMaxPop2, 6},
        {4, pf::kMaxPop3, 30}}},
  };
  for (const CommandCase& c : cases) {
    CommandFixture fx;
    for (auto [n, field, value] : c.before) SetPlanetField(fx.Planet(n), field, value);
    // The whole table is copied and later compared, so a write to a wrong planet or to a byte
    // beside the field fails the case too.
    std::array<PlanetRecord, kMaxPlanets + 1> expected = fx.ed.save.planets;
    for (auto [n, field, value] : c.after) SetPlanetField(expected[n], field, value);
    fx.ed.planetList.currentItem = static_cast<int16_t>(c.planet);
    for (KeyCode k : c.keys) fx.hc.keys.Push(k);
    // False shows that none of the command keys left the editor.
    EXPECT_FALSE(fx.Run({}));
    for (int n = 1; n <= kMaxPlanets; ++n)
      EXPECT_EQ(fx.ed.save.planets[n], expected[n]) << c.what << ": planet " << n;
  }
}

// Planet 1 is copied on the first visit and the paste is made on planet 2 in the second. A
// clipboard that had lasted would give kMaxPop3 10 and type 5; zeros show that the new visit began
// with an empty one.
TEST(PlanetCommands, ClipboardIsEmptiedOnEachVisit) {
  CommandFixture fx;
  EXPECT_TRUE(fx.Run({kAltC, kEsc}));
  EXPECT_FALSE(fx.Run({kDown, kAltV}));
  EXPECT_EQ(fx.Get(2, pf::kMaxPop3), 0);
  EXPECT_EQ(fx.Get(2, pf::kPlanetType), 0);
}

TEST(PlanetCommands, ViewTogglesLastTheWholeRun) {
  CommandFixture fx;
  // One Alt-D and three Alt-Q, an odd number of each, leave both views on when Esc ends the visit.
  EXPECT_TRUE(fx.Run({kAltD, kAltQ, kAltQ, kAltQ, kEsc}));
  EXPECT_TRUE(fx.ed.showRawBytes);
  EXPECT_TRUE(fx.ed.showByteMask);
  EXPECT_FALSE(fx.Run({}));
  // This is the label of the raw view's first row, drawn in a new visit without pressing Alt-D
  // again.
  EXPECT_EQ(fx.Row(2, 1, 4), "  1│");
  EXPECT_FALSE(fx.Run({kAltD}));
  EXPECT_FALSE(fx.ed.showRawBytes);
}

TEST(PlanetCommands, NumberFieldsOpenOverTheirValues) {
  struct Case {
    KeyCode key;
    Field field;
    int value;
    int row, col;
    std::string shown;
  };
  // Max pops have three columns, the actual pop five, shield and missile bases six. A longer value
  // widens the field rather than being cut: 1000 takes four columns and -10000 takes six.
  const Case cases[] = {
      {',', pf::kMaxPop1, 7, 15, 12, "  7"},
      {'.', pf::kMaxPop2, 45, 15, 16, " 45"},
      {'/', pf::kMaxPop3, 999, 15, 20, "999"},
      {'p', pf::kActualPop, 42, 16, 14, "   42"},
      {'P', pf::kActualPop, -9999, 16, 14, "-9999"},
      {kF9, pf::kShield, 0, 18, 36, "     0"},
      {kF10, pf::kMissileBases, -32768, 19, 36, "-32768"},
      {',', pf::kMaxPop1, 1000, 15, 12, "1000"},  // too wide: offered whole
      {'p', pf::kActualPop, -10000, 16, 14, "-10000"},
  };
  for (const Case& c : cases) {
    CommandFixture fx;
    SetPlanetField(fx.Planet(1), c.field, c.value);
    // The script ends with the field still open, so the last screen shows it before anything is
    // stored.
    EXPECT_FALSE(fx.Run({c.key}));
    const int width = static_cast<int>(c.shown.size());
    EXPECT_EQ(fx.Row(c.row, c.col, width), c.shown) << "key " << c.key;
    // Background 7 marks the field. It is checked on the first column and must be gone just after
    // the last, which pins down the exact width.
    EXPECT_EQ(fx.Screen().At(c.row, c.col).bg, 7) << "key " << c.key;
    EXPECT_EQ(fx.Screen().At(c.row, c.col + width - 1).fg, 1) << "key " << c.key;
    EXPECT_NE(fx.Screen().At(c.row, c.col + width).bg, 7) << "key " << c.key;

    // Left unchanged, the value stays as it was, however wide.
    CommandFixture unchanged;
    SetPlanetField(unchanged.Planet(1), c.field, c.value);
    const PlanetRecord before = unchanged.Planet(1);
    EXPECT_FALSE(unchanged.Run({c.key, kEnter}));
    EXPECT_EQ(unchanged.Planet(1), before) << "key " << c.key;
  }
}

TEST(PlanetCommands, TypedNumbers) {
  struct Case {
    KeyCode key;
    std::string typed;
    KeyCode end;
    int stored;
  };
  // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. Text without a number
  // gives 0, blanks inside are dropped so that "1 2" is 12, and values beyond 16 bits stop at
  // 32767 or -32768. Enter, Up and Down all store the value.
  const Case cases[] = {
      {'p', "12.5", kEnter, 12}, {'p', "13.5", kUp, 14},        {'p', "-7", kDown, -7},
      {'p', "abc", kEnter, 0},   {kF9, "99999", kEnter, 32767}, {kF9, "-40000", kEnter, -32768},
      {'/', "1 2", kEnter, 12},
  };
  for (const Case& c : cases) {
    CommandFixture fx;
    // Ctrl-Y clears the offered value first, so that only the typed text is read.
    fx.hc.keys.Push({c.key, kCtrlY});
    EXPECT_FALSE(fx.Run({}, c.typed, {c.end}));
    Field field = c.key == 'p' ? pf::kActualPop : c.key == kF9 ? pf::kShield : pf::kMaxPop3;
    EXPECT_EQ(fx.Get(1, field), c.stored) << c.typed;
  }
}

TEST(PlanetCommands, InsertModeIsTheRunsOwn) {
  CommandFixture fx;
  fx.ed.insertMode = true;
  fx.hc.keys.Push({'p', kHome});  // ActualPop 3: "    3"
  // Insert mode decides the result. Typing over the first blank would give "1   3", which reads as
  // 13, while inserting moves the rest to the right and the 3 falls off the end.
  EXPECT_FALSE(fx.Run({}, "1", {kEnter}));
  EXPECT_EQ(fx.Get(1, pf::kActualPop), 1);  // "1    ": the 3 is pushed out of the field
  EXPECT_TRUE(fx.ed.insertMode);
}

TEST(PlanetCommands, NameEdit) {
  CommandFixture fx;
  EXPECT_FALSE(fx.Run({kCtrlEnter}));
  EXPECT_EQ(fx.Row(1, 21, 11), "Orb1       ");
  // The field is columns 21 to 30, ten wide; column 31 must be outside it.
  EXPECT_EQ(fx.Screen().At(1, 30).bg, 7);
  EXPECT_NE(fx.Screen().At(1, 31).bg, 7);

  // Leading blanks are not offered; the bytes after the name stay.
  std::string stored = "  Zed";
  // Only five bytes are written over the old name, which leaves the blanks that follow it.
  std::copy(stored.begin(), stored.end(), fx.Planet(3).begin());
  // A mark just past what the edit writes, to be found again after the new name is stored.
  fx.Planet(3)[11] = 'Q';
  fx.ed.planetList.currentItem = 3;
  EXPECT_FALSE(fx.Run({kCtrlEnter}));
  EXPECT_EQ(fx.Row(1, 21, 10), "Zed       ");
  // The run before ended with the field open and stored nothing, so the name is opened again here.
  // Ctrl-Y empties it, and Down accepts the text as Enter would.
  EXPECT_FALSE(fx.Run({kCtrlEnter, kCtrlY}, "New Eden", {kDown}));
  EXPECT_EQ(PlanetName(fx.Planet(3)), "New Eden");
  // The shorter name is filled up with blanks as far as byte 10, and the mark in byte 11 is still
  // there.
  EXPECT_EQ(fx.Planet(3)[10], ' ');
  EXPECT_EQ(fx.Planet(3)[11], 'Q');
  // Accepted names make no sound; the error tone is for refused ones only.
  EXPECT_EQ(fx.hc.speaker.tones, 0);
}

// A name that does not start with a letter would end the planet table at the next load: it is refused
// with the error tone and the old name stays, byte for byte.
TEST(PlanetCommands, NameEditRefusesANameThatWouldEndThePlanetTable) {
  // In the last case the hex escape stops before the l, which is not a hex digit, so the text is
  // the single byte 8E followed by "land". That byte is a letter in the PC character set but not
  // in ASCII, and it is refused.
  const struct {
    const char* what;
    std::string typed;
  } cases[] = {{"a digit", "3rd Rock"}, {"a sign", "*Vega"}, {"nothing", ""}, {"a PC letter", "\x8Eland"}};
  for (const auto& c : cases) {
    CommandFixture fx;
    fx.ed.planetList.currentItem = 2;
    const PlanetRecord before = fx.Planet(2);
    EXPECT_FALSE(fx.Run({kCtrlEnter, kCtrlY}, c.typed, {kEnter})) << c.what;
    EXPECT_EQ(fx.Planet(2), before) << c.what;
    EXPECT_EQ(fx.hc.speaker.tones, 1) << c.what;
    // The line is drawn with the old name again, so the refused text does not stay on the screen.
    EXPECT_EQ(fx.Row(1, 21, 10), "Orb2      ") << c.what;
  }
}

}  // namespace
