#include "edqsr/empire/main_data_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "edqsr/empire/research_record.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/faulty_fs.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace {

constexpr int kFileSize = kMinSaveGameSize;
const std::string kBlank(80, ' ');

// Writes the lowest byte first. Going through uint32_t keeps the two's complement bytes of a
// negative value: -5 at width 4 becomes FB FF FF FF, and -1 at width 2 becomes FF FF. The caller
// must leave room for width bytes at the offset.
void PutLe(std::vector<uint8_t>& bytes, int64_t at, int32_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// A saved game whose every byte is distinctive, with a known treasury and research record.
std::vector<uint8_t> SampleSave() {
  std::vector<uint8_t> bytes(kFileSize);
  // 7 shares no factor with 256, so 256 neighbouring bytes are all different and a write at a
  // wrong offset is likely to show when whole files are compared.
  for (int i = 0; i < kFileSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  PutLe(bytes, kReservesOffset, 1000000, 4);
  // One entry per field, with field f at index f - 1. The values pick out display cases: level 0
  // for no technology, -1 for a level without a name, points too wide for their column, and
  // negative points.
  const int16_t tech[] = {26, 0, 0, 3, -1, 50};
  const int32_t points[] = {4321, 123456789, 10, 0, 77, -5};
  for (int f = 1; f <= kTechFieldCount; ++f) {
    PutLe(bytes, kResearchOffset + CurrentTech(f).offset, tech[f - 1], 2);
    PutLe(bytes, kResearchOffset + PointsLeft(f).offset, points[f - 1], 4);
  }
  return bytes;
}

class MainDataEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("save3.gam", SampleSave());
    // The loaded tables come first because the lines below replace some of their entries. A field
    // and level lead to a name in two steps: field 1 at level 26 has index 2, which is
    // "Hyperlattice Mind".
    LoadStaticTables(ed.tables);
    ed.tables.techNames[1] = "Quantum Abacus";
    ed.tables.techNames[2] = "Hyperlattice Mind";
    ed.tables.techNames[3] = "Dense Girders";
    ed.tables.techNames[4] = "Rift Cannon";
    ed.tables.techIndex[TechSlot(1, 26)] = 2;
    ed.tables.techIndex[TechSlot(2, 7)] = 3;
    ed.tables.techIndex[TechSlot(4, 3)] = 1;
    ed.tables.techIndex[TechSlot(6, 50)] = 4;
    ed.pickList.Place(kPickListPlace);
    // Only this call is given the path; LoadEmpireData works from ed.save alone, so it has to come
    // second.
    LoadPlanets(ed.save, ed.fs, dir.File("save3.gam"));
    LoadEmpireData(ed.save);
  }

  // Runs the screen until the scripted keys run out.
  void Run(std::initializer_list<KeyCode> keys) {
    // The keys go behind any already queued, so a test can push some first and pass the rest here.
    // A script that leaves the screen, such as one ending in Esc there, throws nothing and fails
    // this check.
    hc.keys.Push(keys);
    EXPECT_THROW(RunMainDataEditor(ed), KeysExhausted);
  }
  const TextScreen& Screen() const { return hc.console.Text(); }
  std::string Row(int row) const { return RowUtf8(Screen(), row); }
  int32_t Points(int field) const { return GetField(ed.save.researchRecord, PointsLeft(field)); }
  int16_t Tech(int field) const {
    // The cast keeps a two-byte level signed, so a stored FFFF reads as -1.
    return static_cast<int16_t>(GetField(ed.save.researchRecord, CurrentTech(field)));
  }

  // The selected line as the screen shows it: 1 when the treasury is highlighted, else the marked field + 1.
  int MarkedLine() const {
    int marked = 0, count = 0;
    if (Screen().At(2, 20).bg == 7) marked = 1, ++count;
    for (int s = 2; s <= 7; ++s) {
      if (Screen().Text(s + 2, 15, 2) == "\xAF\xC4") marked = s, ++count;
    }
    return count == 1 ? marked : -count;
  }

  TempDir dir;
  HeadlessConsole hc;
  Editor ed{hc.console, SystemFileSystem()};
};

