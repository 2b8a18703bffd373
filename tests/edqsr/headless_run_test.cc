/*
 * Runs console programs from a key script and checks the status, output and error text that come
 * back. Options hands the command line to HeadlessRun::TakeOption, then Run feeds the keys to a
 * callback, here mostly EchoProgram, which records what it receives. Mistakes in the options or
 * the script do not show while options are taken; they come back from Run, which then never calls
 * the program.
 */
#include "edqsr/headless_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/key_names.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace {

// The options of one command line, taken as main takes them; the rest are left in `rest`.
struct Options {
  // The pointers in argv_ lead into the strings of args_, so args_ must not change once they are
  // collected. Entry 0 is the program name, which is why the loop starts at 1.
  explicit Options(std::vector<std::string> args) : args_(std::move(args)) {
    argv_.push_back(const_cast<char*>("edqsr"));
    for (auto& a : args_) argv_.push_back(a.data());
    int argc = static_cast<int>(argv_.size());
    for (int i = 1; i < argc; ++i)
      if (!headless.TakeOption(argc, argv_.data(), i)) rest.push_back(argv_[i]);
  }
  HeadlessRun headless;
  std::vector<std::string> rest;

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

// A stand-in for the program: writes each key's code on row 1 and ends on "q"; handles running out of
// keys the way the program's own run does, as a failure.
struct EchoProgram {
  // Recorded before the key is acted on, so the "q" or "f" that ends the program is in the list
  // too.
  std::vector<KeyCode> seen;
  bool ran = false;
  RunOutcome operator()(Console& c) {
    ran = true;
    try {
      for (;;) {
        KeyCode k = c.WaitKey();
        seen.push_back(k);
        if (k == 'q') return RunOutcome{0, "bye\n", ""};
        if (k == 'f') return RunOutcome{1, "", "edqsr: SAVE1.GAM: Disk full\n"};
        c.Text().Locate(1, 1);
        c.Text().Print(std::to_string(k) + " ");
      }
    } catch (const KeysExhausted&) {
      return RunOutcome{1, "", "edqsr: the key script ended before the program did\n"};
    }
  }
};

RunOutcome RunOptions(const std::vector<std::string>& args, EchoProgram& program) {
  Options o(args);
  EXPECT_TRUE(o.headless.Requested());
  // Passes the program by reference, so the caller can look at seen and ran after the run.
  return o.headless.Run([&](Console& c) { return program(c); });
}

TEST(HeadlessRun, TakesItsOptionsAndLeavesTheRest) {
  Options o({"--keys", "Enter", "SAVE2.GAM", "--screen", "--help"});
  EXPECT_TRUE(o.headless.Requested());
  // "Enter" is the value of --keys and goes with it; --help is not one of the headless options and
  // stays.
  EXPECT_EQ(o.rest, (std::vector<std::string>{"SAVE2.GAM", "--help"}));
  EXPECT_FALSE(Options({"SAVE2.GAM"}).headless.Requested());
}

TEST(HeadlessRun, ScriptKeysReachTheProgramAndItsEndIsKept) {
  EchoProgram p;
  RunOutcome o = RunOptions({"--keys", "Enter Alt-S \"5\" \"q\" Down"}, p);
  // Quoted text gives one key per character. Down is missing because the program ended on "q"
  // before asking for it.
  EXPECT_EQ(p.seen, (std::vector<KeyCode>{kEnter, kAltS, '5', 'q'}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "bye\n");
}

TEST(HeadlessRun, RunningOutOfKeysIsANormalEnd) {
  EchoProgram p;
  RunOutcome o = RunOptions({"--keys=Down Down"}, p);
  EXPECT_EQ(p.seen.size(), 2u);
  // EchoProgram itself returned status 1 and a message when the keys ran out; Run turns that into
  // a normal end with no error text.
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  // Also when the keys run out in code that does not catch it.
  o = RunWithKeys(
      {kDown},
      [](Console& c) -> RunOutcome {
        // Has no way out but the exception, which therefore leaves the callback and must be dealt
        // with by RunWithKeys.
        for (;;) c.WaitKey();
      },
      false);
  EXPECT_EQ(o.status, 0);
}

TEST(HeadlessRun, AFailureOnTheLastKeyIsStillAFailure) {
  EchoProgram p;
  RunOutcome o = RunOptions({"--keys", "Down \"f\""}, p);
  // The script is used up here as well, but the program never asked for a further key, so its own
  // failure stands.
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "edqsr: SAVE1.GAM: Disk full\n");
}

TEST(HeadlessRun, BadScriptsAndOptionsAreRefusedBeforeAnythingRuns) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--keys", "Enter Entr Esc"}, "edqsr: unknown key name: Entr (edqsr --help lists the key names)\n"},
      {{"--keys", "\"12"}, "edqsr: unterminated text: \"12 (edqsr --help lists the key names)\n"},
      {{"--keys", "Up \x1b[2J"}, "edqsr: unknown key name: \\x1B[2J (edqsr --help lists the key names)\n"},
      {{"SAVE1.GAM", "--keys"}, "edqsr: --keys needs a script (key names, or @FILE)\n"},
      {{"--screen", "SAVE1.GAM"}, "edqsr: --screen needs --keys SCRIPT\n"},
      {{"--keys", "@" + dir.File("none.keys")},
       "edqsr: key script " + dir.File("none.keys") + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    EchoProgram p;
    RunOutcome o = RunOptions(c.args, p);
    // Status 2 marks a refused command line, apart from the 1 of a program that ran and failed.
    EXPECT_EQ(o.status, 2) << c.args[0];
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(p.ran) << c.err;
  }
}

