// The program's reader of compiled terminfo entries against the system's terminfo library: the same
// description, field by field, for every entry installed and for the entries the tests make.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminfo.h"
#include "support/temp_dir.h"
#include "terminfo_builder.h"

// The library's header defines short macros (lines, columns, ...): it comes last.
#include <curses.h>
#include <term.h>

namespace {

// The description as the system's library gives it, capability by name.
TerminalDescription FromSystemLibrary(const std::string& term) {
  // The order counts: keys are collected in this order, and ExpectSame compares the lists as text,
  // so it has to match the order in which the program's reader lists its keys.
  static const std::pair<const char*, KeyCode> kNames[] = {
      {"kcuu1", kUp},       {"kcud1", kDown},     {"kcub1", kLeft},      {"kcuf1", kRight},
      {"khome", kHome},     {"kend", kEnd},       {"kpp", kPgUp},        {"knp", kPgDn},
      {"kich1", kIns},      {"kdch1", kDel},      {"kcbt", kShiftTab},   {"kf1", kF1},
      {"kf2", kF2},         {"kf3", kF3},         {"kf4", kF4},          {"kf5", kF5},
      {"kf6", kF6},         {"kf7", kF7},         {"kf8", kF8},          {"kf9", kF9},
      {"kf10", kF10},       {"kf11", kF11},       {"kf12", kF12},        {"kUP5", kCtrlUp},
      {"kDN5", kCtrlDown},  {"kLFT5", kCtrlLeft}, {"kRIT5", kCtrlRight}, {"kHOM5", kCtrlHome},
      {"kEND5", kCtrlEnd},  {"kPRV5", kCtrlPgUp}, {"kNXT5", kCtrlPgDn},  {"kIC5", kCtrlIns},
      {"kDC5", kCtrlDel},   {"kUP3", kAltUp},     {"kDN3", kAltDown},    {"kLFT3", kAltLeft},
      {"kRIT3", kAltRight}, {"kHOM3", kAltHome},  {"kEND3", kAltEnd},    {"kPRV3", kAltPgUp},
      {"kNXT3", kAltPgDn},  {"kIC3", kAltIns},    {"kDC3", kAltDel},
  };
  auto string = [](const char* name) -> std::string {
    char* value = tigetstr(const_cast<char*>(name));
    // The library answers null for a string that is absent or cancelled and -1 for a name that is
    // no string capability. Both become an empty string here, as does a capability that is present
    // but empty.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
    return value;
  };
  TerminalDescription d;
  int error = 0;
  // Passing a place for the error makes setupterm return on failure; with a null pointer it would
  // print a message and end the test program.
  if (setupterm(term.c_str(), -1, &error) != OK) {
    // A hard-copy entry is refused after it was loaded, and stays the current one.
    if (cur_term != nullptr) del_curterm(cur_term);
    return d;
  }
  d.found = true;
  for (const auto& [name, key] : kNames) {
    const std::string bytes = string(name);
    // Single bytes and strings that do not start with ESC are left out, so the one-byte kdch1 of
    // edqsr-legacy gives no key. This also keeps KeysText's substr within bounds.
    if (bytes.size() >= 2 && bytes[0] == '\x1b') d.keys.push_back({bytes, key});
  }
  d.keypadOn = string("smkx");
  d.keypadOff = string("rmkx");
  d.cursorAddressing = !string("cup").empty();
  d.erasesInBackground = tigetflag(const_cast<char*>("bce")) > 0;
  d.colours = tigetnum(const_cast<char*>("colors"));
  // Absent, cancelled and unknown numbers come back as different negative values or the same one;
  // all are folded into -1 so that the comparison sees one kind of "none".
  if (d.colours < 0) d.colours = -1;
  // Released only now, because the strings tigetstr returns belong to the loaded entry; d holds
  // copies. Without this, each entry compared would stay in memory.
  del_curterm(cur_term);
  return d;
}

// EXPECT rather than ASSERT, so one differing field hides neither the others nor the entries that
// follow.
void ExpectSame(const TerminalDescription& ours, const TerminalDescription& system,
                const std::string& where) {
  EXPECT_EQ(ours.found, system.found) << where;
  EXPECT_EQ(KeysText(ours.keys), KeysText(system.keys)) << where;
  EXPECT_EQ(ours.keypadOn, system.keypadOn) << where;
  EXPECT_EQ(ours.keypadOff, system.keypadOff) << where;
  EXPECT_EQ(ours.cursorAddressing, system.cursorAddressing) << where;
  EXPECT_EQ(ours.erasesInBackground, system.erasesInBackground) << where;
  EXPECT_EQ(ours.colours, system.colours) << where;
}

// Walks two levels, folder/leaf/name, and returns the bare names. A folder that cannot be opened
// gives an empty list, and a leaf that is no directory is passed over.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* top = opendir(folder.c_str());
  if (top == nullptr) return names;
  while (dirent* leaf = readdir(top)) {
    if (leaf->d_name[0] == '.') continue;
    DIR* inner = opendir((folder + "/" + leaf->d_name).c_str());
    if (inner == nullptr) continue;
    while (dirent* e = readdir(inner)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(inner);
  }
  closedir(top);
  return names;
}

class SystemTerminfo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS"}) {
      const char* old = std::getenv(name);
      // The value is copied because a later setenv may invalidate getenv's pointer. The flag tells
      // a variable that was unset from one set to nothing, which TearDown restores differently.
      saved_.push_back({name, old ? old : "", old != nullptr});
    }
    unsetenv("TERMINFO_DIRS");
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.had)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
  }
  struct Saved {
    const char* name;
    std::string value;
    bool had;
  };
  std::vector<Saved> saved_;
};