// A whole row as it looks: the text followed by blanks up to column 80.
std::string Padded(const std::string& utf8) {
  // In code page 437 each character is one byte, so the resize counts screen columns. On the UTF-8
  // text it would count a box line such as │ as three.
  std::string bytes = Cp(utf8);
  bytes.resize(80, ' ');
  return Cp437StringToUtf8(bytes);
}

TEST_F(MainDataEditorTest, DrawsEveryRow) {
  Run({});
  EXPECT_EQ(Row(1), Padded("--- Main Data Editing ---"));
  EXPECT_EQ(Row(2), Padded("Planetary Reserves=      1,000,000"));
  EXPECT_EQ(Row(3), Padded("Technology Being Learned:"));
  EXPECT_EQ(Row(4), Padded("Computers    │   26 (1A) │Hyperlattice Mind                  │   4,321"));
  // Nine digits overrun the seven-position field with the marker.
  EXPECT_EQ(Row(5), Padded("Construction │    0 (0 ) │Nothing                            │ %123,456,789"));
  EXPECT_EQ(Row(6), Padded("Force Fields │    0 (0 ) │Nothing                            │      10"));
  // Level 3 of field 4 has index 1 in the fixture's tables, which gives this name.
  EXPECT_EQ(Row(7), Padded("Planetology  │    3 (3 ) │Quantum Abacus                     │       0"));
  // -1 is FFFF as an unsigned word, cut to the two-wide column.
  EXPECT_EQ(Row(8), Padded("Propulsion   │   -1 (FF) │Advanced Tech?                     │      77"));
  EXPECT_EQ(Row(9), Padded("Weapons      │   50 (32) │Rift Cannon                        │      -5"));
  EXPECT_EQ(Row(10), kBlank);
  const char* help[] = {
      "Up/Down/Home/End = Move │ Enter = Edit Item │ Alt-S = Save Data │ ESC=Main",
      "Delete = Make remaining points till completion = 10",
      "",
      "You can edit the Money here or what technology you are currently studying.",
      "In later version of this editor, there will be the ability to edit the known",
      "Technology Advances, but for now, this will allow you to discover a specific",
      "tech or a tech that you normal are kept from studying due to what species ",
      "you are currently playing. ",
      "",
      "Don't choose the null items in the pick-list, they will cause wierd effects.",
      "Don't edit a tech that is set to nothing, go back into qsr and learn a tech.",
      "I also don't know if this will screw up if you are currently learning advanced",
      "tech.  It may have problems.  This also keeps you learning within the amount",
      "window's[within qsr] cause there are no scroll bars, etc...",
  };
  for (int row = 11; row <= 24; ++row) EXPECT_EQ(Row(row), Padded(help[row - 11])) << "row " << row;
  EXPECT_EQ(Row(25), kBlank);

  // Colours: the heading in light magenta, the key help in yellow, the rest white on blue.
  for (int row = 1; row <= 24; ++row) {
    // The number of columns from the left that have the row's own colour, which is the length of
    // its text: 25 for the heading, 74 and 51 for the two key lines. The blanks after it are white
    // again.
    const int coloured = row == 3 ? 25 : row == 11 ? 74 : row == 12 ? 51 : 0;
    for (int col = 1; col <= 80; ++col) {
      const int fg = col > coloured ? 15 : row == 3 ? 13 : 14;
      if (row == 2 && col >= 20 && col <= 34) continue;  // the marker
      ASSERT_EQ(Screen().At(row, col).fg, fg) << row << "," << col;
      ASSERT_EQ(Screen().At(row, col).bg, 1) << row << "," << col;
    }
  }
  // Line 1 is selected: the treasury's number again, yellow on light grey.
  for (int col = 20; col <= 34; ++col) {
    EXPECT_EQ(Screen().At(2, col).fg, 14);
    EXPECT_EQ(Screen().At(2, col).bg, 7);
  }
  EXPECT_FALSE(Screen().CursorVisible());
}

TEST_F(MainDataEditorTest, MarkerFollowsTheSelectedLine) {
  for (int s = 1; s <= 7; ++s) {
    for (int i = 1; i < s; ++i) hc.keys.Push(kDown);
    EXPECT_THROW(RunMainDataEditor(ed), KeysExhausted);
    EXPECT_EQ(MarkedLine(), s);
    if (s > 1) {
      EXPECT_EQ(Screen().At(s + 2, 15).fg, 14);
      EXPECT_EQ(Screen().At(s + 2, 16).bg, 7);
      // The marker is two cells wide, columns 15 and 16; column 17 must keep the blue background.
      EXPECT_EQ(Screen().At(s + 2, 17).bg, 1);
      EXPECT_EQ(Screen().At(2, 20).bg, 1);  // the treasury is no longer highlighted
    }
  }
}

