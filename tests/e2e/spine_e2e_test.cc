// The real program in a real terminal emulator: start, main menu, quit, and the ends with a message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "support/game_files.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

std::string Edqsr(const std::string& arguments) { return ShellQuote(EDQSR_BINARY) + " " + arguments; }

// The program runs under a shell that records its exit status in a file and then keeps the pane open, so
// the terminal's state after the program can be read while tmux still shows it.
class ProgramRun {
 public:
  ProgramRun(const std::string& arguments, const std::string& directory)
      : statusFile_(directory + "/.exit-status"),
        session_(Edqsr(arguments) + "; echo $? >" + ShellQuote(statusFile_) + "; sleep 30", directory) {}
  TmuxSession& Session() { return session_; }
  // The program's exit status, or -1 when it has not ended within the time.
  int WaitExit() {
    for (int i = 0; i < 100; ++i) {
      std::ifstream in(statusFile_);
      int status;
      if (in >> status) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // tmux has read the last output
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  std::string PaneText() { return session_.Tmux("capture-pane -p"); }
  bool ScreenHas(const std::string& text) { return PaneText().find(text) != std::string::npos; }
  std::string Pane(const std::string& format) { return session_.Tmux("display-message -p '" + format + "'"); }

 private:
  std::string statusFile_;
  TmuxSession session_;
};

TEST(SpineE2eTest, NamedSaveOpensOnTheMenuAndQuitRestoresTheTerminal) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  ProgramRun run("save3.gam", dir.Path());
  TmuxSession& t = run.Session();
  ASSERT_TRUE(t.WaitFor("File:SAVE3.GAM")) << run.PaneText();
  std::vector<std::string> rows = t.Capture();
  ASSERT_GE(rows.size(), 9u);
  EXPECT_EQ(rows[2].rfind("File:SAVE3.GAM", 0), 0u);
  EXPECT_EQ(rows[8].rfind("  [Esc]=quit", 0), 0u);
  EXPECT_EQ(run.Pane("#{alternate_on}"), "1\n");

  t.SendKeys({"Escape"});
  ASSERT_TRUE(t.WaitFor("Quit(Y/N):"));
  t.SendKeys({"y"});
  EXPECT_EQ(run.WaitExit(), 0);
  // Back on the main screen with the cursor shown; the menu was drawn on the alternate screen only.
  EXPECT_EQ(run.Pane("#{alternate_on} #{cursor_flag}"), "0 1\n");
  EXPECT_FALSE(run.ScreenHas("Main Menu"));
}

// Where the terminal keeps no alternate screen, the last frame is what stays: it must be the last state.
TEST(SpineE2eTest, WithoutAnAlternateScreenTheLastStateOfTheScreenStays) {
  TempDir dir;
  const std::string status = dir.File(".exit-status");
  auto start = [&](const std::string& arguments, const std::string& directory) {
    return std::make_unique<TmuxSession>("tmux set-option -w alternate-screen off; " + Edqsr(arguments) +
                                             "; echo $? >" + ShellQuote(status) + "; sleep 30",
                                         directory);
  };
  auto ended = [&] {
    for (int i = 0; i < 100 && !std::filesystem::exists(status); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // tmux has read the last output
    return std::filesystem::exists(status);
  };

  demo::WriteDemoGame(dir.Path());
  {
    auto t = start("SAVE1.GAM", dir.Path());
    ASSERT_TRUE(t->WaitFor("Main Menu"));
    t->SendKeys({"Escape"});
    ASSERT_TRUE(t->WaitFor("Quit(Y/N):"));
    t->SendKeys({"y"});
    ASSERT_TRUE(ended());
    const std::string pane = t->Tmux("capture-pane -p");
    EXPECT_NE(pane.find("Main Menu"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Quit(Y/N):"), std::string::npos) << pane;
  }
  std::filesystem::remove(status);
  {
    TempDir empty;
    auto t = start("", empty.Path());
    ASSERT_TRUE(ended());
    // The history too: the message on stderr may scroll the full screen up.
    const std::string pane = t->Tmux("capture-pane -p -S -25");
    const size_t credit = pane.find("Written by");
    const size_t noFiles = pane.find("\nNo files\n", credit);
    const size_t message = pane.find("edqsr: No files: nothing matches");
    ASSERT_NE(credit, std::string::npos) << pane;
    EXPECT_EQ(noFiles, pane.find('\n', credit)) << pane;  // row 3, right under the credit line
    EXPECT_GT(message, noFiles) << pane;
  }
}

TEST(SpineE2eTest, SavedGamesItCannotUseEndWithAMessageAndStayUntouched) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  const demo::Bytes tiny = demo::SaveWithPlanets(LetterNames(5), 30000);
  dir.Write("TINY.GAM", tiny);
  std::filesystem::create_directory(dir.File("FOLDER.GAM"));

  struct Case {
    std::string argument, message;
  };
  const Case cases[] = {
      {"nothere.gam", "edqsr: nothere.gam: No such file or directory"},
      {"tiny.gam", "edqsr: TINY.GAM: not a saved game (30000 bytes, at least 50600 expected)"},
      {"folder.gam", "edqsr: FOLDER.GAM: Is a directory"},
  };
  for (const Case& c : cases) {
    ProgramRun run(c.argument, dir.Path());
    EXPECT_EQ(run.WaitExit(), 1) << c.argument;
    EXPECT_TRUE(run.ScreenHas(c.message)) << c.argument << "\n" << run.PaneText();
    EXPECT_EQ(run.Pane("#{alternate_on}"), "0\n");
    std::filesystem::remove(dir.File(".exit-status"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("NOTHERE.GAM")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("nothere.gam")));
  EXPECT_EQ(dir.Read("TINY.GAM"), tiny);

  // A name that cannot be opened is refused before the screen is switched: the terminal receives the
  // message and nothing else.
  for (const char* name : {"nothere.gam", "folder.gam"}) {
    std::string log = dir.File("typescript");
    std::string command = "cd " + ShellQuote(dir.Path()) + " && script -qec " +
                          ShellQuote(ShellQuote(EDQSR_BINARY) + " " + name) + " " + ShellQuote(log) +
                          " </dev/null >/dev/null 2>&1";
    ASSERT_NE(std::system(command.c_str()), -1);
    std::ifstream in(log, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("edqsr: "), std::string::npos) << name;
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << name << ": " << bytes;
    std::filesystem::remove(log);
  }
}

TEST(SpineE2eTest, NoSavedGamesEndsWithTheNoticeStillReadable) {
  TempDir dir;
  ProgramRun run("", dir.Path());
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_TRUE(run.ScreenHas("No files")) << run.PaneText();
  // Printed on the terminal's own screen, so it outlives the editor's screen.
  EXPECT_TRUE(run.ScreenHas("edqsr: No files: nothing matches *.gam in " + dir.Path())) << run.PaneText();
}

TEST(SpineE2eTest, CommandLineOptions) {
  TempDir dir;
  struct Case {
    std::string arguments;
    int status;
    std::string output;  // a piece of what is printed (stdout and stderr)
  };
  const Case cases[] = {
      {"--help", 0, "  Main menu: Enter planets, F1 ship designs"},
      {"--help keys", 0, "Planet list\n  Up, Down          the previous or the next planet\n"},
      {"--version", 0, "edqsr (Quasarch Editor) " EDQSR_VERSION "\n"},
      {"--frobnicate", 2, "usage: edqsr [SAVEFILE]"},
      {"one.gam two.gam", 2, "usage: edqsr [SAVEFILE]"},
  };
  for (const Case& c : cases) {
    std::string outFile = dir.File("out.txt");
    int raw = std::system((Edqsr(c.arguments) + " >" + ShellQuote(outFile) + " 2>&1 </dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.arguments;
    demo::Bytes out = dir.Read("out.txt");
    EXPECT_NE(std::string(out.begin(), out.end()).find(c.output), std::string::npos) << c.arguments;
  }
}

}  // namespace
