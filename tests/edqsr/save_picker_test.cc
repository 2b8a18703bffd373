/*
 * Exercises the saved-game picker from name handling up to the keys pressed in its window. Names
 * are upper-cased or padded to fixed columns, directory entries are sorted and one is proposed,
 * and the chosen entry ends up as a file name and path in the Editor. Files are real ones in
 * temporary directories, while keys and screen belong to a headless console: a test queues keys,
 * lets the picker run, then reads cells back from the text screen. Item numbers count from 1, with
 * 0 for none, and list entry n of the first page stands on screen row n + 1.
 */
#include "edqsr/save_picker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

#include "edqsr/program_exit.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "support/game_files.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace {

// The defaults give entries the same time, so a test spells out just the fields its comparison
// depends on.
FileEntry Entry(const std::string& name, int year = 1995, int month = 1, int day = 1, int hour = 0,
                int minute = 0, int second = 0) {
  FileEntry e;
  e.name = name;
  e.year = static_cast<int16_t>(year);
  e.month = static_cast<int16_t>(month);
  e.day = static_cast<int16_t>(day);
  e.hour = static_cast<int16_t>(hour);
  e.minute = static_cast<int16_t>(minute);
  e.second = static_cast<int16_t>(second);
  return e;
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::vector<std::string> Names(const std::vector<FileEntry>& entries) {
  std::vector<std::string> names;
  for (const FileEntry& e : entries) names.push_back(e.name);
  return names;
}

// A fixed local time, as the file system would report it back.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value makes mktime work out whether daylight saving applies on that date. A fixed 0
  // or 1 could shift the stored time by an hour, and the hour read back from the file would then
  // differ.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The time is set after the write, because writing gives the file the current time. ASSERT_EQ
// returns from this helper alone, so a failure here is recorded but the calling test carries on.
void WriteWithTime(const TempDir& dir, const std::string& name, std::time_t when) {
  dir.Write(name, {1, 2, 3});
  timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimes(dir.File(name).c_str(), times), 0);
}

// Fixture for driving the picker without a terminal. The window starts at column 43 with width 36,
// so its right edge is column 43 + 36 + 1 = 80.
struct Picker {
  Picker() {
    ed.filePicker = ListWindow{2, 43, 36, 1, 24, 0, 1, 0, 0};
    // Each name gets its full 20 characters, all NUL, which is the state before any configuration
    // name has been read.
    for (std::string& name : ed.tables.configNames) name.assign(20, '\0');
  }
  void Files(int count) {
    ed.files.clear();
    for (int i = 1; i <= count; ++i) ed.files.push_back(Entry("SAVE" + std::to_string(i) + ".GAM"));
  }
  // Runs the picker over the keys; true when it returned by itself.
  bool Run(std::initializer_list<KeyCode> keys) {
    hc.keys.Push(keys);
    try {
      ChooseSaveGame(ed, ed.filePicker);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  const TextScreen& Screen() { return hc.console.Text(); }

  // Must stay declared before ed: members are initialised in declaration order and ed's
  // initialiser uses hc.console. Destruction runs the other way round, so the console also
  // outlives the editor.
  HeadlessConsole hc;
  Editor ed{hc.console, SystemFileSystem()};
};

// Blanks are dropped at the front only; the one after "games/Save 1.gam " survives. Upper-casing
// is limited to a to z, so the byte 0x84 passes through unchanged.
TEST(CommandLineNameTest, DropsLeadingBlanksAndUpperCases) {
  const std::pair<std::string, std::string> cases[] = {
      {"save3.gam", "SAVE3.GAM"},
      {"   save3.gam", "SAVE3.GAM"},
      {"    ", ""},
      {"", ""},
      {"games/Save 1.gam ", "GAMES/SAVE 1.GAM "},
      {"\x84z", "\x84Z"},
  };
  for (const auto& [argument, name] : cases) EXPECT_EQ(CommandLineName(argument), name) << argument;
}

// The result has the base cut or padded to 8 characters, a dot, then 3 for the extension, 12 in
// all. The split is at the first dot: "a.b.c" gives base "A" and extension "B.C". Leading blanks
// go before the columns are counted, and a name without a dot gets a blank extension.
TEST(NormaliseFileName, BaseAndExtensionInFixedColumns) {
  struct Case {
    const char* name;
    const char* normalised;
  } cases[] = {
      {"SAVE1.GAM", "SAVE1   .GAM"},
      {" save10.gam", "SAVE10  .GAM"},
      {"save2.gam  ", "SAVE2   .GAM"},
      {"LONGBASENAME.GAME", "LONGBASE.GAM"},
      {"NODOT", "NODOT   .   "},
      {"a.b.c", "A       .B.C"},
      {"", "        .   "},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseFileName(c.name), c.normalised) << '"' << c.name << '"';
}

TEST(SortFileEntries, AscendingByCharacterCodeWithTheirTimes) {
  std::vector<FileEntry> entries = {Entry("SAVE3.GAM", 1995, 3), Entry("SAVE1.GAM", 1995, 1),
                                    Entry("SAVE7.GAM", 1995, 7)};
  SortFileEntries(entries);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"SAVE1.GAM", "SAVE3.GAM", "SAVE7.GAM"}));
  // The months were chosen to match the digits in the names, so these checks fail if names are
  // reordered without their times moving along.
  EXPECT_EQ(entries[0].month, 1);
  EXPECT_EQ(entries[1].month, 3);
  EXPECT_EQ(entries[2].month, 7);

  // Upper case sorts before lower case; a prefix before the longer name; "." (46) before digits.
  std::vector<FileEntry> mixed = {Entry("save1.gam"), Entry("SAVE10.GAM"),    Entry("SAVE1.GAM"),
                                  Entry("SAVE1"),     Entry("\xE9t\xE9.gam"), Entry("Save1.gam")};
  SortFileEntries(mixed);
  EXPECT_EQ(Names(mixed), (std::vector<std::string>{"SAVE1", "SAVE1.GAM", "SAVE10.GAM", "Save1.gam",
                                                    "save1.gam", "\xE9t\xE9.gam"}));
}

