/*
 * Loads and saves saved games as files in a temporary directory, and compares file and memory byte
 * for byte. LoadPlanets opens the file and fills a SaveGame in place; LoadEmpireData then works on
 * that open game, so it comes second. The save tests change loaded bytes, write, and compare the
 * whole file with the original plus the expected bytes, so a stray write shows. They set faults
 * and outside changes after the load. The game goes on using the file system it was loaded
 * through, so it must be closed before a local one goes out of scope.
 */
#include "edqsr/save_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "support/faulty_fs.h"
#include "support/game_files.h"
#include "support/signals_held.h"
#include "support/temp_dir.h"

namespace {

using Call = FaultyFileSystem::Call;

// Catches FileError alone: an exception of another type goes through and fails the test. The text
// for a quiet run is not empty, so it can't be mistaken for an error with an empty message.
std::string ErrorMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST(IsLetterTest, OnlyAsciiLettersAtTheStart) {
  EXPECT_TRUE(IsLetter("A"));
  EXPECT_TRUE(IsLetter("zeta"));
  // The last four are the ASCII neighbours of the letter ranges: '@' comes just before 'A', '['
  // just after 'Z', '`' just before 'a' and '{' just after 'z'. A bound that is off by one fails
  // here.
  for (const char* text : {"", "7up", " Abc", "@", "[", "`", "{"}) EXPECT_FALSE(IsLetter(text)) << text;
  EXPECT_FALSE(IsLetter(std::string(1, '\x8E')));  // a CP437 letter is not one of ours
}

TEST(LoadPlanetsTest, CountsLetterRecordsAndRoundsTheCount) {
  struct Case {
    int letters;
    std::string ender;  // the record after them ("" = a zero byte)
    int16_t count;
    int found;  // records that passed the letter test
  };
  // From 24 up, the number found is rounded down to 24, 48, 70, 108 or 120; smaller numbers stay
  // as they are. So 47 gives 24, 48 gives 48, 107 gives 70, and 5 stays 5. With 125 letter records
  // the search stops at 120. An ender that begins with a digit or a blank ends the table just as a
  // zero byte does.
  const Case cases[] = {
      {24, "", 24, 24},    {30, "", 24, 30},    {10, "", 10, 10},      {108, "", 108, 108},
      {0, "", 0, 0},       {47, "", 24, 47},    {48, "", 48, 48},      {69, "", 48, 69},
      {70, "", 70, 70},    {107, "", 70, 107},  {5, "7th Moon", 5, 5}, {5, " Blank", 5, 5},
      {120, "", 120, 120}, {125, "", 120, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.letters) + " letters then '" + c.ender + "'");
    TempDir dir;
    std::vector<std::string> names = LetterNames(c.letters);
    // The ender goes in as one more record, so it sits right behind the last letter record.
    if (!c.ender.empty()) names.push_back(c.ender);
    dir.Write("S.GAM", demo::SaveWithPlanets(names));

    SaveGame game;
    LoadPlanets(game, SystemFileSystem(), dir.File("S.GAM"));
    EXPECT_EQ(game.planetCount, c.count);
    // Follows the records found, not the rounded count, and is counted from 1. With 30 found it is
    // 1 + 184 * 30 = 5521, the start of the record that ended the table, although planetCount is
    // 24.
    EXPECT_EQ(game.lastRecordPosition, 1 + 184 * c.found);
    // Runs to the number found, past the count: records 25 to 30 of a 30-letter file are loaded
    // too, though they are not counted.
    for (int i = 1; i <= c.found; ++i) {
      ASSERT_EQ(game.planets[i], demo::NamedPlanet(names[i - 1]));
      ASSERT_EQ(game.loadedPlanets[i], game.planets[i]);
      // Slots count from 1 but these positions from 0, so slot 1 is at 0 and slot 3 at 368.
      ASSERT_EQ(game.planetPositions[i], (i - 1) * 184);
    }
    // The record that ended the table is kept in its slot, uncounted.
    if (c.found < kMaxPlanets) {
      // A search that stopped at the limit met no ending record, so a full table is left out of
      // this check.
      EXPECT_EQ(game.planets[c.found + 1][0], c.ender.empty() ? 0 : c.ender[0]);
    }
  }
}