TEST_F(MainDataEditorTest, MovingKeysStopAtTheEnds) {
  // A selection that wrapped round would give 7 for the first case and 1 for the second.
  struct Case {
    std::vector<KeyCode> keys;
    int line;
  } cases[] = {
      {{kUp}, 1},         {{kEnd, kDown}, 7},     {{kDown, kDown, kUp}, 2},
      {{kEnd, kHome}, 1}, {{kDown, 'x', kF1}, 2},  // other keys only redraw
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.keys) hc.keys.Push(k);
    EXPECT_THROW(RunMainDataEditor(ed), KeysExhausted);
    EXPECT_EQ(MarkedLine(), c.line) << "after " << c.keys.size() << " keys ending " << c.keys.back();
  }
}

TEST_F(MainDataEditorTest, TreasuryEditStartsRightAlignedAtTheFieldsFirstPosition) {
  Run({kEnter});
  // The script stops inside the edit, so the input field is still on the screen. It is 15 wide and
  // without commas: eight blanks and the seven digits, in blue on grey where the marker is yellow
  // on grey.
  EXPECT_EQ(Screen().Text(2, 20, 15), "        1000000");
  EXPECT_EQ(Screen().At(2, 20).fg, 1);
  EXPECT_EQ(Screen().At(2, 20).bg, 7);
}

TEST_F(MainDataEditorTest, TypedTreasuryIsReadBack) {
  // Blanks inside the text are dropped when it is read. In the first case the 5 lands in column
  // 20, giving 5, seven blanks and 1000000, which reads as 51000000. Ctrl-Y empties the field
  // first. Text without a number gives 0, and values beyond 32 bits stop at the nearest limit.
  struct Case {
    std::vector<KeyCode> before;  // after Enter, before the typed text
    std::string typed;
    KeyCode end;
    int32_t stored;
    const char* row2;
  } cases[] = {
      {{}, "5", kEnter, 51000000, "Planetary Reserves=     51,000,000"},  // overwrites the first blank
      {{kCtrlY}, "1 2 3 4", kEnter, 1234, "Planetary Reserves=          1,234"},
      {{kCtrlY}, "abc", kEnter, 0, "Planetary Reserves=              0"},
      {{kCtrlY}, "-42", kDown, -42, "Planetary Reserves=            -42"},
      {{kCtrlY}, "2.5", kUp, 2, "Planetary Reserves=              2"},  // half to even
      {{kCtrlY}, "99999999999", kEnter, INT32_MAX, "Planetary Reserves=  2,147,483,647"},
      {{kCtrlY}, "-99999999999", kEnter, INT32_MIN, "Planetary Reserves= -2,147,483,648"},
  };
  for (const Case& c : cases) {
    // The cases share one Editor, and the first result is built on these digits, so each starts
    // from the same amount.
    ed.save.planetaryReserves = 1000000;
    hc.keys.Push(kEnter);
    for (KeyCode k : c.before) hc.keys.Push(k);
    hc.keys.Type(c.typed);
    hc.keys.Push(c.end);
    EXPECT_THROW(RunMainDataEditor(ed), KeysExhausted);
    EXPECT_EQ(ed.save.planetaryReserves, c.stored) << c.typed;
    EXPECT_EQ(Row(2), Padded(c.row2)) << c.typed;
    EXPECT_EQ(MarkedLine(), 1) << c.typed;  // however the edit ended
    EXPECT_FALSE(Screen().CursorVisible());
  }
  // Only the save key reaches the file.
  std::vector<uint8_t> expected = SampleSave();
  EXPECT_EQ(dir.Read("save3.gam"), expected);
  hc.keys.Push(kAltS);
  EXPECT_THROW(RunMainDataEditor(ed), KeysExhausted);
  // The last case left INT32_MIN in memory, so the saved bytes are 00 00 00 80 and the rest of the
  // file stays as it was.
  PutLe(expected, kReservesOffset, INT32_MIN, 4);
  EXPECT_EQ(dir.Read("save3.gam"), expected);
}

