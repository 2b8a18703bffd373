// Every file call of a whole run failed in turn, on every save path: the saved game afterwards holds
// exactly its old bytes or exactly the new ones, and a failure always ends the run with a FileError.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/editor.h"
#include "edqsr/start_up.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "platform/name_match.h"
#include "support/faulty_fs.h"
#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

using Call = FaultyFileSystem::Call;

const char kSave[] = "S.GAM";
const char kSavedNotice[] = "File Saved....";

// One way the program writes the saved game, from the main menu back to the quit question.
struct SavePath {
  const char* name;
  std::vector<KeyCode> keys;
};

std::vector<KeyCode> Keys(std::initializer_list<KeyCode> head, const std::string& typed = "",
                          std::initializer_list<KeyCode> tail = {}) {
  std::vector<KeyCode> k(head);
  for (char c : typed) k.push_back(static_cast<uint8_t>(c));
  k.insert(k.end(), tail);
  for (KeyCode q : {kEsc, kEsc, KeyCode('y')}) k.push_back(q);
  return k;
}

std::vector<SavePath> SavePaths() {
  return {
      {"planets Alt-S", Keys({kEnter, 'p', kCtrlY}, "1234", {kEnter, kAltS})},
      {"treasury and research Alt-S", Keys({kF2, kDown, kDel, kAltS})},
      {"ship hull while browsing", Keys({kF1, AltDigit(4)})},
      {"ship picture while browsing", Keys({kF1, kAltP, kCtrlY}, "77", {kEnter})},
      {"ship hit points while browsing", Keys({kF1, 'e', kCtrlY}, "321", {kEnter})},
      {"ship record editing ended with Enter", Keys({kF1, kDown, kEnter, kRight, kEnter})},
  };
}

void PrintTo(const SavePath& p, std::ostream* os) { *os << p.name; }

struct RunResult {
  std::optional<FileError> error;
  bool savedShown = false;
};

// The whole program on a headless console: start-up with a command-line name, the menu, the editors.
RunResult RunProgram(FileSystem& fs, const TempDir& dir, const std::vector<KeyCode>& keys) {
  HeadlessConsole hc;
  for (KeyCode k : keys) hc.keys.Push(k);
  Editor ed(hc.console, fs);
  ed.directory = dir.Path();
  const MenuActions actions = EditorMenu();
  RunResult r;
  try {
    StartUp(ed, kSave, actions);
  } catch (const FileError& e) {
    r.error = e;
    CloseSaveGame(ed.save);  // before the file system goes, as main does by ending
  }
  for (int row = 1; row <= TextScreen::kRows; ++row)
    if (RowUtf8(ed.Screen(), row).find(kSavedNotice) != std::string::npos) r.savedShown = true;
  return r;
}

// Injected in turn at every call index of a kind.
struct Fault {
  const char* what;
  Call call;
  bool shortCount;  // a real partial transfer reported as such, else an errno
  int errnoValue;
};
const Fault kFaults[] = {
    {"open fails", Call::kOpen, false, EACCES},
    {"size fails", Call::kSize, false, EIO},
    {"read fails", Call::kRead, false, EIO},
    {"read is short", Call::kRead, true, 0},
    {"write fails", Call::kWrite, false, ENOSPC},
    {"write is short", Call::kWrite, true, 0},
    {"flush fails", Call::kSync, false, EIO},
    {"close fails", Call::kClose, false, EIO},
    {"identity fails", Call::kIdentify, false, EIO},
    {"remove fails", Call::kRemove, false, EACCES},
    {"directory flush fails", Call::kSyncDirectory, false, EIO},
    {"rename fails", Call::kRename, false, EIO},
    {"folder creation fails", Call::kMakeDirectory, false, EACCES},
    {"permissions fail", Call::kSetPermissions, false, EPERM},
};

class FaultWalk : public ::testing::TestWithParam<SavePath> {};