TEST(LoadPlanetsTest, RefusesFilesItCannotUseAndKeepsThemUntouched) {
  TempDir dir;
  // One byte under the smallest length accepted. Its 30 letter records are in order, so the length
  // alone is the reason to refuse it.
  const demo::Bytes shortSave = demo::SaveWithPlanets(LetterNames(30), 50599);
  dir.Write("SHORT.GAM", shortSave);
  dir.Write("GOOD.GAM", demo::DemoSaveGame(1));

  SaveGame game;
  // A good game is opened first, so that the three refusals below have something they could
  // damage.
  LoadPlanets(game, SystemFileSystem(), dir.File("GOOD.GAM"));
  EXPECT_EQ(ErrorMessage([&] { LoadPlanets(game, SystemFileSystem(), dir.File("SHORT.GAM")); }),
            "not a saved game (50599 bytes, at least 50600 expected)");
  EXPECT_EQ(ErrorMessage([&] { LoadPlanets(game, SystemFileSystem(), dir.File("MISSING.GAM")); }),
            "No such file or directory");
  FaultyFileSystem unreadable;
  // GOOD.GAM has just loaded, so this error can come only from the failed open, not from the
  // contents.
  unreadable.FailNth(Call::kOpen, 1, EACCES);
  EXPECT_EQ(ErrorMessage([&] { LoadPlanets(game, unreadable, dir.File("GOOD.GAM")); }), "Permission denied");

  EXPECT_EQ(dir.Read("SHORT.GAM"), shortSave);
  EXPECT_FALSE(std::filesystem::exists(dir.File("MISSING.GAM")));
  // A refused file leaves the game that was open as it was.
  ASSERT_TRUE(game.file);
  EXPECT_EQ(game.file->Path(), dir.File("GOOD.GAM"));
  EXPECT_EQ(game.planetCount, 108);
}

// The game is filled in place: a smaller game loaded after a bigger one keeps nothing of it, and a file
// refused after it was read (by its first bytes) leaves the open game whole.
TEST(LoadPlanetsTest, ALoadReplacesTheOpenGameWholeOrNotAtAll) {
  TempDir dir;
  dir.Write("BIG.GAM", demo::SaveWithPlanets(LetterNames(120)));
  dir.Write("SMALL.GAM", demo::SaveWithPlanets(LetterNames(5)));
  demo::Bytes program = demo::SaveWithPlanets(LetterNames(5));
  // The count is given because the text has zero bytes in it, where a plain string copy would
  // stop. The first byte is still the letter 'M', so the letter test alone would take this record
  // for a planet.
  std::copy_n("MZ\x90\x00\x03\x00", 6, program.begin());
  dir.Write("PROGRAM.GAM", program);

  SaveGame game;
  LoadPlanets(game, SystemFileSystem(), dir.File("BIG.GAM"));
  LoadEmpireData(game);
  // Marks set by hand. LoadPlanets alone is called next, without LoadEmpireData, so the 0 and the
  // false expected below show that the load itself clears what the former game left.
  game.planetaryReserves = 77;
  game.backupMade = true;
  LoadPlanets(game, SystemFileSystem(), dir.File("SMALL.GAM"));
  EXPECT_EQ(game.planetCount, 5);
  EXPECT_EQ(game.planetaryReserves, 0);
  EXPECT_FALSE(game.backupMade);
  EXPECT_EQ(game.planets[6][0], 0);  // the record that ended the table
  // Slots 1 to 5 hold the small game's planets and slot 6 the record that ended its table. From 7
  // on, the 120-planet game had filled the slots, so anything not cleared would show here.
  for (int i = 7; i <= kMaxPlanets; ++i) {
    ASSERT_EQ(game.planets[i], PlanetRecord{}) << i;
    ASSERT_EQ(game.loadedPlanets[i], PlanetRecord{}) << i;
    ASSERT_EQ(game.planetPositions[i], 0) << i;
  }

  // Copies, not references: the refused load works on the same game object, and a reference would
  // compare it with itself.
  const auto planets = game.planets;
  const KnownBytes known = game.known;
  EXPECT_EQ(ErrorMessage([&] { LoadPlanets(game, SystemFileSystem(), dir.File("PROGRAM.GAM")); }),
            "not a saved game (a DOS or Windows program)");
  ASSERT_TRUE(game.file);
  EXPECT_EQ(game.file->Path(), dir.File("SMALL.GAM"));
  EXPECT_EQ(game.planets, planets);
  EXPECT_EQ(game.known, known);
}