TEST_F(MainDataEditorTest, ChosenLevelAndDelAreSavedAndNothingElseChanges) {
  // Field 2 (line 3): level 7 from the list; Del there and on line 4; Del on line 1 does nothing.
  Run({kDel, kDown, kDown, kEnter, kDown, kDown, kDown, kDown, kDown, kDown, kEnter, kDel, kDown, kDel});
  // The list opens at level 1 for this field, so six presses of Down reach level 7, whose index 3
  // is "Dense Girders".
  EXPECT_EQ(Tech(2), 7);
  EXPECT_EQ(Row(5), Padded("Construction │    7 (7 ) │Dense Girders                      │      10"));
  EXPECT_EQ(Points(2), 10);
  EXPECT_EQ(Points(3), 10);
  EXPECT_EQ(ed.save.planetaryReserves, 1000000);
  // The technology list borrows the shared pick list with a wider frame; its usual place must be
  // back once the list closes.
  EXPECT_EQ(ed.pickList.left, 42);
  EXPECT_EQ(ed.pickList.width, 37);

  const std::vector<uint8_t> before = SampleSave();
  EXPECT_EQ(dir.Read("save3.gam"), before);
  const std::string screenBefore = [&] {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += Screen().Text(r);
    return all;
  }();
  hc.keys.Push({kDown, kDown, kDown, kAltS});  // line 4 again, as above
  EXPECT_THROW(RunMainDataEditor(ed), KeysExhausted);

  std::vector<uint8_t> expected = before;
  const int64_t r = kResearchOffset;
  // The offsets are written out instead of taken from CurrentTech and PointsLeft, so a wrong
  // offset there cannot agree with itself. Points take four bytes a field, so fields 2 and 3 are
  // at 28 and 32; levels take two.
  expected[r + 50] = 7, expected[r + 51] = 0;                                               // CurrentTech[2]
  expected[r + 28] = 10, expected[r + 29] = 0, expected[r + 30] = 0, expected[r + 31] = 0;  // PointsLeft[2]
  expected[r + 32] = 10, expected[r + 33] = 0, expected[r + 34] = 0, expected[r + 35] = 0;  // PointsLeft[3]
  EXPECT_EQ(dir.Read("save3.gam"), expected);
  std::string screenAfter;
  for (int row = 1; row <= 25; ++row) screenAfter += Screen().Text(row);
  EXPECT_EQ(screenAfter, screenBefore);  // no message
}

TEST_F(MainDataEditorTest, TechnologyListIsWidenedAndShowsTheFieldsLevels) {
  // No key closes the list, so it is still on the screen when the script ends. The 45 columns of
  // width and two of border make the 47 from 34 to 80.
  Run({kDown, kDown, kEnter});
  // Left 42 - 8 and width 37 + 8: the frame spans columns 34-80.
  EXPECT_EQ(RowUtf8(Screen(), 1, 34, 1), "╔");
  EXPECT_EQ(RowUtf8(Screen(), 1, 79, 2), "╦╕");
  // Field 2 starts at slot 51; level 7 is slot 57.
  EXPECT_EQ(RowUtf8(Screen(), 8, 35, 30), "[  7] { 7} Dense Girders      ");
}

TEST_F(MainDataEditorTest, EscInTheListChangesNothingButRedraws) {
  Run({kDown, kDown, kEnter, kDown, kDown, kEsc});
  // The selection had moved two levels down the list when Esc came, and none of that may reach the
  // record.
  EXPECT_EQ(Tech(2), 0);
  EXPECT_EQ(ed.save.researchRecord, [] {
    ResearchRecord rec;
    const std::vector<uint8_t> save = SampleSave();
    std::copy_n(save.begin() + kResearchOffset, kResearchRecordSize, rec.begin());
    return rec;
  }());
  EXPECT_EQ(Row(1), Padded("--- Main Data Editing ---"));
  // The list had covered part of this row; after Esc the row is whole again, with the marker still
  // on it.
  EXPECT_EQ(Row(5), Padded("Construction │»─  0 (0 ) │Nothing                            │ %123,456,789"));
  EXPECT_EQ(MarkedLine(), 3);
}