TEST_F(SystemTerminfo, EveryInstalledEntryReadsAsTheLibraryReadsIt) {
  size_t compared = 0;
  for (const char* folder : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
    // Set before either reader runs, so both start from the folder whose names are being listed.
    setenv("TERMINFO", folder, 1);
    for (const std::string& name : Entries(folder)) {
      ExpectSame(LoadTerminalDescription(name), FromSystemLibrary(name), std::string(folder) + ": " + name);
      ++compared;
    }
  }
  // Missing folders only yield empty lists, so without this check the test would pass having
  // compared nothing.
  ASSERT_GT(compared, 0u) << "no terminfo entries installed";
  std::cout << "compared " << compared << " installed entries with the system's terminfo library\n";
}

TEST_F(SystemTerminfo, MadeEntriesReadAsTheLibraryReadsThem) {
  TempDir dir;
  // Entries are looked up in a folder named after their first letter, and every made name begins
  // with e.
  mkdir(dir.File("e").c_str(), 0755);
  std::vector<std::string> names;
  for (const auto& [name, entry] : MadeEntries()) {
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(dir.File("e/" + name), std::ios::binary) << entry.Bytes();
    names.push_back(name);
    // And the same entry marked hard-copy or generic, which the library will not set up.
    for (int flag : {6, 7}) {
      // Works on a copy, so the marks do not add up. For edqsr-wide, which has no flags, the table
      // becomes 7 or 8 bytes long, so just one of the two needs the padding byte.
      MadeEntry marked = entry;
      marked.SetFlag(flag, 1);
      const std::string markedName = name + "-" + std::to_string(flag);
      std::ofstream(dir.File("e/" + markedName), std::ios::binary) << marked.Bytes();
      names.push_back(markedName);
    }
  }
  setenv("TERMINFO", dir.Path().c_str(), 1);
  for (const std::string& name : names) {
    const TerminalDescription system = FromSystemLibrary(name);
    // The search starts after "edqsr-", so only marked names such as edqsr-wide-6 have a hyphen
    // left to find. Unmarked entries must load, or two readers that both found nothing would count
    // as agreeing.
    if (name.find('-', 6) == std::string::npos) {
      EXPECT_TRUE(system.found) << name;
    }
    ExpectSame(LoadTerminalDescription(name), system, name);
  }
}

}  // namespace
