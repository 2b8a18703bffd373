// The data commands run as the real program on the demo game: --dump, --diff and --set.
#include "edqsr/data/data_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "edqsr/journal.h"
#include "platform/ascii.h"
#include "support/faulty_fs.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

using Json = nlohmann::json;

// Both directory arguments are the temporary directory, so the tests can pass bare names such as
// SAVE1.GAM and read the result back through the same TempDir. The status, standard output and
// standard error come back apart, because the tests check a refusal's message and a report
// separately.
ProgramResult Edqsr(const TempDir& dir, const std::vector<std::string>& args) {
  return RunEdqsr(dir.Path(), dir.Path(), args);
}

// The status is only expected, not asserted, since a gtest ASSERT cannot be used in a function
// that returns a value. The parse is a check of its own: output that is not valid JSON throws, and
// the test calling this fails.
Json Dump(const TempDir& dir, const std::string& save) {
  ProgramResult r = Edqsr(dir, {"--dump", save});
  EXPECT_EQ(r.status, 0) << r.err;
  return Json::parse(r.out);
}

// The characters go to the file as they stand, with no newline translation, so a test can put a
// carriage return at the end of one chosen line.
void WriteText(const TempDir& dir, const std::string& name, const std::string& text) {
  dir.Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Reads a little-endian 16-bit word and gives it its sign: 87 00 is 135, FF FF is -1. Both `at`
// and `at + 1` must lie inside `bytes`; neither is checked.
int Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The offsets at which two files of one length differ.
std::vector<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Offsets come out in rising order. Comparison stops at the end of the shorter vector, so a
  // caller must compare the sizes itself, as the round-trip test does before it calls this.
  std::vector<size_t> at;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

// A fresh demo game directory for one test, with the bytes of SAVE1.GAM as they were before any
// command ran. Tests use `original` to prove that nothing was written, to make the old side of a
// diff, and to put the save back between steps.
struct DemoGame {
  TempDir dir;
  std::vector<uint8_t> original;
  DemoGame() {
    demo::WriteDemoGame(dir.Path());
    original = dir.Read("SAVE1.GAM");
  }
};

// Records are numbered from 1 on the command line but lie from offset 0, so planet 12 starts after
// eleven records and design 3 after two. The same shift gives the JSON indexes 11 and 2 used in
// the tests.
constexpr size_t kPlanet12 = 11 * kPlanetRecordSize;
constexpr size_t kDesign3 = kDesignRegionOffset + 2 * kDesignRecordSize;

// Each assignment is checked from two sides: the dump must show the expected value, and a byte
// comparison with the original must find changes inside the field's own bytes and nowhere else.
// The second check catches a write that is too wide or lands in a neighbouring field, which the
// dump of one key would not show.
TEST(DataSet, EachFieldRoundTripsThroughDumpAndChangesOnlyItsBytes) {
  struct Case {
    std::string assignment;
    std::string section;  // JSON path: section, index, key
    // A negative index means that the section is itself the value, as for the treasury, and that
    // `key` is not used.
    int index;
    std::string key;
    Json expected;
    // A half-open range: a changed byte must be at `offset` or later and before `offset + width`.
    // The width is that of the stored field, so a name may change 11 bytes in a planet and 12 in a
    // design.
    size_t offset, width;  // the bytes that may change
    std::string note;      // expected on stderr when the value is kept in range
  };
  // The research offsets follow from the record's layout, 4-byte points from 24 and 2-byte
  // technologies from 48, in the order of the fields. Construction is second, so its technology is
  // at 48 + 2 = 50; force fields are third, so their points are at 24 + 2 * 4 = 32; Weapons are
  // sixth, at 48 + 5 * 2 = 58. A value out of range is not refused: it is stored at the nearest
  // limit, and a note says so.
  const std::vector<Case> cases = {
      {"planet:12.actualPop=135", "planets", 11, "actualPop", 135, kPlanet12 + 58, 2, ""},
      {"planet:12.maxPop3=300.5", "planets", 11, "maxPop3", 300, kPlanet12 + 30, 2, ""},  // half to even
      {"planet:12.factories=+2.5e2", "planets", 11, "factories", 250, kPlanet12 + 62, 2, ""},
      {"planet:12.missileBases=-1e999", "planets", 11, "missileBases", -32768, kPlanet12 + 94, 2, "kept in"},
      {"planet:12.shield=99999", "planets", 11, "shield", 32767, kPlanet12 + 104, 2, "kept in -32768..32767"},
      {"planet:12.notes=9", "planets", 11, "notes", 6, kPlanet12 + 40, 2, "kept in 0..6"},
      {"planet:12.owner=3", "planets", 11, "owner", 3, kPlanet12 + 54, 2, ""},
      {"planet:12.xpos=-7", "planets", 11, "xpos", -7, kPlanet12 + 12, 2, ""},
      {"planet:12.name=Eskellin", "planets", 11, "name", "Eskellin", kPlanet12, 11, ""},
      {"design:3.name=\"Lancer\"", "designs", 2, "name", "Lancer", kDesign3, 12, ""},
      {"design:3.drive=12", "designs", 2, "drive", 9, kDesign3 + 64, 2, "kept in 0..9"},
      {"design:3.weaponCount2=-4", "designs", 2, "weaponCount2", 0, kDesign3 + 38, 2, "kept in 0..99"},
      {"treasury=1000000", "treasury", -1, "", 1000000, kReservesOffset, 4, ""},
      {"research:Construction.tech=12", "research", 1, "tech", 12, kResearchOffset + 50, 2, ""},
      {"research:force fields.pointsLeft=10", "research", 2, "pointsLeft", 10, kResearchOffset + 32, 4, ""},
      // By the name the screens show.
      {"design:3.armour=korvanite ii", "designs", 2, "armour", 7, kDesign3 + 62, 2, ""},
      {"planet:12.notes=?Gaia?", "planets", 11, "notes", 6, kPlanet12 + 40, 2, "kept in 0..6"},
      {"research:Weapons.tech=Nothing", "research", 5, "tech", 0, kResearchOffset + 58, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    // A new game for each case keeps the comparison with `original` down to one assignment; in a
    // shared directory the changes of earlier cases would be counted too.
    DemoGame g;
    // The name is given in lower case while the file is SAVE1.GAM. The save must be found without
    // regard to letter case and changed in place, or the comparison below would find no
    // difference.
    ProgramResult r = Edqsr(g.dir, {"--set", c.assignment, "save1.gam"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.note.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    }
    Json dump = Dump(g.dir, "SAVE1.GAM");
    Json value = c.index < 0 ? dump[c.section] : dump[c.section][c.index][c.key];
    EXPECT_EQ(value, c.expected);
    std::vector<uint8_t> now = g.dir.Read("SAVE1.GAM");
    ASSERT_EQ(now.size(), g.original.size());
    std::vector<size_t> changed = Differences(g.original, now);
    // The demo's value must differ from the assigned one. Without this check a command that wrote
    // nothing would pass the loop below, which has nothing to look at when no byte changed.
    EXPECT_FALSE(changed.empty());
    for (size_t at : changed) EXPECT_TRUE(at >= c.offset && at < c.offset + c.width) << "byte " << at;
  }
}

// A quoted name reaches one planet and `*owner=0` reaches every planet with that owner. The
// planets outside the group are compared as well, so a selector that matched too much fails here.
TEST(DataSet, SelectorsReachPlanetsByNameAndByOwnerGroup) {
  DemoGame g;
  Json before = Dump(g.dir, "SAVE1.GAM");
  // The name is taken from the dump, so the test does not depend on what the demo calls its fifth
  // planet. The quotes let the selector hold a name with characters such as blanks or dots.
  const std::string name = before["planets"][4]["name"];
  ProgramResult r =
      Edqsr(g.dir, {"--set", "planet:\"" + name + "\".factories=7", "planet:*owner=0.maxPop3=300",
                    "planet:*owner=0.actualPop=300", "SAVE1.GAM"});
  ASSERT_EQ(r.status, 0) << r.err;
  Json after = Dump(g.dir, "SAVE1.GAM");
  EXPECT_EQ(after["planets"][4]["factories"], 7);
  // Counts the planets that took the group's values. The check after the loop needs more than one,
  // since a group of one could not tell a group selector from a selector that stops at its first
  // match.
  int group = 0;
  for (size_t i = 0; i < before["planets"].size(); ++i) {
    const Json& was = before["planets"][i];
    const Json& now = after["planets"][i];
    if (was["owner"] == 0) {
      ++group;
      EXPECT_EQ(now["maxPop3"], 300);
      EXPECT_EQ(now["actualPop"], 300);
    } else {
      EXPECT_EQ(now["maxPop3"], was["maxPop3"]);
      EXPECT_EQ(now["actualPop"], was["actualPop"]);
    }
  }
  EXPECT_GT(group, 1);
  // What it printed is what --diff of the two files says.
  g.dir.Write("OLD.GAM", g.original);
  // For --diff, status 1 means that the files differ. The diff sees only the two files and knows
  // nothing of the assignments, so equal output means that the report of --set does not depend on
  // the order in which they were given.
  ProgramResult d = Edqsr(g.dir, {"--diff", "OLD.GAM", "SAVE1.GAM"});
  EXPECT_EQ(d.status, 1);
  EXPECT_EQ(d.out, r.out);
}

TEST(DataSet, RefusalsNameTheProblemAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    // 2 is for a command line, selector or value that cannot be used; 1 is for a save that --set
    // or --dump cannot take. With --diff a missing file gives 2, because 1 already means that the
    // files differ.
    int status;
    std::string message;
  };
  // Field keys are matched with their letter case, so `actualpop` is unknown, although names of
  // records and of table values are not. Several messages are checked with the list of choices
  // they offer, such as the range of planet numbers, so a change to the demo's planet count or to
  // the keys shows up here.
  const std::vector<Case> cases = {
      {{"--set", "planet:1.actualpop=5", "SAVE1.GAM"}, 2, "unknown planet field \"actualpop\""},
      {{"--set", "planet:999.owner=0", "SAVE1.GAM"}, 2, "no planet 999 (the saved game has planets 1-108)"},
      {{"--set", "planet:Nowhere.owner=0", "SAVE1.GAM"}, 2, "no planet named \"Nowhere\""},
      {{"--set", "planet:*owner=9.owner=0", "SAVE1.GAM"}, 2, "no planet has owner 9"},
      {{"--set", "planet:1.owner=12abc", "SAVE1.GAM"},
       2,
       "not a number, nor a name of the field's table, nor arithmetic on the planet's fields: \"12abc\""},
      {{"--set", "design:1.armour=PAPER", "SAVE1.GAM"},
       2,
       "not a number, nor a name of the field's table, nor arithmetic on the design's fields: \"PAPER\""},
      // A planet's shield is a number: the design shields' names are not its values.
      {{"--set", "planet:1.shield=CLASS II", "SAVE1.GAM"},
       2,
       "not a number, nor a name of the field's table"},
      {{"--set", "planet:1.shield=1e", "SAVE1.GAM"},
       2,
       "not a number, nor a name of the field's table, nor arithmetic on the planet's fields: \"1e\""},
      {{"--set", "treasury=", "SAVE1.GAM"}, 2, "not a number"},
      {{"--set", "design:7.armour=1", "SAVE1.GAM"}, 2, "no design 7 (designs 1-6)"},
      {{"--set", "research:Alchemy.tech=3", "SAVE1.GAM"}, 2, "unknown research field \"Alchemy\""},
      {{"--set", "money=5", "SAVE1.GAM"}, 2, "unknown field \"money\""},
      {{"--set", "planet:1.name=\xE2\x82\xAC", "SAVE1.GAM"},
       2,
       "character the PC character set does not have"},
      {{"--set", "planet:1.name= 9lives", "SAVE1.GAM"}, 2, "a planet name begins with a letter"},
      // A good assignment before a bad one is not written either.
      {{"--set", "treasury=5", "planet:1.owner=x", "SAVE1.GAM"},
       2,
       "planet:1.owner=x: not a number, nor a name"},
      {{"--set", "SAVE1.GAM"}, 2, "--set takes FIELD=VALUE"},
      // A slip on the command line is status 2 before any file is opened.
      {{"--set", "SAVE1.GAM", "treasury=1"}, 2, "SAVE1.GAM: no value"},
      {{"--set", "treasury=1", "planet:1.owner=2"}, 2, "the saved game goes last"},
      {{"--set", "planet:1.owner", "MISSING.GAM"}, 2, "no value: \"planet:1.owner\""},
      {{"--set", "research:1.name=x", "SAVE1.GAM"}, 2, "unknown research field \"name\" (fields: tech,"},
      {{"--set", "planet:1.name+=x", "SAVE1.GAM"}, 2, "a name takes =, not +="},
      {{"--set", "planet:1.owner=owner/0", "SAVE1.GAM"}, 2, "division by zero"},
      {{"--set", "planet:*owner=0,planetType=99.owner=1", "SAVE1.GAM"},
       2,
       "no planet has owner 0 and planetType 99"},
      {{"--set", "treasury=5", "SHORT.GAM"}, 1, "SHORT.GAM: not a saved game (100 bytes, at least 50600"},
      {{"--set", "treasury=5", "MISSING.GAM"}, 1, "MISSING.GAM: No such file or directory"},
      {{"--set", "treasury=5", "FOLDER.GAM"}, 1, "FOLDER.GAM: Is a directory"},
      {{"--dump", "SHORT.GAM"}, 1, "not a saved game"},
      {{"--dump", "--format", "csv", "SAVE1.GAM"}, 2, "--format csv needs --table"},
      {{"--diff", "SAVE1.GAM", "MISSING.GAM"}, 2, "MISSING.GAM: No such file or directory"},
      {{"--diff", "SAVE1.GAM"}, 2, "--diff takes two saved games"},
      {{"--dry-run", "SAVE1.GAM"}, 2, "--dry-run goes with --set or --apply"},
      {{"--diff", "--dry-run", "A", "B"}, 2, "--dry-run goes with --set or --apply, not --diff"},
      {{"--dump", "--keys", "Esc", "SAVE1.GAM"}, 2, "do not go with --dump"},
  };
  // The cases share one directory because none of them may write. The save is compared after every
  // case, so a refusal that did write is reported at its own case and not at a later one.
  DemoGame g;
  g.dir.Write("SHORT.GAM", std::vector<uint8_t>(100, 'A'));
  std::filesystem::create_directory(g.dir.File("FOLDER.GAM"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ProgramResult r = Edqsr(g.dir, c.args);
    EXPECT_EQ(r.status, c.status);
    // The messages are put together from parts; this catches a message in which two parts both
    // bring the word "field".
    EXPECT_EQ(r.err.find("field field"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(g.dir.Read("SAVE1.GAM"), g.original);
    EXPECT_EQ(g.dir.Read("SHORT.GAM"), std::vector<uint8_t>(100, 'A'));
  }
}

// Names as the player typed them, selectors without letter case, one record named twice refused.
TEST(DataSet, NamesAndSelectors) {
  DemoGame g;
  // Ten letters are the longest name used here that still leaves one byte of the 11-byte field.
  // The checks below show that byte 10 is stored as a blank while the dump gives the name without
  // it.
  ASSERT_EQ(Edqsr(g.dir, {"--set", "planet:1.name=Tenletters", "design:2.name=Vexmoor", "SAVE1.GAM"}).status,
            0);
  Json d = Dump(g.dir, "SAVE1.GAM");
  EXPECT_EQ(d["planets"][0]["name"], "Tenletters");  // the blank stored after ten letters is not the name
  EXPECT_EQ(g.dir.Read("SAVE1.GAM")[10], ' ');
  const std::string first = d["designs"][0]["name"];
  struct Case {
    std::string assignment;
    int status;
    std::string expected;  // on stderr for a refusal, else the start of the change
  };
  // Each case is a dry run, so the names set above hold for all of them. A name matches in any
  // letter case, and the planet's also with the stored blank at its end. The last case gives
  // design 2 the name of design 1: that is allowed, since two designs may share a name.
  const std::vector<Case> cases = {
      {"planet:\"Tenletters \".owner=4", 0, "planet 1 Tenletters: owner "},
      {"planet:tenLETTERS.owner=4", 0, "planet 1 Tenletters: owner "},
      {"design:\"vexMOOR\".drive=1", 0, "design 2 Vexmoor: drive "},
      {"research:CONSTRUCTION.pointsLeft=7", 0, "research Construction: pointsLeft "},
      {"design:2.name=" + first, 0, "design 2 Vexmoor: name "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    ProgramResult r = Edqsr(g.dir, {"--set", "--dry-run", c.assignment, "SAVE1.GAM"});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(r.out.starts_with(c.expected)) << r.out;
  }
  // Now the shared name is really written. From here on a selector by that name fits two designs,
  // and --set must refuse it with both numbers instead of taking the first.
  ASSERT_EQ(Edqsr(g.dir, {"--set", "design:2.name=" + first, "SAVE1.GAM"}).status, 0);
  ProgramResult twice = Edqsr(g.dir, {"--set", "design:\"" + first + "\".drive=1", "SAVE1.GAM"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_NE(twice.err.find("designs 1 and 2 are both named"), std::string::npos) << twice.err;
}

// Values worked out per record: fields, arithmetic, rounding halves to even, the ranges.
TEST(DataSet, ExpressionsAreWorkedOutPerRecordAndRoundedAsTheScreensRound) {
  DemoGame g;
  // Fixes the operands for the cases below: maxPop3 is 5, maxPop2 is 7 and notes is 0. Odd numbers
  // are needed so that halving them falls exactly between two whole numbers.
  ASSERT_EQ(
      Edqsr(g.dir, {"--set", "planet:12.maxPop3=5", "planet:12.maxPop2=7", "planet:12.notes=0", "SAVE1.GAM"})
          .status,
      0);
  struct Case {
    std::string assignment;
    std::string key;
    int expected;
    std::string note;
  };
  // The two halves together settle the rounding: 2.5 gives 2 and 3.5 gives 4, where rounding up
  // would give 3 and 4 and cutting off 2 and 3. The product of 5 and 10000 is 50000, kept at
  // 32767, and 0 + 9 is kept at 6. The range is applied to the result; (5 + 2) * 3 - 1 = 20 also
  // shows the brackets and the precedence.
  const std::vector<Case> cases = {
      {"actualPop=maxPop3/2", "actualPop", 2, ""},  // 2.5: the even neighbour
      {"actualPop=maxPop2/2", "actualPop", 4, ""},  // 3.5
      {"factories=(maxPop3 + 2) * 3 - 1", "factories", 20, ""},
      {"shield=-maxPop3", "shield", -5, ""},
      {"missileBases=maxPop3*10000", "missileBases", 32767, "kept in -32768..32767"},
      {"notes+=9", "notes", 6, "kept in 0..6"},
      {"planetType=maxPop2", "planetType", 7, ""},
      {"xpos=1.5e1", "xpos", 15, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    ProgramResult r =
        Edqsr(g.dir, {"--set", "--dry-run", "--format", "json", "planet:12." + c.assignment, "SAVE1.GAM"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json d = Json::parse(r.out);
    // A field that already holds the new value is no change and would leave the list empty, so
    // each expected value has to differ from what the demo's planet 12 holds.
    ASSERT_EQ(d["changes"].size(), 1u) << r.out;
    EXPECT_EQ(d["changes"][0]["field"], c.key);
    EXPECT_EQ(d["changes"][0]["new"], c.expected);
    if (c.note.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    }
  }
}

// Each planet command of the screens and its one-line equivalent give the same bytes: on planet 5, whose
// maximum population is raised so that a factory product passes the 16-bit range.
TEST(DataSet, EachPlanetCommandHasAnAssignmentThatWritesTheSameBytes) {
  DemoGame g;
  // The group commands act on the planets of planet 5's owner. The owner is read from the dump, so
  // the selector names the same group as the screen whatever owner the demo gives that planet.
  const std::string owner = std::to_string(Dump(g.dir, "SAVE1.GAM")["planets"][4]["owner"].get<int>());
  const std::string group = "planet:*owner=" + owner + ".";
  // Starting values chosen so that the commands have something to change and some meet a limit:
  // 7000 * 3 = 21000 fits in 16 bits, while 7000 * 5 = 35000 and 7000 * 9 = 63000 do not, nor does
  // 20000 * 2. Notes of 3 leave room for a step either way, and 10 factories in the whole group
  // let the keys that clear them show an effect.
  ASSERT_EQ(Edqsr(g.dir, {"--set", "planet:5.maxPop3=7000", "planet:5.missileBases=20000",
                          "planet:5.actualPop=50", "planet:5.notes=3", group + "factories=10", "SAVE1.GAM"})
                .status,
            0);
  const std::vector<uint8_t> start = g.dir.Read("SAVE1.GAM");
  struct Case {
    std::string key;
    std::vector<std::string> assignments;
  };
  // The left side is the key as --keys spells it, with printable characters in quotes; the right
  // side is the set of assignments that must give the same file. Assignments to several fields
  // stand for one key, as with F12, and are passed together so that they are one save.
  const std::vector<Case> cases = {
      {"F11", {"planet:5.actualPop=maxPop3"}},
      {"Ctrl-F11", {group + "actualPop=maxPop3"}},
      {"F12",
       {"planet:5.maxPop1=300", "planet:5.maxPop2=300", "planet:5.maxPop3=300", "planet:5.actualPop=300"}},
      {"Ctrl-F12",
       {group + "maxPop1=300", group + "maxPop2=300", group + "maxPop3=300", group + "actualPop=300"}},
      {"Del", {"planet:5.actualPop=0"}},
      {"\"0\"", {"planet:5.factories=0"}},
      {"\"3\"", {"planet:5.factories=maxPop3*3"}},
      {"\"9\"", {"planet:5.factories=maxPop3*9"}},  // past 32767: kept at it
      {"\"%\"", {group + "factories=maxPop3*5"}},
      {"\")\"", {group + "factories=0"}},
      {"Shift-F10", {"planet:5.missileBases*=2"}},
      {"F6", {"planet:5.stargate=1-stargate"}},  // the demo's stargates are 0 or 1
      {"Ctrl-F6", {group + "stargate=0"}},
      {"Alt-F6", {group + "stargate=1"}},
      {"F1", {"planet:5.planetType-=1"}},
      {"F2", {"planet:5.planetType+=1"}},
      {"F3", {"planet:5.notes-=1"}},
      {"F4", {"planet:5.notes+=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The save is put back before the screen's run and again before the --set run. Both must start
    // from the same bytes, or relative commands such as F2 and `+=1` would be applied one on top
    // of the other.
    g.dir.Write("SAVE1.GAM", start);
    // Enter opens the planet list at its first planet and four Downs lead to the fifth; then comes
    // the command, and Alt-S saves. A change to the list's starting row or order would send the
    // key to another planet than planet 5.
    ProgramResult screen =
        Edqsr(g.dir, {"--no-backup", "--keys", "Enter Down Down Down Down " + c.key + " Alt-S", "SAVE1.GAM"});
    ASSERT_EQ(screen.status, 0) << screen.err;
    const std::vector<uint8_t> byScreen = g.dir.Read("SAVE1.GAM");
    // Without this, a key that did nothing and an assignment that did nothing would count as
    // equal.
    EXPECT_TRUE(byScreen != start);
    g.dir.Write("SAVE1.GAM", start);
    std::vector<std::string> args = {"--set", "--no-backup"};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    args.push_back("SAVE1.GAM");
    ProgramResult set = Edqsr(g.dir, args);
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(g.dir.Read("SAVE1.GAM"), byScreen);
  }
}

// The faults of the first round, each as it was met.
TEST(DataSet, StoredValuesTheScreensShowOtherwise) {
  DemoGame g;
  // A stargate of 2 is stored as 2 ("No" on the screen), not made a gate.
  ProgramResult gate = Edqsr(g.dir, {"--set", "planet:3.stargate=2", "SAVE1.GAM"});
  ASSERT_EQ(gate.status, 0) << gate.err;
  // Planet 3 begins after two records and its stargate word is at 100 within the record. The bytes
  // are read directly because the point is the stored number, not how a dump or a screen presents
  // it.
  EXPECT_EQ(Word(g.dir.Read("SAVE1.GAM"), 2 * kPlanetRecordSize + 100), 2);
  EXPECT_NE(gate.err.find("show stargate in full only from 0 to 1"), std::string::npos) << gate.err;
  // Values past what the screens show are stored and noted; values inside are not.
  ProgramResult wide = Edqsr(
      g.dir, {"--set", "planet:1.maxPop3=1000", "planet:1.owner=9", "planet:1.maxPop2=999", "SAVE1.GAM"});
  ASSERT_EQ(wide.status, 0) << wide.err;
  EXPECT_NE(
      wide.err.find(
          "planet:1.maxPop3=1000: 1000 is stored, but the screens show maxPop3 in full only from -99 to 999"),
      std::string::npos)
      << wide.err;
  EXPECT_NE(wide.err.find("planet:1.owner=9: 9 is stored"), std::string::npos) << wide.err;
  // 999 is the last value shown in full, so it must bring no note, while 1000 in the same command
  // does. The pair fixes the limit as inclusive.
  EXPECT_EQ(wide.err.find("maxPop2"), std::string::npos) << wide.err;
  // The screens' name for "nothing" is taken, and dumped, as they show it.
  ASSERT_EQ(
      Edqsr(g.dir, {"--set", "design:2.special1=NONE", "design:2.weaponType1=none", "SAVE1.GAM"}).status, 0);
  Json d = Dump(g.dir, "SAVE1.GAM");
  EXPECT_EQ(d["designs"][1]["special1Name"], "NONE");
  EXPECT_EQ(d["designs"][1]["weaponType1Name"], "NONE");
  // The keys of 0.1 for the two unnamed words still set them.
  ASSERT_EQ(Edqsr(g.dir, {"--set", "planet:2.dunno1=11", "planet:2.dunno2=12", "SAVE1.GAM"}).status, 0);
  d = Dump(g.dir, "SAVE1.GAM");
  // The older keys are accepted as input, but the dump writes each word under its present key
  // alone. A script that sets by the old key has to read the value back by the new one.
  EXPECT_EQ(d["planets"][1]["word34"], 11);
  EXPECT_EQ(d["planets"][1]["sortKey9"], 12);
}

TEST(DataDiff, ItselfIsEqualAndAChangeIsListedExactly) {
  DemoGame g;
  // The same file under two spellings: status 0 and no output mean equal, as with diff(1). Each
  // later comparison relies on status 1 for files that differ.
  ProgramResult same = Edqsr(g.dir, {"--diff", "SAVE1.GAM", "save1.gam"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");

  const std::string name = Dump(g.dir, "SAVE1.GAM")["planets"][11]["name"];
  const int pop = Word(g.original, kPlanet12 + 58);
  // The line is built from the dump's name and from the word read out of the original bytes. It
  // serves for the dry run and for the real diff, so both must word a change in the same way.
  const std::string line = "planet 12 " + name + ": actualPop " + std::to_string(pop) + " -> 135\n";

  // A dry run prints the change and writes nothing.
  ProgramResult dry = Edqsr(g.dir, {"--set", "--dry-run", "planet:12.actualPop=135", "SAVE1.GAM"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, line);
  EXPECT_EQ(g.dir.Read("SAVE1.GAM"), g.original);

  g.dir.Write("OLD.GAM", g.original);
  ASSERT_EQ(Edqsr(g.dir, {"--set", "planet:12.actualPop=135", "SAVE1.GAM"}).status, 0);
  // Bytes outside the known fields: one in planet 12's unused bytes, two past every region.
  std::vector<uint8_t> bytes = g.dir.Read("SAVE1.GAM");
  // Flipping a bit makes sure that the byte differs whatever it held. These three bytes belong to
  // no field, so they may not appear as changes; they are counted by region, one in the planet
  // table and two in the rest of the file, which also covers the singular and the plural wording.
  bytes[kPlanet12 + 20] ^= 1;
  bytes[55000] ^= 1;
  bytes[55001] ^= 1;
  g.dir.Write("SAVE1.GAM", bytes);
  ProgramResult d = Edqsr(g.dir, {"--diff", "OLD.GAM", "SAVE1.GAM"});
  EXPECT_EQ(d.status, 1);
  EXPECT_EQ(d.out, line + "planet table: 1 other byte differs\nrest of the file: 2 other bytes differ\n");

  Json j = Json::parse(Edqsr(g.dir, {"--diff", "--format", "json", "OLD.GAM", "SAVE1.GAM"}).out);
  EXPECT_EQ(j["equal"], false);
  // The bytes outside the fields are kept apart from `changes`, which holds the one field that was
  // set. That list is what --apply works from.
  ASSERT_EQ(j["changes"].size(), 1u);
  // JSON objects compare equal whatever the order of their keys, so this fixes the keys and the
  // values, and that there are no others, but not the order in which they are written.
  EXPECT_EQ(j["changes"][0], Json({{"record", "planet"},
                                   {"number", 12},
                                   {"name", name},
                                   {"field", "actualPop"},
                                   {"old", pop},
                                   {"new", 135}}));
  EXPECT_EQ(j["otherBytes"][0], Json({{"region", "planet table"}, {"bytes", 1}}));

  // A name changed and a byte after its NUL: both told. Byte 11 is carried, not part of the name.
  std::vector<uint8_t> renamed = g.dir.Read("SAVE1.GAM");
  const size_t planet7 = 6 * kPlanetRecordSize;
  const std::string shorter = "Ab";
  // Clears bytes 0 to 9 and writes "Ab", so the name ends at the zero in byte 2. The 'x' in byte 5
  // then lies behind that end, and with byte 11 makes the two other bytes expected below; the name
  // itself is told as a change of its own.
  std::fill(renamed.begin() + planet7, renamed.begin() + planet7 + 10, 0);
  std::copy(shorter.begin(), shorter.end(), renamed.begin() + planet7);
  renamed[planet7 + 5] = 'x';
  renamed[planet7 + 11] ^= 0x40;
  // Both bytes FF make the stored word -1, which no table of planet types can hold.
  renamed[kPlanet12 + 32] = 0xFF;  // a planet type outside the table: its name is null
  renamed[kPlanet12 + 33] = 0xFF;
  g.dir.Write("NEW.GAM", renamed);
  ProgramResult n = Edqsr(g.dir, {"--diff", "SAVE1.GAM", "NEW.GAM"});
  EXPECT_NE(n.out.find("planet 7 "), std::string::npos) << n.out;
  EXPECT_NE(n.out.find(": name "), std::string::npos) << n.out;
  EXPECT_NE(n.out.find("planet table: 2 other bytes differ\n"), std::string::npos) << n.out;
  // The files are given the other way round, so the value outside the table is the old one:
  // `oldName` has to be null while `newName` is a text.
  Json outside = Json::parse(Edqsr(g.dir, {"--diff", "--format", "json", "NEW.GAM", "SAVE1.GAM"}).out);
  // Makes sure that the planetType change was in the list at all; without it the loop would pass
  // on an empty one.
  bool seen = false;
  for (const Json& c : outside["changes"]) {
    if (c["field"] != "planetType") continue;
    seen = true;
    EXPECT_EQ(c["oldName"], nullptr);
    EXPECT_TRUE(c["newName"].is_string()) << c;
  }
  EXPECT_TRUE(seen);

  // The shapes of diff(1) and git: counts, names, the status alone.
  ProgramResult stat = Edqsr(g.dir, {"--diff", "--stat", "OLD.GAM", "SAVE1.GAM"});
  EXPECT_EQ(stat.status, 1);
  const std::string label = "planet 12 " + name;
  // The first column is as wide as the longest label in the output, either the planet's or "rest
  // of the file". The shorter "planet table" is filled up with blanks, so the bars stand below
  // each other.
  const size_t width = std::max(label.size(), std::string("rest of the file").size());
  // Builds one expected line of --stat. A label must not be longer than `width`, because the
  // subtraction is unsigned.
  auto row = [&](const std::string& l, const std::string& v) {
    return " " + l + std::string(width - l.size(), ' ') + " | " + v + "\n";
  };
  // The closing line adds up the regions: 1 byte in the planet table and 2 in the rest make 3
  // other bytes.
  EXPECT_EQ(stat.out, row(label, "1") + row("planet table", "1 other byte") +
                          row("rest of the file", "2 other bytes") +
                          " 1 record changed, 1 field, 3 other bytes\n");
  ProgramResult names = Edqsr(g.dir, {"--diff", "--name-only", "OLD.GAM", "SAVE1.GAM"});
  EXPECT_EQ(names.out, "planet 12 " + name + "\nplanet table\nrest of the file\n");
  // OLD.GAM against itself gives 0 and against the changed save 1, with nothing on either stream,
  // so a script can go by the status alone.
  for (const char* a : {"OLD.GAM", "SAVE1.GAM"}) {
    ProgramResult quiet = Edqsr(g.dir, {"--diff", "--quiet", "OLD.GAM", a});
    EXPECT_EQ(quiet.status, std::string(a) == "OLD.GAM" ? 0 : 1);
    EXPECT_EQ(quiet.out + quiet.err, "");
  }
  // The two options ask for different shapes of output, so together they are refused with 2, a
  // status that cannot be mistaken for "the files differ".
  EXPECT_EQ(Edqsr(g.dir, {"--diff", "--stat", "--quiet", "OLD.GAM", "SAVE1.GAM"}).status, 2);

  // A field with a table carries the names the screens show beside the numbers.
  ProgramResult named = Edqsr(g.dir, {"--set", "--dry-run", "planet:12.planetType=Arid", "SAVE1.GAM"});
  EXPECT_NE(named.out.find(": planetType "), std::string::npos) << named.out;
  EXPECT_TRUE(named.out.ends_with(" -> 10 (Arid)\n")) << named.out;
}

// Past the regions the files are read a piece at a time: bytes on both sides of a piece's end are each
// counted once, up to the end of the shorter file.
TEST(DataDiff, BytesPastTheRegionsAreCountedToTheEndOfTheShorterFile) {
  DemoGame g;
  std::vector<uint8_t> old = g.original, now = g.original;
  // Both files start from the same save and are filled up with zeros to different lengths, so
  // before the bytes below are set they differ in size alone.
  old.resize(300000, 0);
  now.resize(250000, 0);
  // 65535 and 65536 lie on either side of a 64 KiB boundary, 131077 is just past the next one, and
  // 249999 is the last byte of the shorter file. A byte dropped or counted twice at any of these
  // places makes the total differ from 4.
  for (size_t at : {size_t{65535}, size_t{65536}, size_t{131077}, size_t{249999}}) now[at] = 7;
  // At 260000 the shorter file has nothing to compare with, so this byte is not among the 4. The
  // difference in length is told once, on the line with the file sizes.
  old[260000] = 1;  // only in the longer file
  g.dir.Write("OLD.GAM", old);
  g.dir.Write("NEW.GAM", now);
  ProgramResult d = Edqsr(g.dir, {"--diff", "OLD.GAM", "NEW.GAM"});
  EXPECT_EQ(d.status, 1) << d.err;
  EXPECT_EQ(d.out, "file size: 300000 -> 250000 bytes\nrest of the file: 4 other bytes differ\n");
  EXPECT_EQ(Dump(g.dir, "NEW.GAM")["game"]["size"], 250000);
  // A second name of the same file is the same bytes.
  std::filesystem::create_hard_link(g.dir.File("NEW.GAM"), g.dir.File("LINK.GAM"));
  EXPECT_EQ(Edqsr(g.dir, {"--diff", "NEW.GAM", "LINK.GAM"}).status, 0);
}

TEST(DataDump, OneRecordOrSomeKeysAtATime) {
  DemoGame g;
  const Json all = Dump(g.dir, "SAVE1.GAM");
  const std::string design = all["designs"][2]["name"];
  Json one = Json::parse(Edqsr(g.dir, {"--dump", "planet:12", "SAVE1.GAM"}).out);
  EXPECT_EQ(one["formatVersion"], 1);
  ASSERT_EQ(one["planets"].size(), 1u);
  EXPECT_EQ(one["planets"][0], all["planets"][11]);
  // A selector limits the document to its own kind of record. The other sections are left out
  // altogether, not written as empty lists.
  EXPECT_FALSE(one.contains("designs") || one.contains("treasury") || one.contains("research"));
  std::string upper = design;
  // The design is asked for in capitals, so the number 3 below shows that a quoted name is matched
  // without letter case in --dump as it is in --set.
  for (char& ch : upper) ch = AsciiUpper(ch);
  one = Json::parse(Edqsr(g.dir, {"--dump", "design:\"" + upper + "\"", "SAVE1.GAM"}).out);
  ASSERT_EQ(one["designs"].size(), 1u);
  EXPECT_EQ(one["designs"][0]["number"], 3);
  EXPECT_EQ(Json::parse(Edqsr(g.dir, {"--dump", "treasury", "SAVE1.GAM"}).out)["treasury"], all["treasury"]);

  // `dunno2` is asked for by its old key and has to come back as `sortKey9`, so --fields takes the
  // same old keys as --set.
  const Json some = Json::parse(
      Edqsr(g.dir, {"--dump", "--fields", "number,maxPop3,dunno2", "planet:*owner=0", "SAVE1.GAM"}).out);
  size_t owned = 0;
  for (const Json& p : all["planets"]) owned += p["owner"] == 0;
  ASSERT_EQ(some["planets"].size(), owned);
  for (const Json& p : some["planets"]) {
    EXPECT_EQ(p.size(), 3u) << p;
    // With a selector, a planet's place in the list no longer tells its number. The number is
    // therefore among the fields asked for, and less one it is the index in the full dump.
    EXPECT_EQ(p["maxPop3"], all["planets"][p["number"].get<int>() - 1]["maxPop3"]);
    EXPECT_TRUE(p.contains("sortKey9")) << p;
  }
  ProgramResult csv =
      Edqsr(g.dir, {"--dump", "--format=csv", "--fields=name,owner", "planet:*owner=0", "SAVE1.GAM"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(csv.out.starts_with("name,owner\r\n")) << csv.out;
  // One line for each planet of owner 0 and one for the header. The last row ends with a line
  // break as well, or the count would be one short.
  EXPECT_EQ(size_t(std::count(csv.out.begin(), csv.out.end(), '\n')), owned + 1);

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Every case ends with status 2, also where each option is good by itself: --fields needs a
  // single kind of record to choose keys from, and a table of designs cannot hold a planet.
  const std::vector<Case> refused = {
      {{"--dump", "planet:999", "SAVE1.GAM"}, "no planet \"999\""},
      {{"--dump", "moon:1", "SAVE1.GAM"}, "unknown selector \"moon:1\""},
      {{"--dump", "--fields", "owner,bogus", "planet:1", "SAVE1.GAM"},
       "unknown key \"bogus\" (keys: number, name,"},
      {{"--dump", "--fields", "owner", "SAVE1.GAM"}, "--fields needs one kind of record"},
      {{"--dump", "--format", "csv", "--table", "designs", "planet:1", "SAVE1.GAM"},
       "does not hold planet:1"},
      {{"--dump", "--fields", "owner", "--stat", "planet:1", "SAVE1.GAM"},
       "--stat goes with --diff, not --dump"},
  };
  for (const Case& c : refused) {
    ProgramResult r = Edqsr(g.dir, c.args);
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(DataDump, JsonHoldsTheRecordsFieldsAndTheirTableTexts) {
  DemoGame g;
  Json d = Dump(g.dir, "SAVE1.GAM");
  EXPECT_EQ(d["game"]["size"], g.original.size());
  ASSERT_EQ(d["planets"].size(), size_t(demo::kDemoPlanetCount));
  // The expected values come from the functions that generate the demo's records, not from the
  // saved file. An error in how the dump finds a record or a field therefore cannot be hidden by
  // the same error on the expected side.
  for (int n = 1; n <= demo::kDemoPlanetCount; ++n) {
    const PlanetRecord r = demo::DemoPlanet(1, n);
    const Json& p = d["planets"][n - 1];
    EXPECT_EQ(p["number"], n);
    EXPECT_EQ(p["owner"], GetField(r, demo::planet::kOwner));
    EXPECT_EQ(p["actualPop"], GetField(r, demo::planet::kActualPop));
    EXPECT_EQ(p["maxPop3"], GetField(r, demo::planet::kMaxPop3));
    EXPECT_EQ(p["xpos"], GetField(r, demo::planet::kXpos));
    EXPECT_TRUE(p["name"].is_string() && p["planetTypeName"].is_string());
  }
  GameTables t;
  LoadStaticTables(t);
  for (int n = 1; n <= kDesignCount; ++n) {
    const demo::DesignRecord r = demo::DemoDesign(1, n);
    const Json& s = d["designs"][n - 1];
    const int armour = GetField(r, demo::design::kArmour);
    EXPECT_EQ(s["armour"], armour);
    EXPECT_EQ(s["armourName"], t.armourNames[armour]);
    EXPECT_EQ(s["hitPoints"], GetField(r, demo::design::kHitPoints));
    // The picture is stored counting from 0 and dumped counting from 1: a stored 4 is given as 5.
    EXPECT_EQ(s["pictureNumber"], GetField(r, demo::design::kPicture) + 1);
  }
  EXPECT_EQ(d["treasury"], demo::DemoReserves(1));
  const ResearchRecord research = demo::DemoResearch(1);
  // The fields are numbered from 1 in the tables and from 0 in the JSON list. Six 4-byte point
  // counts fill bytes 24 to 47 of the research record, and the six 2-byte technologies follow from
  // 48; the last of them is at 48 + 2 * 5 = 58.
  for (int f = 1; f <= 6; ++f) {
    EXPECT_EQ(d["research"][f - 1]["fieldName"], t.techFieldNames[f]);
    EXPECT_EQ(d["research"][f - 1]["tech"], GetField(research, Field{48 + 2 * (f - 1), 2}));
    EXPECT_EQ(d["research"][f - 1]["pointsLeft"], GetField(research, Field{24 + 4 * (f - 1), 4}));
  }
}

TEST(DataDump, CsvQuotesNamesWithCommasAndQuotes) {
  TempDir dir;
  demo::WriteFileBytes(dir.File("G.GAM"), demo::SaveWithPlanets({"Ab,cd", "Qu\"ote", "Plain"}));
  ProgramResult r = Edqsr(dir, {"--dump", "--format", "csv", "--table", "planets", "G.GAM"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  // Splits at each CR LF and keeps only lines that end with one. A last row without it would be
  // dropped, and the count of four, a header and three planets, would fail.
  for (size_t at = 0, end; (end = r.out.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(r.out.substr(at, end - at));
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_TRUE(lines[0].starts_with("number,name,owner,xpos,ypos,actualPop,")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("1,\"Ab,cd\",0,")) << lines[1];
  // A quote within a cell is doubled and the cell put in quotes, so Qu"ote becomes "Qu""ote". A
  // name with neither comma nor quote stays bare, as the next row shows.
  EXPECT_TRUE(lines[2].starts_with("2,\"Qu\"\"ote\",0,")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("3,Plain,0,")) << lines[3];
  for (const char* table : {"designs", "ships", "research"}) {
    ProgramResult t = Edqsr(dir, {"--dump", "--format=csv", "--table=" + std::string(table), "G.GAM"});
    EXPECT_EQ(t.status, 0) << t.err;
    // Each of these tables has six records, which with the header makes seven lines.
    EXPECT_EQ(std::count(t.out.begin(), t.out.end(), '\n'), 7) << table;
  }
}

// Saves whose every field is out of every table, and noise: numbers always, null for the names (an empty
// CSV cell), valid JSON, no crash.
TEST(DataDump, HostileSavesGiveNumbersAndNullNames) {
  TempDir dir;
  // With every byte FF each signed word reads as -1, which is below the first entry of any table.
  std::vector<uint8_t> ones(kMinSaveGameSize, 0xFF);
  ones[0] = 'Z';
  ones[1] = 0x07;   // a control byte and high bytes in the name
  ones[25000] = 0;  // between the records: a saved game, not a text
  dir.Write("ONES.GAM", ones);
  // The 17 bytes above the minimum size make the file longer than the least that is accepted, so
  // noise is read past that point too.
  dir.Write("NOISE.GAM", demo::Filler(kMinSaveGameSize + 17, 99));
  Json d = Dump(dir, "ONES.GAM");
  EXPECT_EQ(d["planets"][0]["planetType"], -1);
  EXPECT_EQ(d["planets"][0]["planetTypeName"], nullptr);
  // The name fills its 11 bytes without a zero to end it, so reading must stop at the field's
  // width. In the PC character set 07 is a bullet and FF a no-break space: Z, one bullet and nine
  // spaces make eleven.
  EXPECT_EQ(d["planets"][0]["name"], "Z\u2022\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0");
  EXPECT_EQ(d["designs"][0]["armourName"], nullptr);
  EXPECT_EQ(d["designs"][0]["armourBonus"], -1);  // as the design screen shows them
  EXPECT_EQ(d["designs"][0]["defaultHits"], 0);
  EXPECT_EQ(d["designs"][0]["pictureColour"], nullptr);
  const std::string csv = Edqsr(dir, {"--dump", "--format=csv", "--table=planets", "ONES.GAM"}).out;
  EXPECT_NE(csv.find(",-1,,-1,,-1,,"), std::string::npos) << csv;  // planetType, growth, notes
  // The technology is an exception to the null names: for a number outside its table the dump
  // gives this built-in text.
  EXPECT_EQ(d["research"][0]["techName"], "Advanced Tech?");
  EXPECT_NO_THROW(Dump(dir, "NOISE.GAM"));
  EXPECT_EQ(Edqsr(dir, {"--diff", "ONES.GAM", "NOISE.GAM"}).status, 1);
  // Values outside the tables elsewhere in the file do not stop an assignment. The new owner is
  // read back with a second dump, so the save still has to be accepted after the write.
  ProgramResult s = Edqsr(dir, {"--set", "planet:1.owner=2", "design:6.name=Zed", "ONES.GAM"});
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(Dump(dir, "ONES.GAM")["planets"][0]["owner"], 2);
}

}  // namespace

namespace {

// The data commands in this process, on a file system a test can fail or change under them.
RunOutcome RunData(FileSystem& fs, const std::vector<std::string>& args, const std::string& input = "") {
  // The option parser takes pointers to changeable characters, so the arguments are copied. `argv`
  // points into these strings, and they have to stay unmoved until the command has run.
  std::vector<std::string> copy = args;
  // The program's name takes place 0, as in a real argument list; the loop below starts at 1 for
  // that reason.
  std::vector<char*> argv{const_cast<char*>("edqsr")};
  for (std::string& a : copy) argv.push_back(a.data());
  DataCommand command;
  std::vector<std::string> names;
  const int argc = static_cast<int>(argv.size());
  // What the parser does not take as an option is kept, in order, as a name. The order matters,
  // since the saved game goes last.
  for (int i = 1; i < argc; ++i)
    if (!command.TakeOption(argc, argv.data(), i)) names.push_back(argv[static_cast<size_t>(i)]);
  return command.Run(fs, names, true, [&] { return input; });
}

TEST(DataSet, ASaveChangedByAnotherProgramMeanwhileIsNotOverwritten) {
  DemoGame g;
  const std::string save = g.dir.File("SAVE1.GAM");
  FaultyFileSystem fs;
  // A dry run loads the save and stops before writing, so its count of identify calls is the
  // number a load needs. Measuring it keeps the test from depending on how loading is done inside.
  ASSERT_EQ(RunData(fs, {"--set", "--dry-run", "treasury=5", save}).status, 0);
  const int identifiesToLoad = fs.Calls(FaultyFileSystem::Call::kIdentify);
  FaultyFileSystem changing;
  std::vector<uint8_t> theirs = g.original;
  theirs[kReservesOffset] ^= 0x55;  // the game saves a new treasury between the load and the write
  // The first identify call after those of the load is the moment to step in: the file is then
  // replaced by the other program's version. Comparing with == makes the replacement happen once,
  // so later calls do not write the file again.
  changing.onCall = [&](FaultyFileSystem::Call call, int n) {
    if (call == FaultyFileSystem::Call::kIdentify && n == identifiesToLoad + 1)
      g.dir.Write("SAVE1.GAM", theirs);
  };
  RunOutcome o = RunData(changing, {"--set", "treasury=5", save});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("SAVE1.GAM was changed by another program"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("nothing was written"), std::string::npos) << o.err;
  // The other program's treasury must survive, and so must the rest of its file. A command that
  // wrote its own copy first and noticed the change afterwards would fail here.
  EXPECT_EQ(g.dir.Read("SAVE1.GAM"), theirs);
}

// A --set over several regions is one save: one backup, one journal, then the regions; a failure in the
// last region's write leaves the whole file as it was.
TEST(DataSet, SeveralRegionsAreOneSaveAllOrNothing) {
  DemoGame g;
  const std::string save = g.dir.File("SAVE1.GAM");
  const std::vector<std::string> threeRegions = {"--set", "planet:12.actualPop=135", "treasury=5",
                                                 "design:2.hitPoints=9", save};
  FaultyFileSystem counting;
  ASSERT_EQ(RunData(counting, threeRegions).status, 0);
  EXPECT_EQ(counting.Calls(FaultyFileSystem::Call::kRemove), 1);  // one journal, removed once
  // The number of writes in a run without faults is also the number of the last write. It is
  // measured, so the test keeps hitting the last region if the backup or the journal comes to need
  // more writes.
  const int writes = counting.Calls(FaultyFileSystem::Call::kWrite);

  // The save is put back and the backup removed, so that the second run starts from the same state
  // as the counted one. If it made fewer or more writes, the fault below would strike another
  // write than the last.
  g.dir.Write("SAVE1.GAM", g.original);
  std::filesystem::remove(save + ".bak");
  FaultyFileSystem full;
  // Only this one write fails. The writes after it succeed, which is what allows the old bytes to
  // be put back over the regions already written.
  full.FailNth(FaultyFileSystem::Call::kWrite, writes, ENOSPC);  // the design region, written last
  RunOutcome o = RunData(full, threeRegions);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("the old bytes were put back"), std::string::npos) << o.err;
  // Nothing may be reported as changed when the save did not take place; the report must wait
  // until the write has succeeded.
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(g.dir.Read("SAVE1.GAM"), g.original);
}

TEST(DataSet, AssignmentsFromAFileAndFromStandardInput) {
  DemoGame g;
  // Holds what the reader of such a file has to pass over: a comment line, an empty line, blanks
  // around an assignment and a carriage return before the line's end.
  WriteText(g.dir, "EDITS.TXT", "# the start of a turn\n\n  treasury=77  \r\nplanet:2.owner=3\n");
  const std::string save = g.dir.File("SAVE1.GAM");
  // The assignments come from three places in one command: a file by @, standard input by -, and
  // the command line itself. Each sets a different field or planet, so the checks below show which
  // source was lost if one is.
  RunOutcome o =
      RunData(SystemFileSystem(), {"--set", "@" + g.dir.File("EDITS.TXT"), "-", "planet:4.owner=1", save},
              "planet:3.owner=2\n");
  ASSERT_EQ(o.status, 0) << o.err;
  const Json d = Dump(g.dir, "SAVE1.GAM");
  EXPECT_EQ(d["treasury"], 77);
  EXPECT_EQ(d["planets"][1]["owner"], 3);
  EXPECT_EQ(d["planets"][2]["owner"], 2);
  EXPECT_EQ(d["planets"][3]["owner"], 1);

  // The first line is good and the second has no value. The message must name the file and the
  // line, and the good line must not be written either.
  WriteText(g.dir, "BAD.TXT", "treasury=1\nplanet:2.owner\n");
  const std::vector<uint8_t> before = g.dir.Read("SAVE1.GAM");
  for (const auto& [args, message] :
       {std::pair<std::vector<std::string>, std::string>{{"--set", "@BAD.TXT", "SAVE1.GAM"},
                                                         "BAD.TXT line 2: planet:2.owner: no value"},
        {{"--set", "@NONE.TXT", "SAVE1.GAM"}, "@NONE.TXT: cannot be read"}}) {
    ProgramResult r = Edqsr(g.dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  EXPECT_EQ(g.dir.Read("SAVE1.GAM"), before);
}

// A turn's changes made again in another saved game, where the fields still hold what the diff says.
TEST(DataApply, MatchingChangesAreMadeAndMismatchesRefusedUnlessForced) {
  DemoGame g;
  // An untouched copy made before the changes, so each field in it still holds what the diff gives
  // as the old value.
  g.dir.Write("OTHER.GAM", g.original);
  ASSERT_EQ(Edqsr(g.dir, {"--set", "planet:12.actualPop=135", "planet:2.name=Vexmoor",
                          "design:3.hitPoints=777", "treasury=77", "SAVE1.GAM"})
                .status,
            0);
  g.dir.Write("OLD.GAM", g.original);
  ProgramResult diff = Edqsr(g.dir, {"--diff", "--format", "json", "OLD.GAM", "SAVE1.GAM"});
  ASSERT_EQ(diff.status, 1);
  WriteText(g.dir, "TURN.JSON", diff.out);

  ProgramResult dry = Edqsr(g.dir, {"--apply", "--dry-run", "TURN.JSON", "OTHER.GAM"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(g.dir.Read("OTHER.GAM"), g.original);
  ProgramResult applied = Edqsr(g.dir, {"--apply", "TURN.JSON", "OTHER.GAM"});
  EXPECT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(applied.out, dry.out);
  // The whole files are compared, so every change of the diff was made and nothing besides. The
  // report of the real run equals that of the dry run for the same reason: both work out the same
  // changes.
  EXPECT_EQ(g.dir.Read("OTHER.GAM"), g.dir.Read("SAVE1.GAM"));

  // Another game where two of the fields hold something else: nothing is written, both are listed.
  g.dir.Write("OTHER.GAM", g.original);
  // Two of the four changed fields now hold something else than the diff's old value. The planet
  // changes still match, yet they are not made either: --apply is all or nothing unless it is
  // forced.
  ASSERT_EQ(Edqsr(g.dir, {"--set", "treasury=5", "design:3.hitPoints=4", "OTHER.GAM"}).status, 0);
  const std::vector<uint8_t> theirs = g.dir.Read("OTHER.GAM");
  ProgramResult refused = Edqsr(g.dir, {"--apply", "TURN.JSON", "OTHER.GAM"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("2 changes of TURN.JSON do not match OTHER.GAM; nothing was written"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("treasury: 5 here, "), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(": 4 here, "), std::string::npos) << refused.err;
  EXPECT_EQ(g.dir.Read("OTHER.GAM"), theirs);
  // With --force the mismatches are still listed, as notes, and the new values are written over
  // them. Both saves then hold the same bytes again, since they differed in nothing but the four
  // fields.
  ProgramResult forced = Edqsr(g.dir, {"--apply", "--force", "TURN.JSON", "OTHER.GAM"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.err.find("applied with --force: treasury: 5 here"), std::string::npos) << forced.err;
  EXPECT_EQ(g.dir.Read("OTHER.GAM"), g.dir.Read("SAVE1.GAM"));

  // From standard input, and documents that are not a diff.
  g.dir.Write("OTHER.GAM", g.original);
  EXPECT_EQ(RunData(SystemFileSystem(), {"--apply", "-", g.dir.File("OTHER.GAM")}, diff.out).status, 0);
  EXPECT_EQ(g.dir.Read("OTHER.GAM"), g.dir.Read("SAVE1.GAM"));
  // A dump is valid JSON with a format version this program knows, so it is the missing list of
  // changes that has it refused. The second document has the list, though empty, and is refused
  // for its version.
  WriteText(g.dir, "DUMP.JSON", Edqsr(g.dir, {"--dump", "SAVE1.GAM"}).out);
  WriteText(g.dir, "V2.JSON", "{\"formatVersion\": 2, \"changes\": []}");
  for (const auto& [file, message] : {std::pair<std::string, std::string>{"DUMP.JSON", "no \"changes\""},
                                      {"V2.JSON", "format version 2"}}) {
    ProgramResult r = Edqsr(g.dir, {"--apply", file, "OTHER.GAM"});
    EXPECT_EQ(r.status, 2) << file;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

// Output that cannot be written is an error: a full disk, a closed stream, a pipe closed by its reader. A
// text file is no saved game, however long: a dump cannot be set into.
TEST(DataDump, OutputThatCannotBeWrittenAndTextFilesEndWithAnError) {
  DemoGame g;
  const std::string edqsr = ShellQuote(EDQSR_BINARY);
  const std::string err = g.dir.File("err.txt");
  const struct {
    const char* what;
    std::string command;
    const char* message;
  } cases[] = {
      {"a full disk", edqsr + " --dump SAVE1.GAM >/dev/full", "(No space left on device)"},
      {"csv, a full disk", edqsr + " --dump --format=csv --table=ships SAVE1.GAM >/dev/full",
       "(No space left on device)"},
      {"--set's report", edqsr + " --set treasury=7 SAVE1.GAM >/dev/full", "(No space left on device)"},
      {"a closed stdout", edqsr + " --dump SAVE1.GAM >&-", "(Bad file descriptor)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The shell is needed here for its redirections. The error stream goes to a file, so the
    // message can be compared whole while standard output is failing.
    int raw = std::system(
        ("cd " + ShellQuote(g.dir.Path()) + " && " + c.command + " 2>" + ShellQuote(err)).c_str());
    // A program ended by a signal has no exit status; -1 then stands for it and cannot equal the
    // expected 2.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(ReadText(err), std::string("edqsr: cannot write to standard output ") + c.message + "\n");
  }
  // The status of a pipeline is that of its last command, here head, so the program's own status
  // is written to a file from inside the braces. A program killed by the broken pipe would leave
  // 141 there (128 and signal 13); 2 shows that it met the failed write itself and ended in order.
  int raw = std::system(("cd " + ShellQuote(g.dir.Path()) + " && { " + edqsr + " --dump SAVE1.GAM 2>" +
                         ShellQuote(err) + "; echo $? >status.txt; } | head -c 1 >/dev/null")
                            .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(ReadText(g.dir.File("status.txt")), "2\n");

  ProgramResult dump = Edqsr(g.dir, {"--dump", "SAVE1.GAM"});
  ASSERT_EQ(dump.status, 0);
  g.dir.Write("DUMP.JSON", std::vector<uint8_t>(dump.out.begin(), dump.out.end()));
  // The dump has to be at least as long as the smallest saved game. Otherwise the check on the
  // size would refuse it, and the check for text, which looks for a zero byte, would not be
  // reached.
  ASSERT_GE(dump.out.size(), static_cast<size_t>(kMinSaveGameSize));
  ProgramResult set = Edqsr(g.dir, {"--set", "treasury=1", "DUMP.JSON"});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err,
            "edqsr: DUMP.JSON: does not look like a saved game (text: not one zero byte in its first 50600 "
            "bytes)\n");
  EXPECT_EQ(g.dir.Read("DUMP.JSON"), std::vector<uint8_t>(dump.out.begin(), dump.out.end()));
  // One byte above the limit is enough for the refusal, which also makes the limit itself the
  // largest size allowed.
  std::filesystem::resize_file(g.dir.File("SAVE2.GAM"), kMaxSaveGameSize + 1);
  EXPECT_NE(Edqsr(g.dir, {"--dump", "SAVE2.GAM"}).err.find("more than any saved game holds"),
            std::string::npos);
}

TEST(DataDump, ASaveCutOffIsNotReadUntilItIsUndone) {
  DemoGame g;
  const std::string save = g.dir.File("SAVE1.GAM");
  FaultyFileSystem fs;
  // Every removal fails from the first on, unlike a single failed call, so no later attempt within
  // the same save can take the journal away.
  fs.FailFrom(FaultyFileSystem::Call::kRemove, 1, EIO);  // the journal stays, as after a power cut
  ASSERT_EQ(RunData(fs, {"--set", "treasury=5", save}).status, 1);
  ASSERT_TRUE(std::filesystem::exists(save + ".journal"));
  // Cut off in the middle of the treasury.
  Journal journal;
  ASSERT_TRUE(DecodeJournal(g.dir.Read("SAVE1.GAM.journal"), journal));
  // The first byte of the treasury is replaced by the journal's new one, which gives the state of
  // a write that stopped within the field. The journal's regions are searched by offset, so the
  // test does not rely on their order.
  std::vector<uint8_t> mixed = g.dir.Read("SAVE1.GAM");
  for (const JournalRegion& r : journal.regions)
    if (r.offset == kReservesOffset) mixed[static_cast<size_t>(r.offset)] = r.newBytes.at(0);
  {
    // Opening for both reading and writing keeps the existing file and overwrites it in place;
    // writing alone would cut it to nothing first. The block closes the stream, so the bytes have
    // reached the file before the program is started.
    std::fstream f(save, std::ios::in | std::ios::out | std::ios::binary);
    f.write(reinterpret_cast<const char*>(mixed.data()), static_cast<std::streamsize>(mixed.size()));
  }
  // Neither of these commands may write, so neither can undo the save that was cut off. They
  // refuse with status 1 instead of showing a mixture of old and new bytes as the game's state.
  for (auto args : {std::vector<std::string>{"--dump", "SAVE1.GAM"},
                    std::vector<std::string>{"--set", "--dry-run", "treasury=6", "SAVE1.GAM"}}) {
    ProgramResult r = Edqsr(g.dir, args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("a save that was cut off left"), std::string::npos) << r.err;
  }
  // --set plays the journal back, as the editor does, and says so.
  ProgramResult r = Edqsr(g.dir, {"--set", "treasury=6", "SAVE1.GAM"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("was cut off; SAVE1.GAM is as it was before that save"), std::string::npos) << r.err;
  // The old value in the report is the demo's own treasury, not the 5 of the save that was cut off
  // nor the mixed bytes. The journal must therefore be played back before the fields are read for
  // the change.
  EXPECT_EQ(r.out, "treasury " + std::to_string(demo::DemoReserves(1)) + " -> 6\n");
}

}  // namespace

namespace {

// The commands of the README's data section, as written, in a demo game directory.
TEST(DataReadme, ExamplesRunAsWritten) {
  const std::string readme = ReadText(std::string(EDQSR_SOURCE_DIR) + "/README.md");
  const size_t from = readme.find("## The saved game as data");
  ASSERT_NE(from, std::string::npos);
  // The search for the next heading starts one character on. If this is the last section the
  // search finds nothing, and the very large length that results is cut by substr to the end of
  // the text.
  const std::string section = readme.substr(from, readme.find("\n## ", from + 1) - from);
  std::vector<std::string> commands;
  bool continued = false;
  for (size_t at = 0, end; at < section.size(); at = end + 1) {
    end = section.find('\n', at);
    if (end == std::string::npos) end = section.size();
    const std::string line = section.substr(at, end - at);
    // Only lines indented by four blanks are code in the README; the prose between them is passed
    // over.
    if (!line.starts_with("    ")) continue;
    const std::string text = line.substr(4);
    if (continued) {
      // The line break is put back after the backslash, so the shell sees the continued command as
      // a reader would paste it.
      commands.back() += "\n" + text;
    } else if (text.starts_with("edqsr ") || text.starts_with("cp ")) {
      commands.push_back(text);
    }
    // A line ending in a backslash carries on in the next indented one. The check for an empty
    // list keeps the branch above from reaching for a last command when none has been found yet.
    continued = !text.empty() && text.back() == '\\' && !commands.empty();
  }
  ASSERT_EQ(commands.size(), 5u);  // copy, compare, set, set every planet, export
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  const std::string bin = std::filesystem::path(EDQSR_BINARY).parent_path().string();
  // The commands run in the README's order in one directory, each on the files the earlier ones
  // left. Putting the program's directory first in PATH lets them start it by its bare name, as
  // they are written.
  for (const std::string& c : commands) {
    const std::string run =
        "cd " + ShellQuote(dir.Path()) + " && PATH=" + ShellQuote(bin) + ":\"$PATH\" " + c;
    EXPECT_EQ(std::system(run.c_str()), 0) << c;
  }
  const std::string csv = ReadText(dir.File("planets.csv"));
  ASSERT_TRUE(csv.starts_with("number,name,owner,")) << csv.substr(0, 80);
  int owned = 0;
  for (size_t at = csv.find("\r\n") + 2, end; (end = csv.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    std::vector<std::string> cells;
    // The added comma gives the last cell an end like the others, so the loop needs no case for
    // it. Splitting at every comma is enough only while no planet in the demo has a comma in its
    // name.
    std::string row = csv.substr(at, end - at) + ",";
    for (size_t c = 0, comma; (comma = row.find(',', c)) != std::string::npos; c = comma + 1)
      cells.push_back(row.substr(c, comma - c));
    if (cells[2] != "0") continue;  // owner
    ++owned;
    // The header begins with number, name, owner, xpos, ypos, so cell 5 is the first after the
    // coordinates. The README's own command must have brought all four populations of the player's
    // planets to 300.
    for (size_t k : {5u, 6u, 7u, 8u}) EXPECT_EQ(cells[k], "300") << row;  // actualPop, maxPop1-3
  }
  EXPECT_GT(owned, 1);
}

}  // namespace

namespace {

// Without the game's data files the dump gives no name where they would give one, and says why on stderr;
// the names built into the program stay.
TEST(DataDump, NamesFromMissingDataFilesAreNullAndSaidSo) {
  DemoGame g;
  // Taken while the data files are still there, to show for each record which name the later dump
  // has lost and which it must keep.
  const Json with = Dump(g.dir, "SAVE1.GAM");
  std::filesystem::remove(g.dir.File("STARMAP.EXE"));
  std::filesystem::remove(g.dir.File("RESEARCH.LBX"));
  ProgramResult r = Edqsr(g.dir, {"--dump", "SAVE1.GAM"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole of the error output is compared: one message naming both files, however many names
  // are missing. The status stays 0, because the numbers are complete without the names.
  EXPECT_EQ(r.err,
            "edqsr: the game's starmap.exe and research.lbx are not in " + g.dir.Path() +
                ", so the special devices' and the technologies' names are unknown (start edqsr in the "
                "game's directory)\n");
  const Json without = Json::parse(r.out);
  int nulls = 0;
  for (int f = 0; f < 6; ++f) {
    const Json& a = with["research"][f];
    const Json& b = without["research"][f];
    const int tech = a["tech"];
    // Technologies 1 to 50 have their names in the data file, so these become null. Any other
    // number has a text built into the program, which has to be the same in both dumps.
    if (tech >= 1 && tech <= 50) {
      EXPECT_TRUE(b["techName"].is_null()) << f;
      ++nulls;
    } else {
      EXPECT_EQ(b["techName"], a["techName"]) << "built in: " << a["techName"];
    }
  }
  for (int n = 0; n < kDesignCount; ++n) {
    for (const char* key : {"special1", "special2", "special3"}) {
      const Json& a = with["designs"][n];
      const Json& b = without["designs"][n];
      // Device 0 is the empty slot, whose name is built in. The other devices are named by the
      // missing file, so theirs must be null while the number itself is still given.
      if (a[key] != 0) {
        EXPECT_TRUE(b[std::string(key) + "Name"].is_null()) << n << key;
        ++nulls;
      } else {
        EXPECT_EQ(b[std::string(key) + "Name"], a[std::string(key) + "Name"]);
      }
    }
    EXPECT_EQ(without["designs"][n]["armourName"], with["designs"][n]["armourName"]);
  }
  EXPECT_GT(nulls, 0) << "the demo game names something from each file";
}

}  // namespace