// Expected values are positions counted from 1, and 0 means there is nothing to propose. Each pair
// of dates lets a lower field point the other way, so 10:10:58 loses to 10:11:00 although 58
// seconds exceeds 0. A later entry must be strictly newer to win, hence position 1 for equal
// times.
TEST(DefaultSaveGame, NewestOtherThanSave7) {
  struct Case {
    const char* what;
    std::vector<FileEntry> entries;
    int expected;
  } cases[] = {
      {"SAVE7 newest",
       {Entry("SAVE1.GAM", 1995, 5), Entry("SAVE3.GAM", 1995, 6), Entry("SAVE7.GAM", 1996)},
       2},
      {"equal times keep the earlier",
       {Entry("SAVE1.GAM", 1995, 5, 5, 5, 5, 4), Entry("SAVE3.GAM", 1995, 5, 5, 5, 5, 4)},
       1},
      {"year before month", {Entry("A.GAM", 1994, 12, 31), Entry("B.GAM", 1995, 1, 1)}, 2},
      {"month before day", {Entry("A.GAM", 1995, 2, 1), Entry("B.GAM", 1995, 1, 31)}, 1},
      {"seconds decide", {Entry("A.GAM", 1995, 2, 1, 10, 10, 58), Entry("B.GAM", 1995, 2, 1, 10, 11, 0)}, 2},
      {"hour before minute", {Entry("A.GAM", 1995, 2, 1, 11, 0), Entry("B.GAM", 1995, 2, 1, 10, 59)}, 1},
      {"lower-case save7 is never proposed", {Entry("save1.gam", 1990), Entry("save7.gam", 1999)}, 1},
      {"only SAVE7", {Entry("SAVE7.GAM")}, 0},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultSaveGame(c.entries), c.expected) << c.what;
}

