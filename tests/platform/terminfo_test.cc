#include "platform/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal_decisions.h"
#include "platform/terminfo_entry.h"
#include "recorded_keys.h"
#include "support/temp_dir.h"
#include "terminfo_builder.h"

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

// An environment variable set (or unset, for nullptr) for one test, put back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

MadeEntry Made(const std::string& name) {
  for (auto& [n, e] : MadeEntries()) {
    if (n == name) return e;
  }
  return {};
}

// The bytes in a buffer of exactly their size, so a read past the end is caught by the sanitizer.
TerminalDescription ReadExactly(std::string_view bytes) {
  std::unique_ptr<char[]> copy(new char[bytes.size() ? bytes.size() : 1]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return ReadCompiledEntry(std::string_view(copy.get(), bytes.size()));
}

TEST(CompiledEntry, MadeEntriesReadFieldByField) {
  struct Case {
    const char* name;
    std::string keypadOn, keypadOff;
    bool cup, bce;
    int colours;
    KeyStrings keys;
  };
  const Case cases[] = {
      {"edqsr-legacy",
       "\x1b[?1h",
       "\x1b[?1l",
       true,
       true,
       8,
       {{"\x1bOA", kUp},
        {"\x1bOP", kF1},
        {"\x1b[24~", kF12},
        {"\x1b[1;5A", kCtrlUp},
        {"\x1b[1;3D", kAltLeft}}},
      {"edqsr-wide", "", "", true, false, 0x1000000, {{"\x1b[F", kEnd}, {"\x1b[1;5H", kCtrlHome}}},
      // Cancelled is absent: no cup, no bce, no colours, no keypad string, no Up or Ctrl-Up.
      {"edqsr-cancelled", "", "", false, false, -1, {{"\x1bOB", kDown}, {"\x1b[1;5B", kCtrlDown}}},
  };
  for (const Case& c : cases) {
    const std::string bytes = Made(c.name).Bytes();
    ASSERT_EQ(bytes[0], std::string(c.name) == "edqsr-wide" ? '\x1e' : '\x1a') << c.name;
    const TerminalDescription d = ReadExactly(bytes);
    ASSERT_TRUE(d.found) << c.name;
    EXPECT_EQ(d.keypadOn, c.keypadOn) << c.name;
    EXPECT_EQ(d.keypadOff, c.keypadOff) << c.name;
    EXPECT_EQ(d.cursorAddressing, c.cup) << c.name;
    EXPECT_EQ(d.erasesInBackground, c.bce) << c.name;
    EXPECT_EQ(d.colours, c.colours) << c.name;
    EXPECT_EQ(KeysText(d.keys), KeysText(c.keys)) << c.name;
  }
  // Entries no screen can be drawn on are not taken: hard copy, generic.
  for (int flag : {6, 7}) {
    MadeEntry e = Made("edqsr-legacy");
    e.SetFlag(flag, 1);
    EXPECT_FALSE(ReadExactly(e.Bytes()).found) << flag;
  }
}

// Every shortened copy and every byte of the entry set to a few hostile values: never a read outside
// the bytes (the sanitizer build checks), and what is found is never more than the whole entry says.
TEST(CompiledEntry, DamagedEntriesAreReadSafely) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [name, e] : MadeEntries()) entries.emplace_back(name, e.Bytes());
  // Installed ones too: the 16-bit and the 32-bit forms, with large extended sections.
  for (const char* installed : {"/lib/terminfo/x/xterm-256color", "/lib/terminfo/t/tmux-256color",
                                "/lib/terminfo/l/linux", "/usr/share/terminfo/x/xterm-direct"}) {
    std::ifstream in(installed, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!bytes.empty()) entries.emplace_back(installed, bytes);
  }
  ASSERT_GT(entries.size(), 3u);
  for (const auto& [name, bytes] : entries) {
    const TerminalDescription whole = ReadExactly(bytes);
    ASSERT_TRUE(whole.found) << name;
    for (size_t size = 0; size < bytes.size(); ++size) {
      const TerminalDescription d = ReadExactly(std::string_view(bytes).substr(0, size));
      if (!d.found) continue;
      // Only the extended section may be cut off, at its start.
      EXPECT_EQ(d.keypadOn, whole.keypadOn) << name << " cut at " << size;
      EXPECT_EQ(d.colours, whole.colours) << name << " cut at " << size;
      EXPECT_LE(d.keys.size(), whole.keys.size()) << name << " cut at " << size;
    }
    std::string damaged = bytes;
    for (size_t at = 0; at < bytes.size(); ++at) {
      for (char value : {'\xff', '\x7f', '\x80', '\x00', '\x01'}) {
        damaged[at] = value;
        const TerminalDescription d = ReadExactly(damaged);
        for (const auto& [keyBytes, key] : d.keys) ASSERT_EQ(keyBytes[0], '\x1b') << name << " at " << at;
      }
      damaged[at] = bytes[at];
    }
  }
  EXPECT_FALSE(ReadExactly("").found);
  EXPECT_FALSE(ReadExactly(std::string("\x1a\x01", 2)).found);
}

