/*
 * Drives the ship design editor with queued key presses and checks the screen and the saved game
 * file. A run either ends through its closing keys or stops with KeysExhausted when the editor
 * wants a key and the queue is empty; the second way leaves the screen as it stood at that moment,
 * so it can be inspected. The first Enter in a queue opens record editing, where a further Enter
 * saves the record and Esc drops the changes. The last test calls ApplyItemChange directly, with
 * no editor or file.
 */
#include <gtest/gtest.h>

#include <functional>

#include "edqsr/ships/design_fixture.h"
#include "edqsr/ships/ship_design_screen.h"
#include "edqsr/ships/ship_editor.h"
#include "platform/key_codes.h"
#include "support/screen_text.h"

namespace {

namespace f = design_field;
using Change = std::function<void(ShipDesign&)>;

// Captures by value, since the returned function runs after this call has ended.
Change Set(Field field, int value) {
  return [=](ShipDesign& d) { SetDesignField(d, field, value); };
}
// Runs a before b, so b wins where both set the same field.
Change Both(Change a, Change b) {
  return [=](ShipDesign& d) {
    a(d);
    b(d);
  };
}
const Change kNothing = [](ShipDesign&) {};

// Design 1 starts as SampleDesign() with `setup` applied: armour 1, shield 3, jammer 2, drive 2, computer 4,
// maneuver 2, weapons 3/0/12/0 with counts 4/0/2/0, specials 5/0/0.
struct EditCase {
  const char* what;
  Change setup;
  std::vector<KeyCode> keys;  // inside record editing, before the closing key
  KeyCode close;              // Enter keeps, Esc discards
  Change expected;            // applied to the set-up design
};

TEST(ShipDesignRecordEditing, KeySequencesAndTheRecordWritten) {
  // The arrow keys stop at the ends of a range, but a value already outside can move back towards
  // it: weapon type 70 steps left to 69, shield -5 right to -4. Drive steps up to 9 although its
  // list ends at 7. The weapon list starts at type 1, so Enter on its first entry stores 1; the
  // special list starts at 0 and needs one Down for the same value.
  const EditCase cases[] = {
      {"drive steps 7, 8, 9, 9",
       Set(f::kDrive, 7),
       {kDown, kDown, kDown, kRight, kRight, kRight},
       kEnter,
       Set(f::kDrive, 9)},
      {"armour left at 0 stays", Set(f::kArmour, 0), {kLeft, kLeft}, kEnter, kNothing},
      {"armour right at 13 stays", Set(f::kArmour, 13), {kRight}, kEnter, kNothing},
      {"shield -5 right", Set(f::kShield, -5), {kDown, kRight}, kEnter, Set(f::kShield, -4)},
      {"shield -5 left stays", Set(f::kShield, -5), {kDown, kLeft}, kEnter, kNothing},
      {"weapon type 70 left", Set(f::kWeaponType[0], 70), {kPgUp, kLeft}, kEnter, Set(f::kWeaponType[0], 69)},
      {"jammer and computer",
       kNothing,
       {kDown, kDown, kLeft, kDown, kDown, kRight, kRight},
       kEnter,
       Both(Set(f::kJammer, 1), Set(f::kComputer, 6))},
      {"maneuver up from weapon 1", kNothing, {kPgUp, kUp, kRight}, kEnter, Set(f::kManeuver, 3)},
      {"up on armour stays", kNothing, {kUp, kRight}, kEnter, Set(f::kArmour, 2)},
      {"down on weapon 4 stays", kNothing, {kEnd, kDown, kRight}, kEnter, Set(f::kWeaponType[3], 1)},
      {"up on special 1 stays", kNothing, {kPgDn, kUp, kRight}, kEnter, Set(f::kSpecial[0], 6)},
      {"down to special 3 stays",
       kNothing,
       {kPgDn, kDown, kDown, kDown, kRight},
       kEnter,
       Set(f::kSpecial[2], 1)},
      {"home from specials", kNothing, {kPgDn, kHome, kRight}, kEnter, Set(f::kArmour, 2)},
      {"tab weapon 1 to special 1", kNothing, {kPgUp, kTab, kRight}, kEnter, Set(f::kSpecial[0], 6)},
      {"tab weapon 2 to special 2", kNothing, {kPgUp, kDown, kTab, kRight}, kEnter, Set(f::kSpecial[1], 1)},
      {"tab weapon 4 to special 3", kNothing, {kEnd, kTab, kRight}, kEnter, Set(f::kSpecial[2], 1)},
      {"tab special 3 to weapon 3", kNothing, {kEnd, kTab, kTab, kRight}, kEnter, Set(f::kWeaponType[2], 13)},
      {"tab special 2 to weapon 2",
       kNothing,
       {kPgDn, kDown, kTab, kRight},
       kEnter,
       Set(f::kWeaponType[1], 1)},
      {"tab on a component stays", kNothing, {kDown, kTab, kRight}, kEnter, Set(f::kShield, 4)},
      {"ctrl-end on weapon 2, marker stays",
       kNothing,
       {kPgUp, kDown, kCtrlEnd, kRight},
       kEnter,
       Both(Set(f::kWeaponCount[1], 99), Set(f::kWeaponType[1], 1))},
      {"ctrl-home on weapon 1", kNothing, {kPgUp, kCtrlHome}, kEnter, Set(f::kWeaponCount[0], 0)},
      {"ctrl-left and ctrl-right",
       kNothing,
       {kPgUp, kDown, kDown, kCtrlLeft, kEnd, kCtrlRight, kCtrlRight},
       kEnter,
       Both(Set(f::kWeaponCount[2], 1), Set(f::kWeaponCount[3], 2))},
      {"count above range steps down",
       Set(f::kWeaponCount[0], 150),
       {kPgUp, kCtrlLeft, kCtrlRight},
       kEnter,
       Set(f::kWeaponCount[0], 149)},
      {"ctrl keys off weapons do nothing",
       kNothing,
       {kCtrlLeft, kCtrlRight, kCtrlHome, kCtrlEnd, kPgDn, kCtrlEnd, kCtrlLeft},
       kEnter,
       kNothing},
      {"del on weapon type", kNothing, {kPgUp, kDel}, kEnter, Set(f::kWeaponType[0], 0)},
      {"del on special then right", kNothing, {kPgDn, kDel, kRight}, kEnter, Set(f::kSpecial[0], 1)},
      {"maneuver class 3 from the list",
       kNothing,
       {kDown, kDown, kDown, kDown, kDown, kCtrlEnter, kDown, kDown, kEnter},
       kEnter,
       Set(f::kManeuver, 2)},
      {"weapon list first entry",
       kNothing,
       {kPgUp, kDown, kCtrlEnter, kEnter},
       kEnter,
       Set(f::kWeaponType[1], 1)},
      {"drive list last entry",
       kNothing,
       {kDown, kDown, kDown, kCtrlEnter, kEnd, kEnter},
       kEnter,
       Set(f::kDrive, 7)},
      {"armour list last entry", kNothing, {kCtrlEnter, kEnd, kEnter}, kEnter, Set(f::kArmour, 13)},
      {"special list entry 1",
       kNothing,
       {kPgDn, kDown, kCtrlEnter, kDown, kEnter},
       kEnter,
       Set(f::kSpecial[1], 1)},
      {"pick list left with esc", kNothing, {kCtrlEnter, kDown, kDown, kEsc}, kEnter, kNothing},
      {"other keys do nothing", kNothing, {'q', kF1, kIns, kAltP}, kEnter, kNothing},
      {"esc discards several changes",
       kNothing,
       {kRight, kDown, kDel, kPgUp, kCtrlEnd, kCtrlEnter, kEnter},
       kEsc,
       kNothing},
  };
  for (const EditCase& c : cases) {
    std::vector<uint8_t> bytes = GameBytes(SixDesigns());
    ShipDesign start = DesignIn(bytes, 1);
    c.setup(start);
    // The set-up goes into the file before the editor loads it, so odd values arrive as stored
    // data and not through keys.
    PutDesign(bytes, 1, start);
    DesignEditorFixture fx(bytes);
    fx.hc.keys.Push(kEnter);
    for (KeyCode k : c.keys) fx.hc.keys.Push(k);
    // The closing key only leaves the record; the Esc after it leaves the editor. If the keys ran
    // out first, KeysExhausted would fail the case.
    fx.hc.keys.Push({c.close, kEsc});
    EXPECT_NO_THROW(RunShipDesignEditor(fx.ed)) << c.what;

    ShipDesign want = start;
    c.expected(want);
    // Only design 1 is replaced in the expected file, so the comparison also covers the other five
    // designs and the filler around them, which a save must leave alone.
    PutDesign(bytes, 1, want);
    EXPECT_EQ(fx.Bytes(), bytes) << c.what;
  }
}

TEST(ShipDesignRecordEditing, EscShowsTheDesignAsBeforeEnter) {
  DesignEditorFixture fx(GameBytes(SixDesigns()));
  // With no further key the run stops on the second design, which gives the picture to return to.
  fx.hc.keys.Push(kDown);
  EXPECT_THROW(RunShipDesignEditor(fx.ed), KeysExhausted);
  TextScreen before = fx.Screen();

  DesignEditorFixture edited(GameBytes(SixDesigns()));
  edited.hc.keys.Push({kDown, kEnter, kRight, kDown, kDel, kPgUp, kRight, kEsc});
  EXPECT_THROW(RunShipDesignEditor(edited.ed), KeysExhausted);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(RowUtf8(edited.Screen(), r), RowUtf8(before, r)) << "row " << r;
  EXPECT_EQ(edited.Bytes(), edited.original);
}

TEST(ShipDesignRecordEditing, MarkerFollowsTheCurrentItem) {
  struct Case {
    std::vector<KeyCode> keys;
    int row;
    std::string marker;
  };
  // Components take rows 8 to 13, weapons 14 to 17 and specials 14 to 16. A weapon and a special
  // can share a row, so the arrow's direction tells which is current: left for components and
  // weapons, right for specials. Tab from weapon 4 lands on row 16 because there are only three
  // specials.
  const Case cases[] = {
      {{}, 8, "─«░"},       {{kDown, kDown, kDown}, 11, "─«░"}, {{kEnd}, 17, "─«░"},
      {{kPgDn}, 14, "░»─"}, {{kEnd, kTab}, 16, "░»─"},          {{kPgUp, kDown, kCtrlEnd}, 15, "─«░"},
  };
  for (const Case& c : cases) {
    DesignEditorFixture fx(GameBytes(SixDesigns()));
    fx.hc.keys.Push(kEnter);
    for (KeyCode k : c.keys) fx.hc.keys.Push(k);
    EXPECT_THROW(RunShipDesignEditor(fx.ed), KeysExhausted);
    const TextScreen& s = fx.Screen();
    // Rows without the marker are checked too, as a move has to wipe the old one.
    for (int row = 8; row <= 17; ++row) {
      std::string want = row == c.row ? c.marker : "   ";
      EXPECT_EQ(RowUtf8(s, row, 42, 3), want) << "row " << row << " for marker row " << c.row;
      EXPECT_EQ(s.At(row, 42).fg, row == c.row ? 10 : 15);
      EXPECT_EQ(s.At(row, 42).bg, 1);
    }
    // The marker uses colour 10, but the current colour has to be back at 15 for whatever is
    // printed next.
    EXPECT_EQ(s.ColorFg(), 15);
  }
}

TEST(ShipDesignRecordEditing, ValueKeysRedrawTheItemsSection) {
  struct Case {
    std::vector<KeyCode> keys;
    int row, col;
    std::string shown;
  };
  // A step shows in the decimal, the hex and the name: shield 3 becomes 4, so SCREEN 4 is
  // expected. Ctrl-End alters the quantity alone, so weapon 3 keeps type 12.
  const Case cases[] = {
      {{kDown, kRight}, 9, 1, "  Shield Type:[  4]{4   } SCREEN 4  "},
      {{kPgUp, kLeft}, 14, 1, "#1:[ 2] QTY:[ 4] ZAPPER 2 "},
      {{kPgUp, kDown, kDown, kCtrlEnd}, 16, 1, "#3:[12] QTY:[99]"},
      {{kPgDn, kDown, kRight}, 15, 45, ">#2:[ 1] GADGET 1 "},
  };
  for (const Case& c : cases) {
    DesignEditorFixture fx(GameBytes(SixDesigns()));
    fx.hc.keys.Push(kEnter);
    for (KeyCode k : c.keys) fx.hc.keys.Push(k);
    EXPECT_THROW(RunShipDesignEditor(fx.ed), KeysExhausted);
    // The length in bytes can serve as the column count because these texts are plain ASCII.
    EXPECT_EQ(RowUtf8(fx.Screen(), c.row, c.col, static_cast<int>(c.shown.size())), c.shown);
  }
}

TEST(ShipDesignRecordEditing, FullRedrawShowsEditedValuesOverTheStoredBytes) {
  DesignEditorFixture fx(GameBytes(SixDesigns()));
  fx.hc.keys.Push({kEnter, kDel});  // armour 1 -> 0
  EXPECT_THROW(RunShipDesignEditor(fx.ed), KeysExhausted);
  EXPECT_EQ(RowUtf8(fx.Screen(), 8, 1, 25), "  Armour Type:[  0]{0   }");
  // Row 5 starts at offset 48, so offset 62 is the fifteenth cell. The ninth cell begins in column
  // 34, which gives 34 + 6 * 3 = 52.
  EXPECT_EQ(RowUtf8(fx.Screen(), 5, 52, 2), "01");  // offset 62 in the raw view: still the file's byte
  EXPECT_EQ(RowUtf8(fx.Screen(), 8, 42, 3), "─«░");
}

TEST(ShipDesignRecordEditing, PickListOpensOnItsFirstEntryAndTheScreenComesBack) {
  DesignEditorFixture fx(GameBytes(SixDesigns()));
  fx.hc.keys.Push({kEnter, kDown, kCtrlEnter});
  EXPECT_THROW(RunShipDesignEditor(fx.ed), KeysExhausted);
  // The shield list: columns 42-80, highlighted on entry 0 although the shield is 3.
  EXPECT_EQ(
      RowUtf8(fx.Screen(), 1, 42, 39), "╔" + [] {
        // Appended in a loop because this character takes three bytes in UTF-8, which the string
        // fill constructor cannot repeat.
        std::string s;
        for (int i = 0; i < 36; ++i) s += "═";
        return s;
      }() + "╦╕");
  EXPECT_EQ(RowUtf8(fx.Screen(), 2, 43, 19), "[  0] { 0} SCREEN 0");
  EXPECT_EQ(fx.Screen().At(2, 43).fg, 1);

  DesignEditorFixture reference(GameBytes(SixDesigns()));
  reference.hc.keys.Push({kEnter, kDown});
  EXPECT_THROW(RunShipDesignEditor(reference.ed), KeysExhausted);

  DesignEditorFixture back(GameBytes(SixDesigns()));
  // Down inside the list moves only the highlight, so after Esc the shield must still show its old
  // value, as in the run that never opened the list.
  back.hc.keys.Push({kEnter, kDown, kCtrlEnter, kDown, kEsc});
  EXPECT_THROW(RunShipDesignEditor(back.ed), KeysExhausted);
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(RowUtf8(back.Screen(), r), RowUtf8(reference.Screen(), r)) << "row " << r;
}

TEST(ShipDesignRecordEditing, ApplyItemChangeRanges) {
  struct Case {
    int item;
    int start;
    ItemOp op;
    int value;
    int result;
  };
  // Steps respect the item's range but kSet does not: 400 for the armour and -1 for a special are
  // stored as given. A jammer of 12 lies above its range, so it steps down to 11 yet stays put on
  // a step up.
  const Case cases[] = {
      {4, 9, ItemOp::kStepUp, 0, 9},     {4, 8, ItemOp::kStepUp, 0, 9},    {6, 9, ItemOp::kStepUp, 0, 9},
      {10, 63, ItemOp::kStepUp, 0, 63},  {14, 99, ItemOp::kStepUp, 0, 99}, {17, 30, ItemOp::kStepUp, 0, 30},
      {3, 12, ItemOp::kStepDown, 0, 11}, {3, 12, ItemOp::kStepUp, 0, 12},  {5, -3, ItemOp::kStepDown, 0, -3},
      {12, 0, ItemOp::kSet, 99, 99},     {1, 5, ItemOp::kSet, 400, 400},   {15, 2, ItemOp::kSet, -1, -1},
  };
  // Items count from 1, so an empty entry at index 0 lets the item number index the table
  // directly: 1 to 6 are components, 7 to 10 weapon types, 11 to 14 quantities and 15 to 17
  // specials.
  const Field fields[] = {{},
                          f::kArmour,
                          f::kShield,
                          f::kJammer,
                          f::kDrive,
                          f::kComputer,
                          f::kManeuver,
                          f::kWeaponType[0],
                          f::kWeaponType[1],
                          f::kWeaponType[2],
                          f::kWeaponType[3],
                          f::kWeaponCount[0],
                          f::kWeaponCount[1],
                          f::kWeaponCount[2],
                          f::kWeaponCount[3],
                          f::kSpecial[0],
                          f::kSpecial[1],
                          f::kSpecial[2]};
  for (const Case& c : cases) {
    ShipDesign d = SampleDesign();
    SetDesignField(d, fields[c.item], c.start);
    ShipDesign want = d;
    SetDesignField(want, fields[c.item], c.result);
    ApplyItemChange(d, c.item, c.op, c.value);
    // Comparing the whole design also catches a change that spills into another field.
    EXPECT_EQ(d, want) << "item " << c.item;
  }
}

}  // namespace