TEST(FindSaveGames, ListsMatchingFilesSortedWithTheirTimes) {
  TempDir dir;
  WriteWithTime(dir, "SAVE3.GAM", LocalTime(1996, 4, 5, 6, 7, 8));
  WriteWithTime(dir, "save1.gam", LocalTime(1996, 4, 6, 0, 0, 0));
  WriteWithTime(dir, "SAVE7.GAM", LocalTime(1997, 1, 1, 0, 0, 0));
  // None of the next three may be listed: a name starting with a dot, another extension, and a
  // directory whose name does match the pattern.
  dir.Write(".hidden.gam", {1});
  dir.Write("notes.txt", {1});
  mkdir(dir.File("folder.gam").c_str(), 0755);
  HeadlessConsole hc;
  Editor ed(hc.console, SystemFileSystem());
  ed.directory = dir.Path();
  FindSaveGames(ed);
  // The pattern matches either case, but sorting is by character code, which puts the lower-case
  // save1.gam after both upper-case names.
  ASSERT_EQ(Names(ed.files), (std::vector<std::string>{"SAVE3.GAM", "SAVE7.GAM", "save1.gam"}));
  const FileEntry& e = ed.files[0];
  EXPECT_EQ(std::vector<int>({e.year, e.month, e.day, e.hour, e.minute, e.second}),
            std::vector<int>({1996, 4, 5, 6, 7, 8}));
  // SAVE7.GAM is newest but passed over; save1.gam at position 3 is a day newer than SAVE3.GAM.
  EXPECT_EQ(DefaultSaveGame(ed.files), 3);
}

TEST(FindSaveGames, ListsEveryOneInNameOrder) {
  TempDir dir;
  // Files are created out of order so the result can't come from creation order. Adding 100 keeps
  // the numbers three digits wide, which makes name order equal to numeric order; plain 10 would
  // sort before 2.
  for (int i : {12, 3, 11, 7, 1, 9, 5, 10, 2, 8, 4, 6})
    dir.Write("G" + std::to_string(100 + i) + ".GAM", {1});
  HeadlessConsole hc;
  Editor ed(hc.console, SystemFileSystem());
  ed.directory = dir.Path();
  FindSaveGames(ed);
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) expected.push_back("G" + std::to_string(100 + i) + ".GAM");
  EXPECT_EQ(Names(ed.files), expected);
}

TEST(FindSaveGames, NothingFoundWritesNoFilesAndEnds) {
  TempDir dir;
  dir.Write(".only.gam", {1});
  dir.Write("save1.bak", {1});
  HeadlessConsole hc;
  Editor ed(hc.console, SystemFileSystem());
  ed.directory = dir.Path();
  // Puts the cursor on a known row, so that the message can be looked for on row 3 and the line
  // feed after it seen as row 4.
  ed.Screen().Locate(3, 1);
  try {
    FindSaveGames(ed);
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
    // Printed after the screen is handed back: what was looked for, and where.
    EXPECT_EQ(e.message, "No files: nothing matches *.gam in " + dir.Path());
  }
  EXPECT_EQ(RowUtf8(ed.Screen(), 3, 1, 9), "No files ");
  EXPECT_EQ(ed.Screen().CursorRow(), 4);
  EXPECT_TRUE(ed.files.empty());
}

// A start-up directory whose newest file is SAVE7.GAM, with SAVE3.GAM next, so the proposal
// differs from both the first and the newest entry. The configuration names follow list positions,
// not the digits in the file names.
struct StartUpDir {
  StartUpDir() {
    WriteWithTime(dir, "SAVE1.GAM", LocalTime(1996, 1, 1, 0, 0, 0));
    WriteWithTime(dir, "SAVE3.GAM", LocalTime(1996, 2, 1, 0, 0, 0));
    WriteWithTime(dir, "SAVE7.GAM", LocalTime(1996, 3, 1, 0, 0, 0));
    dir.Write("CONFIG.QSR", demo::ConfigFile({"First run", "Third run", "Seventh"}));
    p.ed.directory = dir.Path();
  }
  TempDir dir;
  Picker p;
};

TEST(SelectSaveGame, ProposesTheNewestOtherThanSave7AndTakesTheChoice) {
  StartUpDir s;
  s.p.hc.keys.Push(kEnter);
  SelectSaveGame(s.p.ed, "");
  EXPECT_EQ(s.p.ed.saveFileName, "SAVE3.GAM");
  EXPECT_EQ(s.p.ed.savePath, s.dir.File("SAVE3.GAM"));
  EXPECT_EQ(s.p.ed.filePicker.chosenItem, 2);
  EXPECT_EQ(s.p.ed.filePicker.currentItem, 2);
  // SAVE3.GAM is second in the list and so shows the second name. The line fills 35 columns: 12
  // for the file name, 3 for " - " and 20 for the name, here 9 letters and 11 blanks.
  EXPECT_EQ(RowUtf8(s.p.Screen(), 3, 44, 35), "SAVE3   .GAM - Third run" + std::string(11, ' '));

  // Starting from the proposed entry 2, one Down reaches entry 3. SAVE7.GAM is kept out of the
  // proposal but can still be chosen by hand.
  StartUpDir other;
  other.p.hc.keys.Push({kDown, kEnter});
  SelectSaveGame(other.p.ed, "");
  EXPECT_EQ(other.p.ed.saveFileName, "SAVE7.GAM");
}