// Files that are plainly not saved games, however long, are refused before anything reads or writes them.
TEST(LoadPlanetsTest, RefusesTheGamesOwnFilesProgramsAndArchives) {
  TempDir dir;
  const demo::Bytes save = demo::DemoSaveGame(1);
  // Puts the head over the first bytes of a real save, so length and remaining contents stay good
  // and the head alone decides. It takes a std::string because a head may hold zero bytes; such a
  // head must be passed with its length.
  auto startingWith = [&](std::string head) {
    demo::Bytes b = save;
    std::copy(head.begin(), head.end(), b.begin());
    return b;
  };
  // The first three hold an unchanged save, so their name alone gets them refused. The ELF head is
  // written in two pieces because a hex escape takes in each hex digit that follows, and the 'E'
  // would become part of it. An empty message means that the file must load.
  const struct {
    const char* name;
    demo::Bytes bytes;
    const char* message;
  } cases[] = {
      {"StarMap.Exe", save, "not a saved game (one of the game's own files)"},
      {"config.qsr", save, "not a saved game (one of the game's own files)"},
      {"RESEARCH.LBX", save, "not a saved game (one of the game's own files)"},
      {"P.GAM", startingWith(std::string("MZ\x90\x00\x03\x00", 6)),
       "not a saved game (a DOS or Windows program)"},
      {"E.GAM",
       startingWith("\x7F"
                    "ELF"),
       "not a saved game (an ELF program)"},
      {"Z.GAM", startingWith("PK\x03\x04"), "not a saved game (a ZIP archive)"},
      {"G.GAM", startingWith("\x1F\x8B\x08"), "not a saved game (a gzip archive)"},
      {"R.GAM", startingWith("Rar!\x1A\x07"), "not a saved game (a RAR archive)"},
      // A planet whose name begins "MZ" is a planet, not a program.
      {"MZ.GAM", startingWith("MZora"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    SaveGame game;
    EXPECT_EQ(ErrorMessage([&] { LoadPlanets(game, SystemFileSystem(), dir.File(c.name)); }),
              *c.message ? c.message : "(no error)");
    // Also reached after a refused load, when this game never got a file.
    CloseSaveGame(game);
    EXPECT_EQ(dir.Read(c.name), c.bytes);
  }
  // Named through any of the system's separators (on Windows the backslash too).
  for (char separator : SystemPathSyntax().separators) {
    // The config.qsr written by the cases above is still in the directory, so a missing file can't
    // be the cause of the refusal.
    SaveGame game;
    EXPECT_EQ(
        ErrorMessage([&] { LoadPlanets(game, SystemFileSystem(), dir.Path() + separator + "config.qsr"); }),
        "not a saved game (one of the game's own files)");
    CloseSaveGame(game);
  }
}

TEST(LoadEmpireDataTest, ReadsTreasuryAndResearch) {
  TempDir dir;
  dir.Write("S.GAM", demo::DemoSaveGame(3));
  SaveGame game;
  // LoadEmpireData is given no path: it reads from the file that LoadPlanets left open in the
  // game.
  LoadPlanets(game, SystemFileSystem(), dir.File("S.GAM"));
  LoadEmpireData(game);
  EXPECT_EQ(game.planetaryReserves, demo::DemoReserves(3));
  EXPECT_EQ(game.researchRecord, demo::DemoResearch(3));
}

// Gives each test a fresh copy of one demo save, with its bytes kept in `original` to compare
// with. The game is declared after the directory and so is destroyed before it. A test that loads
// through its own file system must call CloseSaveGame first, since that local object goes before
// the fixture's game does.
class SaveWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    original = demo::DemoSaveGame(2);
    dir.Write("S.GAM", original);
  }
  void Load(FileSystem& fs) {
    LoadPlanets(game, fs, dir.File("S.GAM"));
    LoadEmpireData(game);
  }
  // The file as it should be after writing: the original with `bytes` at `offset`.
  demo::Bytes With(demo::Bytes bytes, int64_t offset, std::span<const uint8_t> what) {
    // `bytes` is a copy, so `original` stays as it is and calls can be chained to put in several
    // regions one after another.
    std::copy(what.begin(), what.end(), bytes.begin() + offset);
    return bytes;
  }

  TempDir dir;
  demo::Bytes original;
  SaveGame game;
};

