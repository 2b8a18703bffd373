// The real program run with --keys on the demo game: no terminal, the keys from a script.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

// Runs edqsr in `dir` with the arguments, stdin closed, and collects what it printed.
ProgramResult RunEdqsr(const TempDir& dir, const std::vector<std::string>& args) {
  return ::RunEdqsr(dir.Path(), dir.Path(), args);
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Planet 1: F12 sets its three maximum populations and its population to 300; planet 2: its population
// typed in the field editor.
const char kEditScript[] =
    "Enter          # the planet editor, on planet 1\n"
    "F12 Down       # planet 1 full, on to planet 2\n"
    "\"p\" Ctrl-Y \"1234\" Enter\n"
    "Alt-S Esc Esc \"y\"\n";

TEST(KeysProgram, EditsAndSavesPlanetsFromAnArgumentOrAFile) {
  for (bool fromFile : {false, true}) {
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    std::vector<uint8_t> expected = dir.Read("SAVE1.GAM");
    ASSERT_GE(expected.size(), size_t(kMinSaveGameSize));
    for (int offset : {26, 28, 30, 58}) PutWord(expected, offset, 300);
    PutWord(expected, kPlanetRecordSize + 58, 1234);
    std::string script = kEditScript;
    if (fromFile) {
      dir.Write("edit.keys", std::vector<uint8_t>(script.begin(), script.end()));
      script = "@edit.keys";
    }
    ProgramResult r = RunEdqsr(dir, {"--keys", script, "save1.gam"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("SAVE1.GAM"), expected) << (fromFile ? "@FILE" : "argument");
  }
}

// The shell loop the README shows: every planet of player 0 at full population in three saved games.
TEST(KeysProgram, GroupCommandScriptRaisesOneOwnerInEachSave) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  for (const char* save : {"SAVE1.GAM", "SAVE2.GAM", "SAVE3.GAM"}) {
    std::vector<uint8_t> expected = dir.Read(save);
    int owned = 0;
    for (int p = 0; p < demo::kDemoPlanetCount; ++p) {
      const size_t at = static_cast<size_t>(p) * kPlanetRecordSize;
      if (expected[at + 54] != 0 || expected[at + 55] != 0) continue;  // Owner, 16 bits
      ++owned;
      for (int offset : {26, 28, 30, 58}) PutWord(expected, at + offset, 300);
    }
    ASSERT_GT(owned, 1) << save;
    ProgramResult r = RunEdqsr(dir, {"--keys", "Enter Tab Ctrl-F12 Alt-S", save});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read(save), expected) << save;
  }
}

TEST(KeysProgram, KeysRunningOutSavesNothingTheyDidNotSave) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  const std::vector<uint8_t> before = dir.Read("SAVE2.GAM");
  ProgramResult r = RunEdqsr(dir, {"--keys", "Enter Ctrl-F12 Delete", "SAVE2.GAM"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "edqsr: planet editor: unsaved changes were not written; end the script with Alt-S to save\n");
  EXPECT_EQ(dir.Read("SAVE2.GAM"), before);
}

// A run that ends with edits in memory names each editor that holds them; saved edits leave it quiet.
TEST(KeysProgram, UnsavedEditsAreNamedByEditor) {
  const std::string planets =
      "edqsr: planet editor: unsaved changes were not written; end the script with Alt-S to save\n";
  const std::string empire =
      "edqsr: main data editor: unsaved changes were not written; end the script with Alt-S to save\n";
  struct Case {
    const char* keys;
    std::string err;
  } cases[] = {
      {"F2 Down Del", empire},
      {"Enter F12 Esc F2 Down Del Esc Esc \"y\"", planets + empire},  // also when the script quits
      {"Enter F12 Alt-S Esc F2 Down Del", empire},
      {"Enter F12 Alt-S Down", ""},
      {"F2 Down Del Alt-S", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    demo::WriteDemoGame(dir.Path());
    ProgramResult r = RunEdqsr(dir, {"--keys", c.keys, "SAVE2.GAM"});
    EXPECT_EQ(r.status, 0) << c.keys;
    EXPECT_EQ(r.err, c.err) << c.keys;
  }
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(KeysProgram, ScreenPrintsTheLastScreen) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  ProgramResult r = RunEdqsr(dir, {"--screen", "--keys", "Enter End", "SAVE1.GAM"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u) << r.out;
  EXPECT_EQ(r.out.back(), '\n');
  for (const auto& line : lines) EXPECT_EQ(Utf8Length(line), 80u) << line;
  // The planet list's frame, and its cursor row on the last planet.
  const std::string top =
      "\xE2\x95\x94Sort[ 0]Default      \xE2\x95\xA6\xE2\x95\x95";  // "╔Sort[ 0]Default      ╦╕"
  EXPECT_TRUE(lines[0].ends_with(top)) << lines[0];
  EXPECT_NE(lines[16].find("[108]\xC2\xBB"), std::string::npos) << lines[16];  // "[108]»" on row 17
}

TEST(KeysProgram, UnknownKeyNameIsRefusedBeforeTheFileIsOpened) {
  TempDir dir;
  ProgramResult r = RunEdqsr(dir, {"--keys", "Enter Alt-S Entre", "--screen", "NOSUCH.GAM"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "edqsr: unknown key name: Entre (edqsr --help lists the key names)\n");
  EXPECT_EQ(r.out, "");
}

TEST(KeysProgram, HelpListsTheOptionsAndKeyNames) {
  TempDir dir;
  ProgramResult r = RunEdqsr(dir, {"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* text :
       {"--keys SCRIPT", "--keys @FILE", "--screen", " Shift-F10", " Ctrl-PgUp", " Alt-0", "man edqsr"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST(KeysProgram, HelpFitsTheTerminalAndKnowsItsTopics) {
  TempDir dir;
  // Read on the 80-column terminal the editor needs: a longer line would wrap.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--help", "keys"}}) {
    ProgramResult r = RunEdqsr(dir, args);
    EXPECT_EQ(r.status, 0) << args.back();
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) EXPECT_LE(Utf8Length(line), 80u) << line;
  }
  ProgramResult unknown = RunEdqsr(dir, {"--help", "colours"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_TRUE(unknown.err.starts_with("edqsr: no help on colours; edqsr --help keys lists every key\n"))
      << unknown.err;
}

}  // namespace