TEST(SelectSaveGame, EscInTheStartUpPickerEndsTheProgram) {
  StartUpDir s;
  s.p.hc.keys.Push({kDown, kEsc});
  try {
    SelectSaveGame(s.p.ed, "");
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(s.p.ed.saveFileName, "");
}

// With SAVE7 alone DefaultSaveGame returns 0, which is no valid entry, so the picker has to begin
// on entry 1. The directory also holds no CONFIG.QSR, and the choice must still go through.
TEST(SelectSaveGame, OnlySave7StartsOnTheFirstEntry) {
  TempDir dir;
  dir.Write("save7.gam", {1});
  Picker p;
  p.ed.directory = dir.Path();
  p.hc.keys.Push(kEnter);
  SelectSaveGame(p.ed, "");
  EXPECT_EQ(p.ed.saveFileName, "save7.gam");
  EXPECT_EQ(p.ed.savePath, dir.File("save7.gam"));
}

TEST(SelectSaveGame, CommandLineNameSearchesNothing) {
  StartUpDir s;
  s.dir.Write("save2.gam", {1});
  // Compared again after the call: an unchanged name shows that CONFIG.QSR, present in this
  // directory, was not read.
  std::string configBefore = s.p.ed.tables.configNames[1];
  SelectSaveGame(s.p.ed, "SAVE2.GAM");
  EXPECT_EQ(s.p.ed.saveFileName, "SAVE2.GAM");
  // The name is given in upper case but the file on disk is lower case, so the path has to take
  // the spelling found in the directory.
  EXPECT_EQ(s.p.ed.savePath, s.dir.File("save2.gam"));
  EXPECT_TRUE(s.p.ed.files.empty());
  EXPECT_EQ(s.p.ed.tables.configNames[1], configBefore);
  EXPECT_EQ(s.p.Screen().At(1, 43).ch, ' ');  // no picker
}

TEST(SelectSaveGame, CommandLineNameShownUpperCasedButOpenedAsTyped) {
  TempDir dir;
  dir.Write("save2.gam", {1});
  // The two names differ in case only, so this test needs a file system that tells them apart. An
  // exact match for the typed name wins; "Save2.Gam" matches neither exactly and opens the
  // upper-case file.
  dir.Write("SAVE2.GAM", {2});
  struct Case {
    const char* typed;
    const char* opened;
  } cases[] = {{"  save2.gam", "save2.gam"}, {"SAVE2.GAM", "SAVE2.GAM"}, {"Save2.Gam", "SAVE2.GAM"}};
  for (const Case& c : cases) {
    Picker p;
    p.ed.directory = dir.Path();
    SelectSaveGame(p.ed, c.typed);
    EXPECT_EQ(p.ed.saveFileName, "SAVE2.GAM") << c.typed;
    EXPECT_EQ(p.ed.savePath, dir.File(c.opened)) << c.typed;
  }
}

TEST(ChooseSaveGame, DrawsTheFrameOverColumns43To80) {
  Picker p;
  p.Files(2);
  p.hc.console.Text().Locate(1, 1);
  // Fills row 1 so that the 'x' left in column 42 proves the frame starts at column 43 and doesn't
  // touch what lies to its left.
  p.hc.console.Text().Print(std::string(80, 'x'));
  EXPECT_FALSE(p.Run({}));
  const TextScreen& s = p.Screen();
  EXPECT_EQ(RowUtf8(s, 1, 42, 39), "x╔═*.gam" + Repeat("═", 29) + "╦╕");
  EXPECT_EQ(RowUtf8(s, 25, 43, 38), "╚" + Repeat("═", 35) + "╩╛");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(RowUtf8(s, row, 43, 1), "║") << row;
    EXPECT_EQ(RowUtf8(s, row, 79, 1), "║") << row;
    EXPECT_EQ(RowUtf8(s, row, 80, 1), row == 13 ? "≡" : "│") << row;
  }
  EXPECT_EQ(s.At(1, 43).fg, 15);
  EXPECT_EQ(s.At(1, 43).bg, 1);
  // At() gives the raw character code of a cell, where RowUtf8 gives the same cell as UTF-8; 0xBE
  // is the corner "╛".
  EXPECT_EQ(s.At(25, 80).ch, 0xBE);
}