TEST_P(FaultWalk, EveryCallFailedInTurnLeavesOldOrNewBytesAndEndsWithTheError) {
  const SavePath& path = GetParam();
  TempDir dir;
  const demo::Bytes old = demo::DemoSaveGame(4);
  demo::WriteDemoGame(dir.Path());  // the data files, so their reads are walked too
  dir.Write(kSave, old);

  FaultyFileSystem counting;
  RunResult clean = RunProgram(counting, dir, path.keys);
  ASSERT_FALSE(clean.error) << clean.error->what();
  const demo::Bytes fresh = dir.Read(kSave);
  ASSERT_NE(fresh, old) << "the keys must change the saved game";
  ASSERT_EQ(fresh.size(), old.size());

  int injected = 0;
  for (const Fault& f : kFaults) {
    int calls = counting.Calls(f.call);
    ASSERT_GT(calls, 0) << f.what;
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(std::string(f.what) + " at call " + std::to_string(n));
      dir.Write(kSave, old);
      FaultyFileSystem fs;
      if (f.shortCount) {
        fs.ShortNth(f.call, n, 3);
      } else {
        fs.FailNth(f.call, n, f.errnoValue);
      }
      RunResult r = RunProgram(fs, dir, path.keys);
      ++injected;
      const demo::Bytes after = dir.Read(kSave);
      if (!r.error) {
        // Only a game data file may fail quietly (its texts are then empty); the save itself went through.
        ASSERT_EQ(after, fresh);
        continue;
      }
      ASSERT_TRUE(after == old || after == fresh)
          << "a mix of old and new bytes, " << after.size() << " bytes";
      EXPECT_EQ(r.error->File(), dir.File(kSave));
      EXPECT_FALSE(r.error->Message().empty());
      if (after == old) {
        EXPECT_FALSE(r.savedShown) << "\"File Saved....\" after a failed write";
      }
    }
  }
  RecordProperty("fault_points", injected);
  std::printf("[ fault walk ] %s: %d fault points\n", path.name, injected);
}

INSTANTIATE_TEST_SUITE_P(SavePaths, FaultWalk, ::testing::ValuesIn(SavePaths()),
                         [](const ::testing::TestParamInfo<SavePath>& info) {
                           std::string n;
                           for (const char* c = info.param.name; *c; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

// The real program under a byte-exact file size limit (it stands in for a full disk), cut off inside a
// region, between two regions, in the journal and in the backup: the program is not killed (the signal is
// ignored), the end names the file and the error, status 1, and the file is exactly as it was.
TEST(FaultProgram, AWriteBeyondTheFileSizeLimitIsUndoneWithTheMessageAndStatus1) {
  struct Case {
    const char* what;
    const char* script;
    int limit;  // bytes
    bool backup;
    const char* message;
  };
  const char* undone = "; the old bytes were put back, the file is as it was";
  const Case cases[] = {
      // The treasury (29716-29719) is written, the research record at 29770 lies past the limit.
      {"between regions", "F2 Down Del Alt-S Esc Esc \"y\"", 29740, false, "File too large"},
      {"inside the research record", "F2 Down Del Alt-S Esc Esc \"y\"", 29800, false,
       "incomplete write (wrote 30 of 96 bytes at offset 29770)"},
      {"inside a ship design", "F1 Alt-4 Esc Esc \"y\"", 50200, false,
       "incomplete write (wrote 8 of 68 bytes at offset 50192)"},
      // The planets' journal holds twice their 19872 bytes.
      {"in the journal", "Enter \"p\" Ctrl-Y \"1234\" Enter Alt-S Esc Esc \"y\"", 10240, false,
       "cannot write the journal S.GAM.journal (incomplete write (wrote 10240 of 39828 bytes at offset 0)); "
       "nothing was written"},
      {"in the backup", "F2 Down Del Alt-S Esc Esc \"y\"", 29740, true,
       "cannot make the backup edqsr-backups/S.GAM.*.bak (incomplete write (wrote 29740 of 60000 bytes at "
       "offset 0)); nothing was written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const demo::Bytes old = demo::DemoSaveGame(4);
    dir.Write(kSave, old);
    std::vector<std::string> args = {"--keys", c.script, "S.GAM"};
    if (!c.backup) args.insert(args.begin(), "--no-backup");
    ProgramResult r = RunEdqsr(dir.Path(), dir.Path(), args,
                               "prlimit --pid $$ --fsize=" + std::to_string(c.limit) + " && ");
    EXPECT_EQ(r.status, 1);
    std::string message = c.message;
    if (message.find("nothing was written") == std::string::npos) message += undone;
    // No game data files here: the start-up says so first.
    EXPECT_TRUE(MatchNoCase(
        "edqsr: the game's starmap.exe and research.lbx are not in *\nedqsr: S.GAM: " + message + "\n",
        r.err))
        << r.err;
    EXPECT_EQ(dir.Read(kSave), old);
    // Nothing of the side files stays: no journal, no draft, no part of a copy.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
      EXPECT_TRUE(e.is_directory() || e.path().filename() == kSave || e.path().extension() == ".txt")
          << e.path();
  }
}

}  // namespace
