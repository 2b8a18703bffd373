/*
 * Drives the ship design editor with scripted keys and judges it by the bytes in the save file and
 * the text on the screen. When the script runs dry the keyboard throws, which stops the editor in
 * mid-state, so the screen can be examined just as the last key left it. A fixture keeps its save,
 * screen and undo steps between runs, so a test can call the editor again and continue from there,
 * though each run starts at design 1. Expected files are made by patching one design in a copy of
 * the starting bytes, so a stray write anywhere else fails the comparison.
 */
#include "edqsr/ships/ship_editor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>

#include "edqsr/ships/design_fixture.h"
#include "edqsr/ships/ship_design_screen.h"
#include "platform/key_codes.h"
#include "support/faulty_fs.h"
#include "support/screen_text.h"

namespace {

namespace f = design_field;

// Runs the editor over the keys: true when it returned (Esc while browsing), false when the keys ran out.
bool RunKeys(DesignEditorFixture& fx, std::initializer_list<KeyCode> keys, std::string_view typed = "",
             std::initializer_list<KeyCode> after = {}) {
  // The queue is read in order and these calls append to it, so keys a test pushed beforehand come
  // first.
  fx.hc.keys.Push(keys);
  fx.hc.keys.Type(typed);
  fx.hc.keys.Push(after);
  try {
    RunShipDesignEditor(fx.ed);
    return true;
  } catch (const KeysExhausted&) {
    return false;
  }
}

std::vector<uint8_t> WithDesign(std::vector<uint8_t> bytes, int n,
                                const std::function<void(ShipDesign&)>& change) {
  // The bytes came in by value, so the caller's vector stays as it was and can serve again as the
  // baseline.
  ShipDesign d = DesignIn(bytes, n);
  change(d);
  PutDesign(bytes, n, d);
  return bytes;
}

TEST(ShipDesignBrowsing, HullSizeIsWrittenAtOnceAndKeptAfterEsc) {
  DesignEditorFixture fx(GameBytes(SixDesigns()));
  std::vector<uint8_t> expected =
      WithDesign(fx.original, 2, [](ShipDesign& d) { SetDesignField(d, f::kHullSize, 2); });

  // False means no Esc was read, so the new size reached the file on the key itself and not on
  // leaving. Sizes are stored from 0, so Alt-3 stores 2.
  EXPECT_FALSE(RunKeys(fx, {kDown, kAlt3}));
  EXPECT_EQ(fx.Bytes(), expected);
  EXPECT_EQ(RowUtf8(fx.Screen(), 7, 25, 19), "Hull Size:[2] LARGE");  // read back and drawn

  fx.hc.keys.Push({kDown, kEsc});
  EXPECT_TRUE(RunKeys(fx, {}));
  EXPECT_EQ(fx.Bytes(), expected);
}

TEST(ShipDesignBrowsing, EveryHullKey) {
  const KeyCode keys[] = {kAlt1, kAlt2, kAlt3, kAlt4};
  for (int size = 0; size < 4; ++size) {
    // Starting from 9, a size none of the keys gives, makes every key a real change; with a start
    // of 0, an Alt-1 that did nothing would pass.
    DesignEditorFixture fx(
        WithDesign(GameBytes(SixDesigns()), 1, [](ShipDesign& d) { SetDesignField(d, f::kHullSize, 9); }));
    EXPECT_TRUE(RunKeys(fx, {keys[size], kEsc}));
    EXPECT_EQ(fx.Bytes(),
              WithDesign(fx.original, 1, [&](ShipDesign& d) { SetDesignField(d, f::kHullSize, size); }));
  }
}

TEST(ShipDesignBrowsing, MovingBetweenDesigns) {
  struct Case {
    std::vector<KeyCode> keys;
    int shown;
  };
  // Movement stops at both ends: seven Downs from design 1 end at 6, and Up on 1 stays there.
  // Ctrl-Home goes back to 1, and keys without a meaning here leave the design shown.
  const Case cases[] = {
      {{}, 1},
      {{kUp}, 1},
      {{kDown, kDown, kDown, kDown, kDown, kDown, kDown}, 6},
      {{kDown, kDown, kUp}, 2},
      {{kDown, kDown, kCtrlHome}, 1},
      {{kDown, kDown, 'x', kF5}, 3},
  };
  // Designs count from 1, so entry 0 only fills the gap.
  const char* names[] = {"", "KESTREL IV", "MUDSKIPPER", "LANTERN", "OXBOW", "PEBBLE", "ZEPHYRINE"};
  for (const Case& c : cases) {
    DesignEditorFixture fx(GameBytes(SixDesigns()));
    for (KeyCode k : c.keys) fx.hc.keys.Push(k);
    EXPECT_FALSE(RunKeys(fx, {}));
    EXPECT_EQ(RowUtf8(fx.Screen(), 7, 73, 7), "NUM:{" + std::to_string(c.shown) + "}") << c.shown;
    EXPECT_EQ(RowUtf8(fx.Screen(), 7, 11, 10).substr(0, strlen(names[c.shown])), names[c.shown]);
    EXPECT_EQ(fx.Bytes(), fx.original);
  }
}

TEST(ShipDesignBrowsing, ReenteringStartsAtDesignOne) {
  DesignEditorFixture fx(GameBytes(SixDesigns()));
  EXPECT_TRUE(RunKeys(fx, {kDown, kDown, kDown, kEsc}));
  // Esc leaves the last design drawn, which shows that the next run really redraws design 1.
  EXPECT_EQ(RowUtf8(fx.Screen(), 7, 11, 5), "OXBOW");
  EXPECT_FALSE(RunKeys(fx, {}));
  EXPECT_EQ(RowUtf8(fx.Screen(), 7, 11, 10), "KESTREL IV");
  EXPECT_EQ(RowUtf8(fx.Screen(), 7, 73, 7), "NUM:{1}");
}

// A keyboard that renames design 1 in the file just before it hands out each key.
class RenamingKeyboard : public Keyboard {
 public:
  RenamingKeyboard(std::deque<KeyCode> keys, TempDir& dir) : keys_(std::move(keys)), dir_(dir) {}
  KeyCode ReadKey() override {
    // Thrown before the file is touched, so the read that ends the run does not rename anything.
    if (keys_.empty()) throw KeysExhausted();
    std::vector<uint8_t> bytes = dir_.Read("game1.gam");
    // The digit is the number of keys left, counting the one about to be handed out; a script of
    // one key writes '1'.
    bytes[DesignOffset(1)] = static_cast<uint8_t>('0' + keys_.size());
    dir_.Write("game1.gam", bytes);
    KeyCode k = keys_.front();
    keys_.pop_front();
    return k;
  }

