#include "platform/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/terminal_decisions.h"
#include "recorded_keys.h"
#include "support/temp_dir.h"

namespace {

// An invented terminal whose Delete sends what the built-in tables read as F1, with a keypad-transmit
// pair, no colours of its own and the background-erase flag.
constexpr char kTestEntry[] =
    "edqsr-probe|invented terminal for the tests,\n"
    "  bce, cols#80, lines#24,\n"
    "  cup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[2J,\n"
    "  smkx=\\E[?1h\\E=, rmkx=\\E[?1l\\E>,\n"
    "  kdch1=\\E[P, kich1=\\E[4h, khome=\\E[1~, kbs=^H,\n"
    "  kLFT5=\\E[1;5D,\n"
    "edqsr-nocup|invented terminal that cannot place the cursor,\n"
    "  cols#80, colors#8,\n";

class TerminfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_.File("entry.src")) << kTestEntry;
    std::string command = "tic -x -o " + dir_.Path() + " " + dir_.File("entry.src") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "tic could not compile the test entry";
    const char* old = std::getenv("TERMINFO");
    saved_ = old ? old : "";
    hadOld_ = old != nullptr;
    setenv("TERMINFO", dir_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_)
      setenv("TERMINFO", saved_.c_str(), 1);
    else
      unsetenv("TERMINFO");
  }
  TempDir dir_;
  std::string saved_;
  bool hadOld_ = false;
};

TEST_F(TerminfoTest, EntryKeysWinOverTheBuiltInTables) {
  TerminalDescription d = LoadTerminalDescription("edqsr-probe");
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.keypadOn, "\x1b[?1h\x1b=");
  EXPECT_EQ(d.keypadOff, "\x1b[?1l\x1b>");
  EXPECT_TRUE(d.cursorAddressing);
  EXPECT_TRUE(d.erasesInBackground);
  EXPECT_EQ(d.colours, -1);
  // Without the entry ESC [ P is F1 and ESC [ 4 h nothing; with it they are Delete and Insert. Keys the
  // entry does not name, and its single-byte Backspace, still come from the tables.
  EXPECT_EQ(DecodeKeys("\x1b[P\x1b[4h"), (std::vector<KeyCode>{kF1}));
  EXPECT_EQ(DecodeKeys("\x1b[P\x1b[4h\x1b[1~\x1b[1;5D\x08\x1b[A\x1bOP", d.keys),
            (std::vector<KeyCode>{kDel, kIns, kHome, kCtrlLeft, kBackspace, kUp, kF1}));
  // Half a sequence still waits for the rest.
  EXPECT_EQ(DecodeKey("\x1b[", false, d.keys).status, DecodedKey::kNeedMore);
}

TEST_F(TerminfoTest, MissingEntryAndEntryWithoutCursorAddressing) {
  TerminalDescription none = LoadTerminalDescription("edqsr-no-such-terminal");
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(none.keys.empty());
  EXPECT_FALSE(LoadTerminalDescription("").found);
  TerminalDescription nocup = LoadTerminalDescription("edqsr-nocup");
  ASSERT_TRUE(nocup.found);
  EXPECT_FALSE(nocup.cursorAddressing);
  EXPECT_FALSE(nocup.erasesInBackground);
  EXPECT_EQ(nocup.colours, 8);
  EXPECT_TRUE(nocup.keys.empty());
}

// Every key the kit recorded, decoded as the program decodes it in that terminal: its entry's key strings
// (where this system has the entry), the rules its TERM decides, each read on its own.
TEST(RecordedKeys, ReadAsTheProgramReadsThemInEachTerminal) {
  std::map<std::string, TerminalDescription> entries;
  for (const RecordedKey& r : kRecordedKeys) {
    auto [entry, fresh] = entries.try_emplace(r.term);
    if (fresh) entry->second = LoadTerminalDescription(r.term);
    TerminalEnvironment environment;
    environment.term = r.term;
    const KeyRules rules = DecideKeyRules(environment);
    std::vector<KeyCode> keys;
    for (std::string_view read : r.reads) {
      for (KeyCode k : DecodeKeys(read, entry->second.keys, rules)) keys.push_back(k);
    }
    EXPECT_EQ(keys, std::vector<KeyCode>(r.codes.begin(), r.codes.end()))
        << r.terminal << " (TERM=" << r.term << "): " << r.key;
  }
}

}  // namespace