TEST_F(SaveWriteTest, WritePlanetsChangesOnlyTheCountedRecords) {
  Load(SystemFileSystem());
  game.planets[1][58] = 0x42;
  game.planets[108][100] = 1;
  game.planets[109][0] = 'Q';  // beyond the count: never written
  WritePlanets(game);

  demo::Bytes expected = With(original, 0, game.planets[1]);
  // Planet 108 is in slot 108 but is the 108th record of the file, so it starts at 107 * 184 =
  // 19688.
  expected = With(expected, 107 * 184, game.planets[108]);
  EXPECT_EQ(dir.Read("S.GAM"), expected);
  // After a write this is the start, counted from 1, of the last record written: 19689. After a
  // load it is one record further on, past the last one found.
  EXPECT_EQ(game.lastRecordPosition, 1 + 107 * 184);
  EXPECT_EQ(game.loadedPlanets[1][58], original[58]);  // the loaded copy keeps what was read
}

TEST_F(SaveWriteTest, WritePlanetsLeavesRecordsBeyondARoundedCount) {
  demo::Bytes thirty = demo::SaveWithPlanets(LetterNames(30));
  dir.Write("S.GAM", thirty);
  Load(SystemFileSystem());
  ASSERT_EQ(game.planetCount, 24);
  game.planets[24][20] ^= 0xFF;
  // Planet 25 was loaded but lies beyond the rounded count of 24. Its change must stay in memory,
  // or the expected file below would differ in record 25 as well.
  game.planets[25][20] ^= 0xFF;
  WritePlanets(game);
  EXPECT_EQ(dir.Read("S.GAM"), With(thirty, 23 * 184, game.planets[24]));
  // 23 * 184 + 1 = 4233: the start of record 24, the last one counted, and not of record 30, the
  // last one found.
  EXPECT_EQ(game.lastRecordPosition, 1 + 23 * 184);
}

TEST_F(SaveWriteTest, WriteEmpireDataChangesOnlyItsTwoRegions) {
  Load(SystemFileSystem());
  game.planetaryReserves = -2;
  game.researchRecord[95] ^= 0x5A;
  WriteEmpireData(game);
  // -2 as a 32-bit two's complement number with its lowest byte first is FE FF FF FF.
  demo::Bytes expected = With(original, kReservesOffset, std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF});
  expected = With(expected, kResearchOffset, game.researchRecord);
  EXPECT_EQ(dir.Read("S.GAM"), expected);
}