 private:
  std::deque<KeyCode> keys_;
  TempDir& dir_;
};

TEST(ShipDesignBrowsing, StayingOnADesignReadsItAgainButOtherKeysDoNot) {
  struct Case {
    KeyCode key;
    char shown;  // the first name byte on the screen afterwards
  };
  // The rename happens after the first drawing and before the key is handled, so '1' on the screen
  // means the record was read again, and 'K', from KESTREL IV, means it was not.
  const Case cases[] = {{kUp, '1'}, {kCtrlHome, '1'}, {'q', 'K'}, {kF12, 'K'}};
  for (const Case& c : cases) {
    DesignEditorFixture fx(GameBytes(SixDesigns()));
    RenamingKeyboard keyboard({c.key}, fx.dir);
    Console console(keyboard, fx.hc.speaker, fx.hc.presenter);
    Editor ed(console, SystemFileSystem());
    FillDesignTables(ed.tables);
    // The fixture's editor reads its keys from the fixture's console, so the open save moves to an
    // editor on the renaming keyboard. The fixture's editor must not be used after this.
    ed.save = std::move(fx.ed.save);
    EXPECT_THROW(RunShipDesignEditor(ed), KeysExhausted);
    EXPECT_EQ(console.Text().At(7, 11).ch, c.shown) << int(c.key);
  }
}

TEST(ShipDesignBrowsing, PictureAndHitPointEdits) {
  struct Case {
    const char* what;
    Field field;
    int stored;
    KeyCode key;
    std::vector<KeyCode> edit;  // after the command key, before the typed text
    std::string typed;
    KeyCode end;
    std::string offered;  // the field's text when the editor opens
    int result;
  };
  // Picture text has three cells, so 1234 is offered as "123" and Enter stores 123. Hit points are
  // right-aligned in six cells, so Ctrl-Y clears them before typing. Halves round to the even
  // number (2.5 to 2, 3.5 to 4), values past 16 bits stop at the limit, and text that is no number
  // gives 0. Up and Down store the value just as Enter does.
  const Case cases[] = {
      {"picture 7 to 12", f::kPicture, 7, kAltP, {}, "12", kDown, "7  ", 12},
      {"picture 1234 cut", f::kPicture, 1234, kAltP, {}, "", kEnter, "123", 123},
      {"picture -5", f::kPicture, -5, kAltP, {}, "", kUp, "-5 ", -5},
      {"picture far out", f::kPicture, 0, kAltP, {}, "1E9", kEnter, "0  ", 32767},
      {"hits 600 kept", f::kHitPoints, 600, kAltE, {}, "", kEnter, "   600", 600},
      {"hits 2.5", f::kHitPoints, 600, kAltE, {kCtrlY}, "2.5", kEnter, "   600", 2},
      {"hits 3.5 with e", f::kHitPoints, 600, 'e', {kCtrlY}, "3.5", kUp, "   600", 4},
      {"hits negative with E", f::kHitPoints, -12, 'E', {kCtrlY}, "-7", kEnter, "   -12", -7},
      {"hits too high", f::kHitPoints, 0, kAltE, {kCtrlY}, "99999", kEnter, "     0", 32767},
      {"hits too low", f::kHitPoints, 0, kAltE, {kCtrlY}, "-99999", kEnter, "     0", -32768},
      {"hits no number", f::kHitPoints, 77, kAltE, {kCtrlY}, "abc", kEnter, "    77", 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes =
        WithDesign(GameBytes(SixDesigns()), 1, [&](ShipDesign& d) { SetDesignField(d, c.field, c.stored); });
    int row = c.field.offset == f::kPicture.offset ? 9 : 12;
    int col = c.field.offset == f::kPicture.offset ? 67 : 55;
    {
      DesignEditorFixture fx(bytes);
      // The keys run out inside the open field, which freezes it for the checks of its text, edit
      // colours and cursor.
      EXPECT_FALSE(RunKeys(fx, {c.key}));
      EXPECT_EQ(RowUtf8(fx.Screen(), row, col, static_cast<int>(c.offered.size())), c.offered) << c.what;
      EXPECT_EQ(fx.Screen().At(row, col).fg, 1) << c.what;
      EXPECT_EQ(fx.Screen().At(row, col).bg, 7) << c.what;
      EXPECT_EQ(fx.Screen().CursorRow(), row) << c.what;
      EXPECT_EQ(fx.Screen().CursorCol(), col) << c.what;
    }
    // A second fixture on the same bytes plays the whole edit, so nothing carries over from the
    // run that stopped halfway.
    DesignEditorFixture fx(bytes);
    fx.hc.keys.Push(c.key);
    for (KeyCode k : c.edit) fx.hc.keys.Push(k);
    EXPECT_FALSE(RunKeys(fx, {}, c.typed, {c.end}));
    EXPECT_EQ(fx.Bytes(), WithDesign(bytes, 1, [&](ShipDesign& d) { SetDesignField(d, c.field, c.result); }))
        << c.what;
    // Back in the browsing colour with the cursor hidden: the field was closed as well as stored.
    EXPECT_EQ(fx.Screen().At(row, col).fg, 15) << c.what;
    EXPECT_FALSE(fx.Screen().CursorVisible()) << c.what;
  }
}

TEST(ShipDesignBrowsing, FailedWriteEndsTheEditorWithTheFileError) {
  // Declared before the fixture, so it is destroyed after the fixture that works on it.
  FaultyFileSystem disk;
  disk.FailFrom(FaultyFileSystem::Call::kWrite, 1, ENOSPC);  // a disk that stays full
  DesignEditorFixture fx(GameBytes(SixDesigns()), disk);
  // If the write error were swallowed, this Esc would end the editor normally and the expected
  // throw would be missed.
  fx.hc.keys.Push({kAlt4, kEsc});
  EXPECT_THROW(RunShipDesignEditor(fx.ed), FileError);
  EXPECT_EQ(fx.Bytes(), fx.original);
}

}  // namespace

namespace {

// Undo in the ship design editor writes the bytes before the last write back at once, through the checked,
// journalled save; redo writes the new bytes again.
TEST(ShipDesignUndo, EachWriteUndoneAndRedoneThroughTheSave) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int design;
  };
  // Each script makes one change that a single Alt-U takes back in full, and names the design that
  // undo has to show again.
  const Case cases[] = {
      {"a hull size", {kDown, kAlt4}, 2},
      {"hit points", {kDown, kDown, kAltE, kCtrlY, '7', kEnter}, 3},
      {"a record edit", {kDown, kDown, kDown, kDown, kDown, kEnter, kRight, kDown, kRight, kEnter}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFileSystem fs;
    DesignEditorFixture fx(GameBytes(SixDesigns()), fs);
    for (KeyCode k : c.keys) fx.hc.keys.Push(k);
    EXPECT_FALSE(RunKeys(fx, {}));
    const std::vector<uint8_t> after = fx.Bytes();
    // Without a real change, the comparison with the original after the undo would pass for
    // nothing.
    ASSERT_NE(after, fx.original);

    // From another design: the undone one is shown again, and the journal was made and taken away.
    const int removes = fs.Calls(FaultyFileSystem::Call::kRemove);
    // This is a new run of the editor, so the undo steps must outlive the run that made them.
    EXPECT_FALSE(RunKeys(fx, {kCtrlHome, kAltU}));
    EXPECT_EQ(fx.Bytes(), fx.original);
    EXPECT_GT(fs.Calls(FaultyFileSystem::Call::kRemove), removes) << "a journalled save";
    EXPECT_EQ(RowUtf8(fx.Screen(), 7, 73, 7), "NUM:{" + std::to_string(c.design) + "}");
    EXPECT_FALSE(RunKeys(fx, {kAltR}));
    EXPECT_EQ(fx.Bytes(), after);
    // A refused undo or redo sounds a tone, so silence means both were carried out.
    EXPECT_EQ(fx.hc.speaker.tones, 0);
  }
}

TEST(ShipDesignUndo, NothingToUndoAndAFailedWriteKeepsTheStep) {
  FaultyFileSystem fs;
  DesignEditorFixture fx(GameBytes(SixDesigns()), fs);
  // Alt-U and Alt-R have nothing to act on yet and sound one tone each; Alt-4 then makes the step
  // used below.
  EXPECT_FALSE(RunKeys(fx, {kAltU, kAltR, kAlt4}));
  EXPECT_EQ(fx.hc.speaker.tones, 2);
  const std::vector<uint8_t> after = fx.Bytes();

  fs.FailFrom(FaultyFileSystem::Call::kWrite, 1, ENOSPC);
  EXPECT_THROW(RunKeys(fx, {kAltU}), FileError);
  EXPECT_EQ(fx.Bytes(), after) << "nothing written";
  fs.Clear();
  // Undo works once the disk accepts writes again, so a step may be dropped only after its write
  // has succeeded.
  EXPECT_FALSE(RunKeys(fx, {kAltU}));
  EXPECT_EQ(fx.Bytes(), fx.original) << "the step was still there";
}

}  // namespace