// The row is 1 + round((height - 1) * cur / count), with halves going to the even number and the
// rounded value at least 1. For height 24 and entry 7 of 10 that is 23 * 7 / 10 = 16.1, so 16, and
// the marker stands on row 17.
TEST(ChooseSaveGame, MarkerRowFollowsTheHighlightedEntry) {
  struct Case {
    int height, cur, count, row;
  } cases[] = {
      {24, 1, 2, 13},   // 11.5 rounds to the even 12
      {24, 2, 2, 24},   // the last inner row
      {24, 1, 10, 3},   // 2.3
      {5, 1, 10, 2},    // 0.4 rounds to 0, shown at 1
      {22, 1, 2, 11},   // 10.5 rounds to the even 10
      {24, 7, 10, 17},  // 16.1
  };
  for (const Case& c : cases) {
    Picker p;
    p.Files(c.count);
    p.ed.filePicker.height = static_cast<int16_t>(c.height);
    p.ed.filePicker.currentItem = static_cast<int16_t>(c.cur);
    p.Run({});
    for (int row = 2; row <= c.height; ++row)
      EXPECT_EQ(p.Screen().At(row, 80).ch, row == c.row ? 0xF0 : 0xB3)
          << "cur " << c.cur << " of " << c.count << ", row " << row;
  }

  // Moving puts the track back where the marker was.
  Picker p;
  p.Files(2);
  p.Run({kDown});
  EXPECT_EQ(p.Screen().At(13, 80).ch, 0xB3);
  EXPECT_EQ(p.Screen().At(24, 80).ch, 0xF0);
}

TEST(ChooseSaveGame, LinesShowNameAndConfigurationNameByPosition) {
  Picker p;
  p.Files(10);
  for (int n = 1; n <= 8; ++n) p.ed.tables.configNames[n] = std::string(20, ' ');
  p.ed.tables.configNames[3] = "Empire of Stars     ";
  // Exactly 20 characters, to show that the last column of a line stays blank: 19 of them are
  // drawn and the final "r" is dropped.
  p.ed.tables.configNames[4] = "A name of twenty chr";
  p.ed.tables.configNames[5].assign(20, '\0');  // no name was read into it
  p.ed.filePicker.currentItem = 3;
  p.Run({});
  const TextScreen& s = p.Screen();
  EXPECT_EQ(RowUtf8(s, 4, 44, 35), "SAVE3   .GAM - Empire of Stars     ");
  EXPECT_EQ(RowUtf8(s, 5, 44, 35), "SAVE4   .GAM - A name of twenty ch ");
  EXPECT_EQ(s.Text(6, 44, 35), "SAVE5   .GAM - " + std::string(20, ' '));
  // Entries 9 and 10 have no configuration name of their own among the eight set above, so their
  // name part is blank.
  EXPECT_EQ(RowUtf8(s, 10, 44, 35), "SAVE9   .GAM - " + std::string(20, ' '));
  EXPECT_EQ(RowUtf8(s, 11, 44, 35), "SAVE10  .GAM - " + std::string(20, ' '));
  EXPECT_EQ(s.Text(12, 44, 35), std::string(35, ' '));
  // The highlighted line has its colours changed over its whole width, columns 44 to 78, blanks
  // included; the line above keeps the frame's colours.
  for (int col = 44; col <= 78; ++col) {
    EXPECT_EQ(s.At(4, col).fg, 1);
    EXPECT_EQ(s.At(4, col).bg, 7);
    EXPECT_EQ(s.At(3, col).fg, 15);
    EXPECT_EQ(s.At(3, col).bg, 1);
  }
}

