// The real program killed outright (SIGKILL, nothing to catch) at each write, flush and removal of a save
// in turn, then started again: the saved game is wholly old or wholly new, never a mix.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

const char kSave[] = "S.GAM";

struct SavePath {
  const char* what;
  const char* script;
};
const SavePath kPaths[] = {
    {"planets", "Enter \"p\" Ctrl-Y \"1234\" Enter Alt-S Esc Esc \"y\""},
    {"treasury and research", "F2 Enter Ctrl-Y \"777\" Enter Down Del Alt-S Esc Esc \"y\""},
    {"ship design", "F1 Alt-3 Esc Esc \"y\""},
};

// Runs the program under strace, killed at the nth call of `syscall`; returns the shell's status.
int RunKilledAt(const TempDir& dir, const char* syscall, int n, const char* script) {
  // The leak checker of a sanitizer build cannot run under a tracer and would end the run with status 1.
  std::string command = "cd " + ShellQuote(dir.Path()) +
                        " && ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e inject=" + syscall +
                        ":signal=KILL:when=" + std::to_string(n) + " " + ShellQuote(EDQSR_BINARY) +
                        " --keys " + ShellQuote(script) + " S.GAM </dev/null >/dev/null 2>&1";
  int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

TEST(KillDuringSave, EachWriteFlushAndRemovalKilledInTurnLeavesTheOldOrTheNewFile) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const demo::Bytes old = demo::DemoSaveGame(4);
  int kills = 0, oldAfter = 0, newAfter = 0;
  for (const SavePath& p : kPaths) {
    SCOPED_TRACE(p.what);
    TempDir clean;
    clean.Write(kSave, old);
    ASSERT_EQ(RunEdqsr(clean.Path(), clean.Path(), {"--keys", p.script, kSave}).status, 0);
    const demo::Bytes fresh = clean.Read(kSave);
    ASSERT_NE(fresh, old);

    for (const char* syscall : {"pwrite64", "fsync", "unlink"}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(syscall) + " #" + std::to_string(n));
        TempDir dir;
        dir.Write(kSave, old);
        int status = RunKilledAt(dir, syscall, n, p.script);
        if (status != 128 + SIGKILL) {
          // Past the last such call: the run went through.
          ASSERT_EQ(status, 0);
          ASSERT_EQ(dir.Read(kSave), fresh);
          break;
        }
        ++kills;
        ProgramResult restart = RunEdqsr(dir.Path(), dir.Path(), {"--keys", "Esc \"y\"", kSave});
        ASSERT_EQ(restart.status, 0) << restart.err;
        const demo::Bytes after = dir.Read(kSave);
        ASSERT_TRUE(after == old || after == fresh) << "a mixed file; the restart said: " << restart.err;
        (after == old ? oldAfter : newAfter)++;
        ASSERT_LT(n, 50) << "the kill never stopped the run";
      }
    }
  }
  std::printf("[ kill test ] %d kills: %d old after the restart, %d new\n", kills, oldAfter, newAfter);
  RecordProperty("kills", kills);
}

}  // namespace