TEST_F(SaveWriteTest, AFailedWriteLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(FaultyFileSystem&)> inject;
    std::function<void(SaveGame&)> write;
  };
  auto planets = [](SaveGame& g) { WritePlanets(g); };
  auto empire = [](SaveGame& g) { WriteEmpireData(g); };
  // Each fault must end in a FileError with the file unchanged, whichever step of the save it
  // hits. The short writes matter most: some bytes get through before the failure, so stopping
  // there is not enough if they went into the save itself.
  const Case cases[] = {
      {"planets: write fails", [](FaultyFileSystem& fs) { fs.FailNth(Call::kWrite, 1, ENOSPC); }, planets},
      {"planets: short write", [](FaultyFileSystem& fs) { fs.ShortNth(Call::kWrite, 1, 1000); }, planets},
      {"planets: flush fails", [](FaultyFileSystem& fs) { fs.FailNth(Call::kSync, 1, EIO); }, planets},
      {"planets: old bytes unreadable", [](FaultyFileSystem& fs) { fs.FailNth(Call::kRead, 1, EIO); },
       planets},
      {"empire: second region fails", [](FaultyFileSystem& fs) { fs.FailNth(Call::kWrite, 2, ENOSPC); },
       empire},
      {"empire: short first region", [](FaultyFileSystem& fs) { fs.ShortNth(Call::kWrite, 1, 2); }, empire},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("S.GAM", original);
    FaultyFileSystem fs;
    Load(fs);
    // Changes a byte in each counted record, and below in both empire regions, so that a write
    // left half done can't go unnoticed in the comparison.
    for (int i = 1; i <= game.planetCount; ++i) game.planets[i][60] ^= 0xFF;
    game.planetaryReserves ^= 0x01010101;
    game.researchRecord[0] ^= 0xFF;
    int32_t positionBefore = game.lastRecordPosition;
    // Set only now, after the load, so that the fault hits a call of the save and not one of the
    // load.
    c.inject(fs);
    EXPECT_THROW(c.write(game), FileError);
    EXPECT_EQ(dir.Read("S.GAM"), original);
    // The position moves on only when a write succeeds; a failed one must leave it where the load
    // put it.
    EXPECT_EQ(game.lastRecordPosition, positionBefore);
    CloseSaveGame(game);  // before this case's file system goes
  }
}

TEST_F(SaveWriteTest, SignalsThatEndTheProgramWaitUntilTheWriteIsDone) {
  FaultyFileSystem fs;
  Load(fs);
  game.planets[1][60] ^= 0xFF;
  game.planetaryReserves ^= 1;
  std::vector<bool> heldDuringCalls;
  // Asks at each file system call whether the signals are held, so a gap between two steps of a
  // save would leave a false in the list.
  fs.onCall = [&](Call, int) { heldDuringCalls.push_back(EndingSignalsHeld()); };
  WriteEmpireData(game);
  WritePlanets(game);
  fs.onCall = nullptr;
  // The checks, the backup, the journal, the regions, the flushes and the removal of the journal.
  EXPECT_GT(heldDuringCalls.size(), 10u);
  EXPECT_EQ(std::count(heldDuringCalls.begin(), heldDuringCalls.end(), false), 0);
  EXPECT_FALSE(EndingSignalsHeld()) << "held back only while writing";
  CloseSaveGame(game);
}