TEST(ChooseSaveGame, SecondPageShowsItsOwnEntries) {
  Picker p;
  p.Files(10);
  p.ed.filePicker.height = 5;  // four lines to a page
  p.ed.filePicker.currentItem = 6;
  p.Run({});
  const TextScreen& s = p.Screen();
  EXPECT_EQ(RowUtf8(s, 2, 44, 12), "SAVE5   .GAM");
  EXPECT_EQ(RowUtf8(s, 5, 44, 12), "SAVE8   .GAM");
  // Entry 6 is the second of the page holding 5 to 8, so the highlight is on row 3.
  EXPECT_EQ(s.At(3, 44).bg, 7);
}

// More than ten saved games: ten at a time, the first ten drawn exactly as a list of ten, PgDn and PgUp
// (and Up and Down past the ends) going on to the next or the previous ten, and the frame's bottom edge
// saying which are shown.
TEST(ChooseSaveGame, MoreThanTenAreShownTenAtATime) {
  Picker ten;
  ten.Files(10);
  ten.Run({});
  for (int total : {14, 25}) {
    SCOPED_TRACE(total);
    Picker p;
    p.Files(total);
    p.Run({});
    const TextScreen& s = p.Screen();
    // The compared rows include the marker column, so the marker has to be placed within the ten
    // shown. Over a whole list of 25 it would be at 23 / 25 = 0.92, row 2, instead of row 3 as for
    // ten entries.
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowUtf8(s, row), RowUtf8(ten.Screen(), row)) << row;
    for (int col = 43; col <= 80; ++col) EXPECT_EQ(s.At(24, col), ten.Screen().At(24, col));
    EXPECT_EQ(RowUtf8(s, 25, 43), "╚═ 1-10 of " + std::to_string(total) + " " + Repeat("═", 22) + "╩╛");

    p.Run({kPgDn});
    EXPECT_EQ(RowUtf8(s, 2, 44, 12), "SAVE11  .GAM");
    EXPECT_EQ(s.At(2, 44).bg, 7);
    // The second ten may be short: 14 entries end on row 5 and leave row 6 blank, while 25 fill
    // rows 2 to 11.
    const int last = std::min(total, 20);
    EXPECT_EQ(RowUtf8(s, 1 + last - 10, 44, 12), NormaliseFileName("SAVE" + std::to_string(last) + ".GAM"));
    EXPECT_EQ(s.Text(2 + last - 10, 44, 35), std::string(35, ' '));
    EXPECT_EQ(RowUtf8(s, 25, 43, 15), "╚═ 11-" + std::to_string(last) + " of " + std::to_string(total) + " ");
  }
  Picker p;
  p.Files(25);
  p.Run({kPgDn, kPgDn});
  EXPECT_EQ(RowUtf8(p.Screen(), 25, 43, 16), "╚═ 21-25 of 25 ═");
  EXPECT_EQ(RowUtf8(p.Screen(), 6, 44, 12), "SAVE25  .GAM");
  // PgDn on the last ten leaves the highlight where it is, so the extra presses do no harm and
  // PgUp still starts from 21.
  ASSERT_TRUE(p.Run({kPgDn, kPgDn, kPgDn, kPgUp, kUp, kEnter}));
  EXPECT_EQ(p.ed.filePicker.chosenItem, 10) << "21, back ten to 11, and Up onto the ten before";
  EXPECT_EQ(RowUtf8(p.Screen(), 25, 43, 16), "╚═ 1-10 of 25 ══");
}