TEST(HeadlessRun, ScriptFromAFile) {
  TempDir dir;
  std::string script = "# raise one planet\nEnter Tab\n\"p\" \"300\" Enter  # population\n";
  dir.Write("raise.keys", std::vector<uint8_t>(script.begin(), script.end()));
  EchoProgram p;
  RunOutcome o = RunOptions({"--keys", "@" + dir.File("raise.keys")}, p);
  EXPECT_EQ(o.status, 0);
  // Line breaks separate keys like spaces do, and a # drops the rest of its line, so "population"
  // is not taken for a key name.
  EXPECT_EQ(p.seen, (std::vector<KeyCode>{kEnter, kTab, 'p', '3', '0', '0', kEnter}));
}

TEST(HeadlessRun, ScreenIs25LinesOf80CharactersInUtf8) {
  auto program = [](Console& c) {
    c.Text().Locate(2, 1);
    c.Text().Print(std::string(80, '\xC4'));  // a full row of "─"
    c.Text().Locate(25, 79);
    c.Text().Print(std::string("\xAF\0", 2));  // "»" and a zero byte, shown blank
    c.WaitKey();
    return RunOutcome{0, "", ""};
  };
  // With an empty script the first WaitKey ends the run, after both rows are written; the screen
  // is still printed.
  Options opts({"--screen", "--keys", ""});
  RunOutcome o = opts.headless.Run(program);
  EXPECT_EQ(o.status, 0);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = o.out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(o.out.substr(start, nl - start));
  // After the loop, start lies just past the last line feed, so any text without one would make
  // the two differ.
  ASSERT_EQ(start, o.out.size()) << "every line ends with a line feed";
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], std::string(80, ' '));
  std::string rule;
  // One "─" is three bytes in UTF-8, so the row is 80 characters but 240 bytes.
  for (int i = 0; i < 80; ++i) rule += "\xE2\x94\x80";
  EXPECT_EQ(lines[1], rule);
  // Columns count from 1: text at column 79 follows 78 blanks, and the zero byte fills column 80
  // as a space.
  EXPECT_EQ(lines[24], std::string(78, ' ') + "\xC2\xBB ");
  // Without --screen nothing of the screen is printed.
  EXPECT_EQ(RunWithKeys({}, program, false).out, "");
}

TEST(HeadlessRun, HelpListsEveryKeyName) {
  std::string help = HeadlessHelp();
  for (const KeyName& k : KeyNames()) {
    std::string name = std::string(" ") + k.name;
    // Needs a space or line end after the name, so a name that merely begins a longer one does not
    // count as listed.
    bool listed = help.find(name + " ") != help.npos || help.find(name + "\n") != help.npos;
    EXPECT_TRUE(listed) << k.name;
  }
}

}  // namespace
