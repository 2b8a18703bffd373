/*
 * Fills GameTables in three ways and checks the entries: LoadStaticTables for the fixed tables,
 * ReadConfigNames for the name records, LoadGameTexts for device and technology texts. Tests with
 * data files build them with the demo helpers in a TempDir, load them through a file system object
 * and compare entries by number. Numbering is the thread through all of it: an empty, cut or
 * absent entry must not shift the ones after it. One test swaps in counting and failing file
 * systems to check how much is read and what is reported when a read fails.
 */
#include "edqsr/game_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "support/faulty_fs.h"
#include "support/game_files.h"
#include "support/temp_dir.h"

namespace {

using demo::Bytes;

// Fills a name up to 20 characters with spaces: "Eight" gets 15 of them. The name must not be
// longer than 20, or the unsigned subtraction wraps round and the string constructor throws.
std::string Padded(const std::string& name) { return name + std::string(20 - name.size(), ' '); }
// What a name holds when no record supplied it: 20 zero bytes, not the 20 spaces that Padded("")
// would give.
const std::string kUnfilled(20, '\0');

// The first argument is a copy, so one header can start several cases.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(StaticTables, HoldTheGivenContentAtTheirIndices) {
  GameTables t;
  LoadStaticTables(t);
  struct Case {
    // Refers to a vector inside t, so t has to outlive the cases.
    const std::vector<std::string>& table;
    size_t index;
    const char* text;
  } cases[] = {
      {t.techFieldNames, 1, "Computers"},
      {t.techFieldNames, 6, "Weapons"},
      {t.planetTypeNames, 0, "No Habitable Planets2"},
      {t.planetTypeNames, 13, "Terran"},
      {t.planetTypeNames, 14, ""},
      {t.planetNoteNames, 6, "4xTech"},
      {t.planetNoteNames, 10, "?Gaia?"},
      {t.planetGrowthNames, 4, "?NULL?"},
      {t.weaponNames, 0, "None"},
      {t.computerNames, 11, "MARK XI"},
      {t.shieldNames, 7, "CLASS VII"},
      {t.shieldNames, 8, "CLASS IX"},
      {t.shieldNames, 11, "CLASS XV"},
      {t.jammerNames, 10, "JAMMER X"},
      {t.hullSizeNames, 3, "HUGE"},
      {t.pictureColourNames, 1, "Blue"},
      {t.pictureColourNames, 6, "Yellow"},
  };
  for (const Case& c : cases) {
    // Stops the test here, since the next line would otherwise read past the end of the table.
    ASSERT_LT(c.index, c.table.size()) << c.text;
    EXPECT_EQ(c.table[c.index], c.text);
  }
  // Fourteen values, as many as there are armour names. Taken in pairs they run (0, 50), (50, 125)
  // up to (300, 500), the second of each pair being the larger.
  EXPECT_EQ(t.armourBonus,
            (std::vector<int16_t>{0, 50, 50, 125, 125, 150, 150, 175, 200, 350, 250, 425, 300, 500}));
  EXPECT_EQ(t.hullDefaultHits, (std::vector<int16_t>{3, 18, 100, 600}));
  EXPECT_EQ(t.weaponNames.size(), 64u);
  EXPECT_EQ(t.driveNames.size(), 8u);
  EXPECT_EQ(t.armourNames.size(), 14u);
}

// The invented component names keep the form the ship screens and pick lists rely on.
TEST(StaticTables, ComponentNamesHaveTheGameForm) {
  GameTables t;
  LoadStaticTables(t);
  // Refuses only lower-case letters, so digits and signs pass. The part from " mirvs" on is exempt
  // from that; without it find gives npos and substr keeps the whole name. The length limit of 1
  // to 25 counts the full name, ending included.
  auto upperWords = [](const std::string& s) {
    std::string words = s.substr(0, s.find(" mirvs"));
    for (char c : words)
      if (std::islower(static_cast<unsigned char>(c))) return false;
    return !s.empty() && s.size() <= 25;
  };
  // Starts at 1 because entry 0 is "None", which has lower-case letters.
  for (size_t i = 1; i < t.weaponNames.size(); ++i) EXPECT_TRUE(upperWords(t.weaponNames[i])) << i;
  for (const std::string& d : t.driveNames) EXPECT_TRUE(upperWords(d)) << d;
  // Seven pairs cover the 14 names: k = 6 compares entries 12 and 13.
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_TRUE(upperWords(t.armourNames[2 * k]));
    EXPECT_EQ(t.armourNames[2 * k + 1], t.armourNames[2 * k] + " II");
  }
  // Every "*2" missile is followed by the same missile with "*5".
  int pairs = 0;
  for (size_t i = 1; i < t.weaponNames.size(); ++i) {
    size_t at = t.weaponNames[i].find("*2");
    if (at == std::string::npos) continue;
    ++pairs;
    ASSERT_LT(i + 1, t.weaponNames.size());
    std::string partner = t.weaponNames[i];
    // The position found is that of the star, so the digit is one further on.
    partner[at + 1] = '5';
    EXPECT_EQ(t.weaponNames[i + 1], partner);
  }
  // Without this the loop would also pass if no name held "*2" at all.
  EXPECT_GT(pairs, 2);
}