// Another program changed the file between load and save: nothing is written (no journal, no backup),
// the file is left as the other program made it, and the message says what happened.
TEST_F(SaveWriteTest, AFileChangedSinceTheLoadIsNotWritten) {
  namespace fsys = std::filesystem;
  const std::string save = dir.File("S.GAM");
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* message;  // "" when the save goes ahead
  };
  // Returns the change to be made later. The inner function copies the offset, because it runs
  // long after this call and its parameter are gone.
  auto rewrite = [&](int64_t offset) {
    return [=, this] {
      demo::Bytes b = dir.Read("S.GAM");
      b[static_cast<size_t>(offset)] ^= 0x55;
      std::fstream f(save, std::ios::in | std::ios::out | std::ios::binary);  // in place: same file
      f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
  };
  bool notOnThisSystem = false;
  // The cases keep bare pointers into this string, so it must live as long as they do.
  const std::string changed = "S.GAM was changed by another program since it was loaded; nothing was written";
  const Case cases[] = {
      {"rewritten in place", rewrite(kPlanetRecordSize * 5 + 3), changed.c_str()},
      {"replaced by rename",
       [&] {
         dir.Write("NEW.TMP", original);
         std::error_code refused;  // where the system keeps an open file's name, the game cannot do this
         fsys::rename(dir.File("NEW.TMP"), save, refused);
         if (refused) fsys::remove(dir.File("NEW.TMP")), notOnThisSystem = true;
       },
       "S.GAM was replaced by another program since it was loaded; nothing was written"},
      {"deleted",
       [&] {
         fsys::remove(save);
         notOnThisSystem = fsys::exists(save);  // wine deletes an open file only when it is closed
       },
       "S.GAM was deleted or renamed by another program since it was loaded; nothing was written"},
      {"renamed away", [&] { fsys::rename(save, dir.File("AWAY.GAM")); },
       "S.GAM was deleted or renamed by another program since it was loaded; nothing was written"},
      {"truncated", [&] { fsys::resize_file(save, 40000); },
       "S.GAM was changed by another program since it was loaded (its length went from 60000 to 40000 "
       "bytes); nothing was written"},
      {"grown", [&] { fsys::resize_file(save, 70000); },
       "S.GAM was changed by another program since it was loaded (its length went from 60000 to 70000 "
       "bytes); nothing was written"},
      // Bytes the editor does not write may change: the save keeps them.
      {"rewritten outside the regions", rewrite(kReservesOffset - 1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"S.GAM", "AWAY.GAM"}) fsys::remove(dir.File(name));
    fsys::remove_all(dir.File("edqsr-backups"));
    dir.Write("S.GAM", original);
    Load(SystemFileSystem());
    // The edit is in planet 2, while the first case's outside change is in planet 6. A change to a
    // record the user never touched must stop the save too.
    game.planets[2][60] ^= 0xFF;
    c.change();
    // Reads the flag and clears it in one step, so a change this system can't make skips its own
    // case and not the next one.
    if (std::exchange(notOnThisSystem, false)) continue;
    // Taken after the outside change and before the save. Comparing names and contents again
    // afterwards shows a new journal or backup as well as a changed file.
    std::map<std::string, demo::Bytes> before;
    for (const auto& e : fsys::directory_iterator(dir.Path()))
      before[e.path().filename().string()] = dir.Read(e.path().filename().string());
    if (*c.message) {
      try {
        WritePlanets(game);
        ADD_FAILURE() << "written";
      } catch (const SaveConflict& e) {
        EXPECT_EQ(e.Message(), c.message);
      }
      std::map<std::string, demo::Bytes> after;
      for (const auto& e : fsys::directory_iterator(dir.Path()))
        after[e.path().filename().string()] = dir.Read(e.path().filename().string());
      EXPECT_EQ(after, before);
    } else {
      WritePlanets(game);
      // Starts from the file as the other program left it, not from `original`: its byte just
      // before the reserves must survive the save. The editor's own change is in planet 2, at 184
      // + 60 = 244.
      demo::Bytes expected = before["S.GAM"];
      expected[kPlanetRecordSize + 60] ^= 0xFF;
      EXPECT_EQ(dir.Read("S.GAM"), expected);
      std::vector<BackupCopy> copies = ListBackups(SystemFileSystem(), save);
      ASSERT_EQ(copies.size(), 1u);
      // The backup must hold the file as it was on disk just before this save, the other program's
      // byte included, and not as it was loaded.
      EXPECT_EQ(dir.Read("edqsr-backups/" + fsys::path(copies[0].path).filename().string()), before["S.GAM"]);
      EXPECT_FALSE(fsys::exists(dir.File("S.GAM.journal")));
    }
    CloseSaveGame(game);
  }
}