// PgDn moves ten on but stops at the last entry, so 9 of 14 goes to 14, not 19. When the last ten
// are already shown it does nothing: 1 of 5 stays at 1. PgUp likewise does nothing within the
// first ten. The trailing Enter turns the highlight into chosenItem, where it can be checked.
TEST(ChooseSaveGame, KeysMoveTheHighlight) {
  struct Case {
    int count, start;
    KeyCode key;
    int expected;
  } cases[] = {
      {5, 1, kLeft, 1},     {5, 1, kRight, 1},   {5, 1, kPgDn, 1},    {5, 3, kPgUp, 3},
      {5, 3, kEnd, 5},      {5, 3, kHome, 1},    {5, 1, kUp, 1},      {5, 5, kDown, 5},
      {5, 2, kDown, 3},     {5, 2, kUp, 1},      {30, 1, kLeft, 8},   {30, 3, kRight, 3},
      {30, 1, kPgDn, 11},   {30, 10, kPgDn, 20}, {30, 25, kPgUp, 15}, {30, 25, kLeft, 28},
      {30, 24, kRight, 24}, {30, 30, kPgDn, 30}, {31, 24, kLeft, 28}, {30, 2, 'x', 2},
      {30, 2, kF1, 2},      {14, 10, kDown, 11}, {14, 11, kUp, 10},   {14, 14, kPgUp, 4},
      {14, 9, kPgDn, 14},   {25, 3, kEnd, 25},   {25, 23, kHome, 1},  {31, 31, kDown, 31},
  };
  for (const Case& c : cases) {
    Picker p;
    p.Files(c.count);
    p.ed.filePicker.currentItem = static_cast<int16_t>(c.start);
    ASSERT_TRUE(p.Run({c.key, kEnter}));
    EXPECT_EQ(p.ed.filePicker.chosenItem, c.expected)
        << "count " << c.count << ", from " << c.start << ", key " << c.key;
    EXPECT_EQ(p.ed.filePicker.accepted, 1);
    EXPECT_EQ(p.ed.filePicker.currentItem, c.expected);
  }
}

TEST(ChooseSaveGame, EscGoesBackToTheEntryChosenLast) {
  Picker p;
  p.Files(5);
  p.ed.filePicker.currentItem = 2;
  p.ed.filePicker.chosenItem = 2;
  p.ed.filePicker.accepted = 1;
  // The highlight gets to entry 4 before Esc; leaving must put it back to chosenItem and clear
  // accepted without changing the earlier choice.
  ASSERT_TRUE(p.Run({kDown, kDown, kEsc}));
  EXPECT_EQ(p.ed.filePicker.accepted, 0);
  EXPECT_EQ(p.ed.filePicker.chosenItem, 2);
  EXPECT_EQ(p.ed.filePicker.currentItem, 2);
  // The next use starts there.
  p.Run({});
  EXPECT_EQ(p.Screen().At(3, 44).bg, 7);
  EXPECT_EQ(p.Screen().At(4, 44).bg, 1);
}

TEST(ChooseSaveGame, EmptyListCanOnlyBeLeft) {
  Picker p;
  p.ed.filePicker.currentItem = 1;
  ASSERT_TRUE(p.Run({kEnter, kDown, kEnd, kEsc}));
  // No keys left over means that Enter, Down and End were each read without ending the picker, and
  // Esc alone did.
  EXPECT_EQ(p.hc.keys.Remaining(), 0u);
  EXPECT_EQ(p.ed.filePicker.accepted, 0);
  EXPECT_EQ(p.ed.filePicker.chosenItem, 0);
  EXPECT_EQ(p.ed.filePicker.currentItem, 1);
  EXPECT_EQ(RowUtf8(p.Screen(), 1, 43, 8), "╔═*.gam═");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(p.Screen().Text(row, 44, 35), std::string(35, ' '));
    EXPECT_EQ(p.Screen().At(row, 80).ch, 0xB3);
  }
}

// The frame takes columns left to left + width + 1, which must lie within 1 to 80. With left 70
// and width 10 it would end at 81, so left becomes 69; a left below 1 becomes 1. The corrected
// value is stored back in the window.
TEST(ChooseSaveGame, FrameIsPulledBackOnToTheScreen) {
  struct Case {
    int left, width, corrected;
  } cases[] = {{50, 36, 43}, {43, 36, 43}, {-3, 10, 1}, {0, 30, 1}, {70, 10, 69}};
  for (const Case& c : cases) {
    Picker p;
    p.Files(1);
    p.ed.filePicker.left = static_cast<int16_t>(c.left);
    p.ed.filePicker.width = static_cast<int16_t>(c.width);
    p.Run({});
    EXPECT_EQ(p.ed.filePicker.left, c.corrected) << c.left << "+" << c.width;
    EXPECT_EQ(p.Screen().At(1, c.corrected).ch, 0xC9) << c.left << "+" << c.width;
    EXPECT_EQ(p.Screen().At(1, c.corrected + c.width + 1).ch, 0xB8) << c.left << "+" << c.width;
  }
}

}  // namespace