TEST_F(MainDataEditorTest, ChangesOutliveTheScreenAndTheSelectionStartsAtTheTop) {
  // Esc ends the screen by an ordinary return, so the call below stands outside EXPECT_THROW.
  hc.keys.Push({kDown, kDel, kEsc});
  RunMainDataEditor(ed);
  EXPECT_EQ(Points(1), 10);
  Run({});
  EXPECT_EQ(MarkedLine(), 1);
  EXPECT_EQ(Row(4), Padded("Computers    │   26 (1A) │Hyperlattice Mind                  │      10"));
}

TEST_F(MainDataEditorTest, DelAfterAnOverrunLeavesNoTail) {
  Run({kDown, kDown, kDel});
  // The old number took 13 columns after the last bar and the new one takes 8. Without blanking
  // the rest of the row, "6,789" would stay behind the 10.
  EXPECT_EQ(Row(5), Padded("Construction │»─  0 (0 ) │Nothing                            │      10"));
}

TEST_F(MainDataEditorTest, EachChangeUndoneAndRedoneOnItsLine) {
  struct Case {
    const char* what;
    std::vector<KeyCode> moves, change;
  };
  const Case cases[] = {
      {"the treasury", {}, {kEnter, kCtrlY, '7', kEnter}},
      {"a technology from the list", {kDown, kDown}, {kEnter, kDown, kDown, kEnter}},
      {"the points", {kEnd}, {kDel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before ends with its change redone, so the history is emptied and the data loaded
    // again to start from the file's values.
    ed.empireHistory.Clear();
    LoadEmpireData(ed.save);
    for (KeyCode k : c.moves) hc.keys.Push(k);
    // This run only moves to the line, to record how the screen should look after the undo.
    Run({});
    const TextScreen screenBefore = Screen();
    const int32_t reserves = ed.save.planetaryReserves;
    const ResearchRecord research = ed.save.researchRecord;

    for (KeyCode k : c.moves) hc.keys.Push(k);
    for (KeyCode k : c.change) hc.keys.Push(k);
    Run({kHome, kDown, kAltU});
    EXPECT_EQ(ed.save.planetaryReserves, reserves);
    EXPECT_EQ(ed.save.researchRecord, research);
    EXPECT_TRUE(SameCells(Screen(), screenBefore)) << ScreenRowsUtf8(Screen());
    EXPECT_EQ(hc.speaker.tones, 0);
    // This is a new run of the screen, so the history has to outlast the one in which the change
    // was made.
    Run({kAltR});
    EXPECT_NE(UnsavedRegions(ed.save), std::vector<std::string_view>{});
  }
  const int tones = hc.speaker.tones;
  // The last case's redo is already done, so Alt-R has nothing left and sounds a tone. The first
  // Alt-U takes the change back and the second finds nothing, which makes two tones. The data then
  // equals the file again, so no region counts as unsaved.
  Run({kAltR, kAltU, kAltU});
  EXPECT_EQ(hc.speaker.tones, tones + 2) << "nothing to redo, then nothing more to undo";
  EXPECT_TRUE(UnsavedRegions(ed.save).empty());
}

TEST(MainDataEditorSave, FailedWriteEndsTheScreenAndLeavesTheFileAsItWas) {
  TempDir dir;
  dir.Write("save1.gam", SampleSave());
  HeadlessConsole hc;
  FaultyFileSystem disk;
  Editor ed(hc.console, disk);
  LoadStaticTables(ed.tables);
  LoadPlanets(ed.save, ed.fs, dir.File("save1.gam"));
  LoadEmpireData(ed.save);
  // The treasury is written, the research record's write fails: the treasury's old bytes go back.
  disk.FailNth(FaultyFileSystem::Call::kWrite, 2, ENOSPC);
  // Both the points and the treasury are changed so that saving needs two writes; with one change
  // the second write, the one set to fail, would not come.
  hc.keys.Push({kDown, kDel, kHome, kEnter, kCtrlY});
  hc.keys.Type("777");
  hc.keys.Push({kEnter, kAltS});
  // The failure leaves the screen as FileError, before the lack of further keys could throw
  // KeysExhausted.
  EXPECT_THROW(RunMainDataEditor(ed), FileError);
  EXPECT_EQ(dir.Read("save1.gam"), SampleSave());
}

}  // namespace