// The race: another program replaces, deletes, renames away or rewrites the file at any step of a save
// (during the checks, after the backup, after the journal, at the last look before the first write). Every
// time, the save is refused and the other program's file is left byte for byte.
TEST_F(SaveWriteTest, AFileChangedAtAnyStepBeforeTheFirstWriteIsRefused) {
  namespace fsys = std::filesystem;
  const std::string save = dir.File("S.GAM");
  demo::Bytes theirs = original;
  // Byte 3 * 184 + 60 = 612, in planet 4, while the edit being saved is in planet 2.
  theirs[kPlanetRecordSize * 3 + 60] ^= 0x5A;  // a region's byte: a rewrite in place is seen too
  struct Change {
    const char* what;
    std::function<bool()> act;  // false where the system refuses it for a file that is open
    Call lastLook;              // the last call that sees it before the first write
  };
  const Change changes[] = {
      {"replaced by rename",
       [&] {
         dir.Write("NEW.TMP", theirs);
         std::error_code refused;
         fsys::rename(dir.File("NEW.TMP"), save, refused);
         return !refused;
       },
       Call::kIdentify},
      {"deleted",
       [&] {
         std::error_code refused;
         fsys::remove(save, refused);
         return !refused && !fsys::exists(save);  // wine deletes an open file only when it is closed
       },
       Call::kIdentify},
      {"renamed away",
       [&] {
         std::error_code refused;
         fsys::rename(save, dir.File("AWAY.GAM"), refused);
         return !refused;
       },
       Call::kIdentify},
      {"rewritten in place",
       [&] {
         std::fstream f(save, std::ios::in | std::ios::out | std::ios::binary);
         f.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
         return true;
       },
       Call::kRead},
  };
  // The calls of one save, and the number of the call that first writes a region.
  std::vector<Call> calls;
  {
    FaultyFileSystem fs;
    Load(fs);
    game.planets[2][60] ^= 0xFF;
    fs.onCall = [&](Call c, int) { calls.push_back(c); };
    WritePlanets(game);
    CloseSaveGame(game);
  }
  size_t lastRename = 0, firstWrite = 0;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == Call::kRename) lastRename = i;
  // Writes up to the last rename are taken as belonging to the files made on the way, the backup
  // and the journal. The first write after it is the first to reach the save. A firstWrite of 0
  // stands for not found, which the check below refuses.
  for (size_t i = lastRename; i < calls.size() && !firstWrite; ++i)
    if (calls[i] == Call::kWrite) firstWrite = i;
  ASSERT_GT(firstWrite, 0u);
  int trials = 0;
  for (const Change& c : changes) {
    // Walks back from the first write to the last call that could notice this kind of change; a
    // later change would go unseen. If the calls ended with identify 7, read 8 and write 9, a
    // rename would be tried before calls 0 to 7 and a rewrite in place before calls 0 to 8.
    size_t last = firstWrite;
    while (calls[last] != c.lastLook) --last;
    for (size_t at = 0; at <= last; ++at) {
      SCOPED_TRACE(std::string(c.what) + " before call " + std::to_string(at) + " of " +
                   std::to_string(calls.size()));
      // The trial before may have left the save replaced, moved or missing, so each one starts
      // from a clean directory.
      for (const char* name : {"S.GAM", "AWAY.GAM", "S.GAM.journal"}) fsys::remove(dir.File(name));
      fsys::remove_all(dir.File("edqsr-backups"));
      dir.Write("S.GAM", original);
      FaultyFileSystem fs;
      Load(fs);
      game.planets[2][60] ^= 0xFF;
      size_t n = 0;
      bool done = true;
      fs.onCall = [&](Call, int) {
        // The change is made once, just before call number `at`. It goes through the standard
        // library and not through `fs`, so it adds no calls and the numbering holds.
        if (n++ == at) done = c.act();
      };
      bool refused = false;
      try {
        WritePlanets(game);
      } catch (const SaveConflict&) {
        refused = true;
      }
      fs.onCall = nullptr;
      CloseSaveGame(game);
      // The system did not allow the change, so nothing happened that the save could have refused.
      if (!done) continue;
      ++trials;
      EXPECT_TRUE(refused);
      const char* kept = fsys::exists(save) ? "S.GAM" : fsys::exists(dir.File("AWAY.GAM")) ? "AWAY.GAM" : "";
      if (*kept) {
        // A file renamed away was only moved and still has the original bytes; a replaced or
        // rewritten one has the other program's. A deleted one leaves nothing to compare.
        EXPECT_EQ(dir.Read(kept), std::string(c.what) == "renamed away" ? original : theirs);
      }
      EXPECT_FALSE(fsys::exists(dir.File("S.GAM.journal")));
    }
  }
  // Changes the system would not make are not counted, so the number printed shows how much was
  // really tried.
  std::printf("[ race ] %d trials, every one refused; %zu calls of %zu before the first write\n", trials,
              firstWrite, calls.size());
}