// Where the entry is looked for: TERMINFO alone when it is set; else ~/.terminfo, TERMINFO_DIRS (an
// empty part standing for the system's folders) and the system's folders; in each the first letter's
// folder or its hexadecimal name. TERM never leads out of the folder.
TEST(CompiledEntry, SearchFollowsTheEnvironment) {
  TempDir dir;
  auto place = [&dir](const std::string& folder, const std::string& leaf, const std::string& name) {
    std::filesystem::create_directories(dir.File(folder + "/" + leaf));
    std::ofstream(dir.File(folder + "/" + leaf + "/" + name), std::ios::binary)
        << Made("edqsr-legacy").Bytes();
  };
  place("env", "e", "edqsr-in-env");
  place("home/.terminfo", "e", "edqsr-in-home");
  place("list", "65", "edqsr-in-hex");
  place("env", "e", "edqsr-evil");      // what ../e/edqsr-evil from the folder "env/sub" would reach
  place("env/sub", "e", "edqsr-evil");  // so that a TERM cut at a NUL would find something
  place("env/sub", "e", std::string(200, 'e'));
  ScopedVariable home("HOME", dir.File("home").c_str());
  {
    ScopedVariable terminfo("TERMINFO", nullptr);
    ScopedVariable dirs("TERMINFO_DIRS", (dir.File("none") + "::" + dir.File("list")).c_str());
    EXPECT_TRUE(LoadTerminalDescription("edqsr-in-home").found);
    EXPECT_TRUE(LoadTerminalDescription("edqsr-in-hex").found);
    EXPECT_FALSE(LoadTerminalDescription("edqsr-in-env").found);
    EXPECT_TRUE(LoadTerminalDescription("xterm").found);  // the empty part: the system's folders
  }
  {
    ScopedVariable terminfo("TERMINFO", dir.File("env").c_str());
    ScopedVariable dirs("TERMINFO_DIRS", dir.File("list").c_str());
    EXPECT_TRUE(LoadTerminalDescription("edqsr-in-env").found);
    EXPECT_FALSE(LoadTerminalDescription("edqsr-in-home").found);
    EXPECT_FALSE(LoadTerminalDescription("edqsr-in-hex").found);
    EXPECT_FALSE(LoadTerminalDescription("xterm").found);
  }
  ScopedVariable terminfo("TERMINFO", dir.File("env/sub").c_str());
  EXPECT_TRUE(LoadTerminalDescription("edqsr-evil").found);
  for (const std::string& hostile :
       {std::string("../e/edqsr-evil"), std::string("."), std::string(".."), std::string("e/edqsr-evil"),
        std::string("edqsr-evil\0x", 12), std::string(200, 'e')}) {
    EXPECT_FALSE(LoadTerminalDescription(hostile).found) << hostile;
  }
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