struct ConfigCase {
  const char* what;
  Bytes file;
  // Counted from 0 here, so names[0] is compared with configNames[1].
  std::vector<std::string> names;  // expected names 1..8; the rest unfilled
};

TEST(ConfigNames, ReadFromTheRecordsAfterTheHeader) {
  Bytes header = demo::ConfigFile({});
  // Exactly the width of a name, so there is nothing left to pad.
  Bytes twenty = Text("ABCDEFGHIJKLMNOPQRST");
  std::vector<std::string> nine = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
  std::vector<ConfigCase> cases = {
      {"a zero record uses up no number",
       demo::ConfigFile({"Empire", "", "Second try"}),
       {Padded("Empire"), Padded("Second try")}},
      {"the header alone", header, {}},
      {"more than eight keep the first eight",
       demo::ConfigFile(nine),
       {Padded("One"), Padded("Two"), Padded("Three"), Padded("Four"), Padded("Five"), Padded("Six"),
        Padded("Seven"), Padded("Eight")}},
      {"no zero byte takes all 20",
       Concat(Concat(header, twenty), demo::ConfigFile({"Next"})),
       {"ABCDEFGHIJKLMNOPQRST"}},
      {"a short last record",
       Concat(demo::ConfigFile({"Full"}), Text("Tail")),
       {Padded("Full"), Padded("Tail")}},
      {"a record starting with a digit", demo::ConfigFile({"9 lives", "Ok"}), {Padded("Ok")}},
      {"shorter than the header", Bytes(10, 'A'), {}},
  };
  for (const ConfigCase& c : cases) {
    // A new folder and new tables for each case, so no name is carried over from the case before.
    TempDir dir;
    dir.Write("CONFIG.QSR", c.file);  // the game writes the name in upper case
    GameTables t;
    ReadConfigNames(t, SystemFileSystem(), dir.Path());
    for (size_t n = 1; n <= 8; ++n)
      EXPECT_EQ(t.configNames[n], n <= c.names.size() ? c.names[n - 1] : kUnfilled)
          << c.what << ", name " << n;
  }
}

TEST(ConfigNames, MissingFileLeavesEveryNameUnfilled) {
  TempDir dir;
  GameTables t;
  // Set beforehand to show that the call clears old names even when there is no file, rather than
  // leaving the tables as they were.
  t.configNames[1] = Padded("Stale");
  ReadConfigNames(t, SystemFileSystem(), dir.Path());
  for (size_t n = 1; n <= 8; ++n) EXPECT_EQ(t.configNames[n], kUnfilled);
}

TEST(GameTexts, SpecialsComeInNameAndDescriptionPairs) {
  std::vector<std::pair<std::string, std::string>> specials;
  for (int i = 1; i <= 30; ++i)
    specials.push_back({"Device " + std::to_string(i), "Does " + std::to_string(i)});
  // The vector counts from 0 and the specials from 1, so this is special 2, and specials[4] below
  // is special 5.
  specials[1].first = "";  // two zero bytes in a row
  specials[4].second = std::string(300, 'x');
  TempDir dir;
  dir.Write("STARMAP.EXE", demo::StarmapFile(specials));
  GameTables t;
  LoadGameTexts(t, SystemFileSystem(), dir.Path());
  // Entry 0 is not among the pairs written to the file; it has this fixed text even when the file
  // is missing.
  EXPECT_EQ(t.specialNames[0], "No Special");
  EXPECT_EQ(t.specialTexts[0], "Nothing");
  EXPECT_EQ(t.specialNames[1], "Device 1");
  EXPECT_EQ(t.specialTexts[1], "Does 1");
  // The empty name still counts as a name, so "Does 2" stays a description and does not move into
  // its place.
  EXPECT_EQ(t.specialNames[2], "");
  EXPECT_EQ(t.specialTexts[2], "Does 2");
  EXPECT_EQ(t.specialTexts[5], std::string(255, 'x'));  // cut, and the next pair is not shifted
  EXPECT_EQ(t.specialNames[6], "Device 6");
  EXPECT_EQ(t.specialNames[30], "Device 30");
  EXPECT_EQ(t.specialTexts[30], "Does 30");
}

TEST(GameTexts, TechnologiesAndSlotsFromTheResearchFile) {
  std::vector<std::string> names;
  for (int i = 1; i <= 187; ++i) names.push_back("Tech " + std::to_string(i));
  std::vector<bool> used(300, true);
  used[0] = used[2] = false;  // slots 1 and 3
  used[299] = false;
  TempDir dir;
  dir.Write("research.lbx", demo::ResearchFile(names, used));
  GameTables t;
  LoadGameTexts(t, SystemFileSystem(), dir.Path());
  // Used slots are numbered in order and unused ones get 0. With slots 1 and 3 unused, slot 2 gets
  // 1, slot 4 gets 2 and slot 299 gets 299 - 2 = 297, even though only 187 names exist.
  EXPECT_EQ(t.techIndex[1], 0);
  EXPECT_EQ(t.techIndex[2], 1);
  EXPECT_EQ(t.techIndex[3], 0);
  EXPECT_EQ(t.techIndex[4], 2);
  EXPECT_EQ(t.techIndex[299], 297);
  EXPECT_EQ(t.techIndex[300], 0);
  EXPECT_EQ(t.techNames[1], "Tech 1");
  EXPECT_EQ(t.techNames[187], "Tech 187");
}