TEST_F(SaveWriteTest, LoadingAnotherGameDropsUnsavedChanges) {
  dir.Write("OTHER.GAM", demo::DemoSaveGame(5));
  Load(SystemFileSystem());
  game.planets[3][58] ^= 0xFF;
  // The first game is neither saved nor closed here. Its change to planet 3 must vanish from
  // memory and never reach S.GAM, which is compared at the end.
  LoadPlanets(game, SystemFileSystem(), dir.File("OTHER.GAM"));
  LoadEmpireData(game);
  EXPECT_EQ(game.planets[3], demo::DemoPlanet(5, 3));
  EXPECT_EQ(game.planetaryReserves, demo::DemoReserves(5));
  CloseSaveGame(game);
  EXPECT_FALSE(game.file);
  EXPECT_EQ(dir.Read("S.GAM"), original);
  EXPECT_EQ(dir.Read("OTHER.GAM"), demo::DemoSaveGame(5));
}

}  // namespace

namespace {

// The demo game is what `make run` and the whole-program tests open: every saved game must load whole.
TEST(DemoGameTest, EverySavedGameLoadsWithAllOwnersDesignsAndResearch) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  std::vector<std::string> byAge;
  std::vector<DirEntry> found = FindFiles(dir.Path(), "*.gam");
  // Compares year first and second last, so the oldest save comes first whatever order the
  // directory was listed in.
  std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
  });
  for (const DirEntry& e : found) byAge.push_back(e.name);
  EXPECT_EQ(byAge, (std::vector<std::string>{"SAVE1.GAM", "SAVE2.GAM", "SAVE3.GAM", "SAVE7.GAM"}));

  for (const std::string& name : byAge) {
    SCOPED_TRACE(name);
    SaveGame game;
    LoadPlanets(game, SystemFileSystem(), dir.File(name));
    LoadEmpireData(game);
    EXPECT_EQ(game.planetCount, 108);
    std::set<int> owners;
    std::set<std::string> names;
    for (int i = 1; i <= game.planetCount; ++i) {
      owners.insert(GetField(game.planets[i], demo::planet::kOwner));
      // The record begins with the planet's name, read here up to its zero byte. A set keeps one
      // of each, so 108 entries below mean that no two planets share a name.
      names.insert(reinterpret_cast<const char*>(game.planets[i].data()));
    }
    EXPECT_EQ(owners, (std::set<int>{-1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(names.size(), 108u);
    // Six two-byte fields in a row, at 48, 50 and so on up to 58, none of which may be zero.
    for (int f = 0; f < 6; ++f) EXPECT_NE(GetField(game.researchRecord, Field{48 + 2 * f, 2}), 0);
    for (int n = 1; n <= kDesignCount; ++n) {
      demo::DesignRecord d;
      // Designs count from 1, so design 1 is at the start of the region. They are read straight
      // from the game's open file.
      game.file->ReadAt(kDesignRegionOffset + (n - 1) * kDesignRecordSize, d.data(), d.size());
      // Looks at the first byte alone, so it does not depend on a zero byte ending the name.
      EXPECT_TRUE(IsLetter(std::string_view(reinterpret_cast<const char*>(d.data()), 1)));
    }
  }
  std::vector<bool> slots = demo::DemoTechSlots();
  EXPECT_EQ(std::count(slots.begin(), slots.end(), true), 187);
  EXPECT_FALSE(slots[0]);
}

}  // namespace
