/*
 * Drives the field editor and its number helpers with scripted keys and compares the text, cursor
 * offset, beeps and exit code they leave. EditSession queues the keys and runs FieldEditor;
 * ProbeKeyboard hands them over one by one and records the cursor at each read. An empty queue
 * throws KeysExhausted, which is how a test gets out of an editor still waiting for input. Text,
 * insert flag and exit code live in the session, so a second Keys call goes on from the first. The
 * later tests check the number conversions alone and then through EditNumber.
 */
#include "samp04/field_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "platform/headless.h"

namespace {

constexpr int kRow = 5, kCol = 10;

// Hands out scripted keys and notes where the cursor was and how it looked at each read.
struct ProbeKeyboard : Keyboard {
  struct Seen {
    int offset;
    bool visible;
    int startLine;
    int stopLine;
  };
  KeyCode ReadKey() override {
    // Recorded before the empty check, so the read that throws leaves an entry too. That last
    // entry is the state after the final key, which Offset() reports.
    seen.push_back({screen->CursorCol() - kCol, screen->CursorVisible(), screen->CursorStartLine(),
                    screen->CursorStopLine()});
    if (keys.empty()) throw KeysExhausted();
    KeyCode k = keys.front();
    keys.pop_front();
    return k;
  }
  std::deque<KeyCode> keys;
  // Not owned. EditSession sets it before any key is read, because ReadKey dereferences it.
  const TextScreen* screen = nullptr;
  std::vector<Seen> seen;
};

struct EditSession {
  explicit EditSession(std::string initial, bool insert = false)
      : text(std::move(initial)), insertMode(insert) {
    // Points into this session's own console, so a copied session would still watch the first
    // one's screen.
    keyboard.screen = &console.Text();
  }
  // Runs the editor over the keys; returns whether it ended by itself (Enter, Up or Down).
  bool Keys(std::initializer_list<KeyCode> keys) {
    // Appended, so keys left unread by an earlier call are served first.
    keyboard.keys.insert(keyboard.keys.end(), keys);
    // Each call needs this again, since the run before it moved the cursor; the recorded offsets
    // count from kCol.
    console.Text().Locate(kRow, kCol);
    console.Text().Color(1, 15);
    try {
      FieldEditor(console, text, editExit, insertMode);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  // After the keys run out this is the cursor behind the last key's effect; after Enter, Up or
  // Down it is the cursor before that key.
  int Offset() const { return keyboard.seen.back().offset; }

  ProbeKeyboard keyboard;
  CountingSpeaker speaker;
  NullPresenter presenter;
  // Declared after the three devices because members are built in this order and the console is
  // handed all three.
  Console console{keyboard, speaker, presenter};
  std::string text;
  bool insertMode;
  // A recognisable start value: still 42 means the editor has not written an exit.
  int editExit = 42;
};

struct KeyCase {
  const char* name;
  std::string text;
  bool insert;
  std::initializer_list<KeyCode> keys;
  std::string expected;
  // Counts from 0 on the first character up to the text's length, where the cursor stands behind
  // the field.
  int offset;
  int beeps;
};

TEST(FieldEditor, KeyTable) {
  const std::string abcd = "abcd";
  // The text keeps its length in each case. Backspace at offset 2 of "abcd" takes out 'b', moves
  // "cd" left and fills the end with a blank: "acd ", offset 1. Inserting X and Y at offset 2
  // pushes out 'd', then 'c': "abXY", offset 4. Three Ctrl-Rights in "ab cd ef" go to 3, 6 and
  // then 7, as no further word follows.
  const KeyCase cases[] = {
      {"backspace removes left of the cursor", abcd, false, {kRight, kRight, kBackspace}, "acd ", 1, 0},
      {"backspace at offset 0 does nothing", abcd, false, {kBackspace}, abcd, 0, 0},
      {"del removes under the cursor", abcd, false, {kRight, kDel}, "acd ", 1, 0},
      {"del behind the text does nothing", "ab", false, {kEnd, kDel}, "ab", 2, 0},
      {"left stops at 0", abcd, false, {kRight, kLeft, kLeft}, abcd, 0, 0},
      {"right stops on the last character", "abc", false, {kRight, kRight, kRight, kRight}, "abc", 2, 0},
      {"home", abcd, false, {kRight, kRight, kHome}, abcd, 0, 0},
      {"end behind the last non-blank", "ab  ", false, {kEnd}, "ab  ", 2, 0},
      {"end skips zero characters too",
       std::string("ab\0 ", 4),
       false,
       {kEnd},
       std::string("ab\0 ", 4),
       2,
       0},
      {"end on a full text, then typing beeps", "abc", false, {kEnd, 'x'}, "abc", 3, 1},
      {"end on blanks goes behind the field", "   ", false, {kEnd}, "   ", 3, 0},
      {"ctrl-end on the last position", abcd, false, {kCtrlEnd}, abcd, 3, 0},
      {"ctrl-right to the next word", "ab cd ef", false, {kCtrlRight}, "ab cd ef", 3, 0},
      {"ctrl-right stops on the last position",
       "ab cd ef",
       false,
       {kCtrlRight, kCtrlRight, kCtrlRight},
       "ab cd ef",
       7,
       0},
      {"ctrl-right over trailing blanks", "ab   ", false, {kCtrlRight}, "ab   ", 4, 0},
      {"ctrl-left to the start of the word before", "ab cd ef", false, {kEnd, kCtrlLeft}, "ab cd ef", 3, 0},
      {"ctrl-left reaches offset 0", "ab cd ef", false, {kEnd, kCtrlLeft, kCtrlLeft}, "ab cd ef", 0, 0},
      {"ctrl-y blanks the text", abcd, false, {kRight, kCtrlY}, "    ", 0, 0},
      {"ctrl-pgdn at offset 0 does nothing", abcd, false, {kCtrlPgDn}, abcd, 0, 0},
      {"ctrl-pgdn at offset 1 blanks everything", abcd, false, {kRight, kCtrlPgDn}, "    ", 1, 0},
      {"ctrl-pgdn blanks from left of the cursor", abcd, false, {kRight, kRight, kCtrlPgDn}, "a   ", 2, 0},
      {"ctrl-pgdn behind the text", "abc", false, {kEnd, kCtrlPgDn}, "ab ", 3, 0},
      {"ctrl-q is silent", abcd, false, {kCtrlQ}, abcd, 0, 0},
      {"overtype replaces and moves on", abcd, false, {kRight, 'X', 'Y'}, "aXYd", 3, 0},
      {"characters up to 255 are typed", "ab", false, {255, 128}, "\xFF\x80", 2, 0},
      {"insert at a full text drops the last character", abcd, true, {'X'}, "Xabc", 1, 0},
      {"insert in the middle", abcd, true, {kRight, kRight, 'X', 'Y'}, "abXY", 4, 0},
      {"insert behind the text beeps", "ab", true, {kEnd, 'X'}, "ab", 2, 1},
      {"length 1: right never moves", "a", false, {kRight}, "a", 0, 0},
      {"length 1: one character, then a beep", "a", false, {'x', 'y'}, "x", 1, 1},
      {"unlisted keys beep", abcd, false, {kF1, kTab, 1, kCtrlHome, kAltS}, abcd, 0, 5},
  };
  for (const KeyCase& c : cases) {
    EditSession run(c.text, c.insert);
    // No case holds an ending key, so false is expected and Offset() sees the state after the last
    // key.
    EXPECT_FALSE(run.Keys(c.keys)) << c.name;
    EXPECT_EQ(run.text, c.expected) << c.name;
    EXPECT_EQ(run.Offset(), c.offset) << c.name;
    EXPECT_EQ(run.speaker.tones, c.beeps) << c.name;
    EXPECT_EQ(run.editExit, 42) << c.name << ": the exit is written only when editing ends";
  }
}

TEST(FieldEditor, EnterUpAndDownEndEditing) {
  const std::pair<KeyCode, int> exits[] = {
      {kEnter, kEditExitEnter}, {kUp, kEditExitUp}, {kDown, kEditExitDown}};
  for (auto [key, code] : exits) {
    EditSession run("12 ");
    // '7' overtypes the '1' of "12 ", the key under test ends the run, and 'x' must stay in the
    // queue.
    EXPECT_TRUE(run.Keys({'7', key, 'x'})) << key;
    EXPECT_EQ(run.editExit, code);
    EXPECT_EQ(run.text, "72 ");
    EXPECT_EQ(run.keyboard.keys.size(), 1u) << "no key is read after the end";
    EXPECT_FALSE(run.console.Text().CursorVisible());
  }
}

TEST(FieldEditor, DrawsTheTextAndShapesTheCursorByMode) {
  EditSession run("ab ");
  // Hidden first, so that the visible cursor seen below must come from the editor.
  run.console.Text().ShowCursor(false);
  // Right goes to offset 1, Ins switches on, and 'Z' pushes "b " right, dropping the blank: "aZb".
  // The second Ins switches back before Enter.
  EXPECT_TRUE(run.Keys({kRight, kIns, 'Z', kIns, kEnter}));
  EXPECT_EQ(run.console.Text().Text(kRow, kCol, 3), "aZb");
  EXPECT_EQ(run.console.Text().At(kRow, kCol).fg, 1);
  // The session asks for background 15; the cell shows it as 7.
  EXPECT_EQ(run.console.Text().At(kRow, kCol).bg, 7);
  const auto& seen = run.keyboard.seen;
  // One entry per key, each taken before that key works: entry 2 follows the first Ins, entry 4
  // the second.
  ASSERT_EQ(seen.size(), 5u);
  for (const auto& s : seen) EXPECT_TRUE(s.visible);
  EXPECT_EQ(seen[0].startLine, 6);  // overtype: underline
  EXPECT_EQ(seen[2].startLine, 1);  // insert: nearly a full block
  EXPECT_EQ(seen[2].stopLine, 7);
  EXPECT_EQ(seen[4].startLine, 6);
  EXPECT_FALSE(run.insertMode);
  EXPECT_FALSE(run.console.Text().CursorVisible());
}

TEST(FieldEditor, InsertModeOutlivesTheCallUntilEsc) {
  EditSession run("abc");
  EXPECT_TRUE(run.Keys({kIns, kEnter}));
  EXPECT_TRUE(run.insertMode);
  // Each call starts at offset 0, so X goes in front and 'c' drops off.
  EXPECT_TRUE(run.Keys({'X', kEnter}));  // the next call starts inserting
  EXPECT_EQ(run.text, "Xab");
  // Esc restores the text of this call, goes to offset 0, stops inserting and keeps editing.
  EXPECT_FALSE(run.Keys({kEnd, kBackspace, 'Q', kEsc}));
  // End and Backspace give "Xa ", 'Q' makes "XaQ", and Esc brings back "Xab", the text this call
  // began with, not the session's first "abc".
  EXPECT_EQ(run.text, "Xab");
  EXPECT_EQ(run.Offset(), 0);
  EXPECT_FALSE(run.insertMode);
  // Left over from the second call: Esc writes no exit code.
  EXPECT_EQ(run.editExit, kEditExitEnter);
}

TEST(FieldEditor, EmptyTextIsSafe) {
  EditSession run("");
  // With no position to hold a character, only 'x' beeps; the moving and deleting keys stay silent
  // and Enter still ends the edit.
  EXPECT_TRUE(run.Keys({kCtrlEnd, kRight, kCtrlRight, kCtrlLeft, kDel, kCtrlPgDn, kEnd, 'x', kEnter}));
  EXPECT_EQ(run.text, "");
  EXPECT_EQ(run.speaker.tones, 1);
}

TEST(NumberToText, SignOrBlankFirst) {
  EXPECT_EQ(NumberToText(0), " 0");
  EXPECT_EQ(NumberToText(1234), " 1234");
  EXPECT_EQ(NumberToText(-32768), "-32768");
  EXPECT_EQ(NumberToText(2147483647), " 2147483647");
  EXPECT_EQ(NumberToText(-2147483648LL), "-2147483648");
}

TEST(TextToNumber, ReadsWhatTheUserTyped) {
  // Decimal text may hold blanks anywhere, takes E or D as exponent and is read up to the first
  // character that does not fit. After & the digits are octal unless H follows: "&17" is 1 x 8 + 7
  // = 15, "&18" stops at the 8 and gives 1. There a blank ends the number, so "&H1 F" is 1.
  const std::pair<const char*, double> cases[] = {
      {"1 2 5", 125}, {"   1000", 1000}, {"- 7", -7},    {"-7", -7},     {"+12", 12},     {" 1\t0\r0\n", 100},
      {"2.5", 2.5},   {".5", 0.5},       {"1 . 5", 1.5}, {"1.5E2", 150}, {"1.5e2", 150},  {"1.5D2", 150},
      {"15d-1", 1.5}, {"2E 1", 20},      {"1.5E", 1.5},  {"&H1F", 31},   {"&h1f", 31},    {"  &HFF", 255},
      {"&O17", 15},   {"&o17", 15},      {"&17", 15},    {"&18", 1},     {"&H1 F", 1},    {"&", 0},
      {"&HZ", 0},     {"12abc", 12},     {"12-3", 12},   {"3,000", 3},   {"abc", 0},      {"", 0},
      {"     ", 0},   {"-", 0},          {"E5", 0},      {".", 0},       {"0.0001E4", 1},
  };
  for (auto [text, expected] : cases) EXPECT_DOUBLE_EQ(TextToNumber(text), expected) << '"' << text << '"';
  EXPECT_TRUE(std::isinf(TextToNumber("9E99999")));
  EXPECT_EQ(TextToNumber("1E-99999"), 0);
}

TEST(RoundToRange, HalvesToEvenThenClamps) {
  // 1e300 fits no int64_t, and casting it would be undefined in C++, so the limits must apply
  // before the conversion to an integer.
  const std::pair<double, int64_t> cases[] = {
      {2.5, 2},       {3.5, 4},         {-2.5, -2},     {-3.5, -4},       {0.5, 0},
      {1.5, 2},       {2.4, 2},         {2.6, 3},       {-0.4, 0},        {32767.4, 32767},
      {32768, 32767}, {-40000, -32768}, {1e300, 32767}, {-1e300, -32768},
  };
  for (auto [value, expected] : cases) EXPECT_EQ(RoundToRange(value, -32768, 32767), expected) << value;
  EXPECT_EQ(RoundToInt16(TextToNumber("99999")), 32767);
  EXPECT_EQ(RoundToInt16(std::numeric_limits<double>::infinity()), 32767);
  // NaN compares false with both limits, so clamping alone cannot settle it; the result is 0.
  EXPECT_EQ(RoundToInt16(std::nan("")), 0);
  EXPECT_EQ(RoundToInt32(TextToNumber("-9999999999")), INT32_MIN);
  // A tie between ...646 and ...647 goes to the even one, still inside the range.
  EXPECT_EQ(RoundToInt32(2147483646.5), 2147483646);
  EXPECT_EQ(ClampToInt16(70000), 32767);
}

TEST(EditNumber, OffersTheValueAndReadsBackTheEdit) {
  HeadlessConsole hc;
  bool insert = false;
  // Right-aligned in 6: "   120"; End, Backspace, "5" makes "   125".
  hc.keys.Push({kEnd, kBackspace, '5', kEnter});
  EXPECT_EQ(EditNumber(hc.console, insert, 120, {6, Align::kRight, false, 3, 20, -32768, 32767}), 125);
  EXPECT_EQ(hc.console.Text().Text(3, 20, 6), "   125");
  EXPECT_EQ(hc.console.Text().At(3, 20).bg, 7);
  EXPECT_EQ(hc.console.Text().ColorFg(), 15);
  EXPECT_EQ(hc.console.Text().ColorBg(), 1);

  // Left-aligned, out of range after the edit: clamped.
  hc.keys.Push({kEnd, '9', '9', kEnter});
  // End stops behind "-500" in "-500  ", and the two nines make "-50099". The result is limited to
  // -32768 while the screen keeps what was typed.
  EXPECT_EQ(EditNumber(hc.console, insert, -500, {6, Align::kLeft, false, 3, 20, -32768, 32767}), -32768);
  EXPECT_EQ(hc.console.Text().Text(3, 20, 6), "-50099");

  // A value wider than its field: widened, or cut to the field.
  hc.keys.Push(kEnter);
  EXPECT_EQ(EditNumber(hc.console, insert, 1234567, {3, Align::kRight, true, 1, 1, 0, INT32_MAX}), 1234567);
  hc.keys.Push(kEnter);
  // The first three characters, "123", are all that is read back, so Enter without an edit still
  // changes the value.
  EXPECT_EQ(EditNumber(hc.console, insert, 1234567, {3, Align::kRight, false, 1, 1, 0, INT32_MAX}), 123);
}

}  // namespace