TEST(GameTexts, MissingOrTruncatedFilesGiveEmptyTexts) {
  TempDir dir;
  // The research file ends just after slot 3's first byte; the starmap inside the second special's name.
  Bytes research = demo::ResearchFile({}, std::vector<bool>(300, true));
  // Slots are 6 bytes each from offset 612: slots 1 and 2 fill bytes 612 to 623, and byte 624 is
  // the one kept of slot 3. That byte is enough for slot 3 to count as used, while slot 4 gives 0.
  research.resize(612 + 2 * 6 + 1);
  dir.Write("RESEARCH.LBX", research);
  Bytes starmap = demo::StarmapFile({{"Whole", "Described"}, {"Cut", "Lost"}});
  // "Whole" and "Described" take 6 and 10 bytes with their zero bytes, then two letters of "Cut"
  // remain.
  starmap.resize(232412 + 6 + 10 + 2);
  dir.Write("STARMAP.EXE", starmap);
  GameTables t;
  LoadGameTexts(t, SystemFileSystem(), dir.Path());
  EXPECT_EQ(t.specialNames[1], "Whole");
  EXPECT_EQ(t.specialTexts[1], "Described");
  EXPECT_EQ(t.specialNames[2], "Cu");  // no zero byte before the end of the file
  EXPECT_EQ(t.specialTexts[2], "");
  EXPECT_EQ(t.specialNames[30], "");
  EXPECT_EQ(t.techIndex[1], 1);
  EXPECT_EQ(t.techIndex[3], 3);
  EXPECT_EQ(t.techIndex[4], 0);
  EXPECT_EQ(t.techNames[1], "");

  TempDir empty;
  GameTables none;
  LoadGameTexts(none, SystemFileSystem(), empty.Path());
  EXPECT_EQ(none.specialNames[0], "No Special");
  EXPECT_EQ(none.specialTexts[0], "Nothing");
  EXPECT_EQ(none.specialNames[1], "");
  EXPECT_EQ(none.techNames[187], "");
  EXPECT_EQ(none.techIndex[1], 0);
}

// The data files are read only where their texts lie, whatever their size: a 64 GiB sparse file costs a
// few kilobytes, and a file that cannot be read is named in plain words (its texts stay empty).
TEST(GameTexts, ReadsOnlyWhereTheTextsLieAndNamesAnUnreadableFile) {
  struct CountingFs : FaultyFileSystem {
    long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) override {
      // Adds up the bytes asked for, not the bytes delivered, so a large request counts even if it
      // comes back short.
      read += size;
      return FaultyFileSystem::ReadAt(handle, buffer, size, offset);
    }
    size_t read = 0;
  };
  TempDir dir;
  dir.Write("STARMAP.EXE", demo::StarmapFile({{"Whole", "Described"}}));
  dir.Write("RESEARCH.LBX", demo::ResearchFile({"Lenses"}, std::vector<bool>(300, true)));
  dir.Write("CONFIG.QSR", demo::ConfigFile({"Empire"}));
  // Past 4 GiB but well inside the free space: wine refuses to grow a file beyond what the disk has free,
  // even a sparse one.
  for (const char* name : {"STARMAP.EXE", "RESEARCH.LBX", "CONFIG.QSR"})
    std::filesystem::resize_file(dir.File(name), 5ll << 30);
  // Shared by both calls below, so the limit applies to the reads of all three files together.
  CountingFs fs;
  GameTables t;
  LoadGameTexts(t, fs, dir.Path());
  ReadConfigNames(t, fs, dir.Path());
  EXPECT_EQ(t.specialNames[1], "Whole");
  EXPECT_EQ(t.techNames[1], "Lenses");
  EXPECT_EQ(t.configNames[1], Padded("Empire"));
  EXPECT_LT(fs.read, 256u * 1024);
  EXPECT_TRUE(t.problems.empty());

  FaultyFileSystem failing;
  // The first read falls on STARMAP.EXE. The research file is still loaded afterwards, so one
  // unreadable file costs only its own texts.
  failing.FailNth(FaultyFileSystem::Call::kRead, 1, EIO);
  GameTables u;
  LoadGameTexts(u, failing, dir.Path());
  ASSERT_EQ(u.problems.size(), 1u);
  EXPECT_EQ(u.problems[0],
            dir.File("STARMAP.EXE") + " cannot be read (Input/output error); its texts are left out");
  EXPECT_EQ(u.specialNames[1], "");
  EXPECT_EQ(u.techNames[1], "Lenses");
}

}  // namespace
