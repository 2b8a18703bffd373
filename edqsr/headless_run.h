#pragma once
// Runs without a terminal: `--keys SCRIPT` (or `--keys @FILE`) gives the keys, nothing is presented, and
// the run stops when the keys run out; `--screen` then prints the last text screen as UTF-8.
#include <functional>
#include <string>
#include <vector>

#include "edqsr/run_outcome.h"
#include "edqsr/save_game.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/text_screen.h"

// The program's run on a console, with its own handling of the program's ends and file errors.
using ProgramRun = std::function<RunOutcome(Console&)>;

class HeadlessRun {
 public:
  // Takes argv[i] when it is one of the headless options, moving i past an option's value.
  bool TakeOption(int argc, char** argv, int& i);
  bool Requested() const { return keysGiven_ || screen_; }

  // Reads and checks the script first (a bad one is refused with status 2 and nothing runs), runs the
  // program on a console with the script's keys, and adds the final screen to `out` with --screen.
  RunOutcome Run(const ProgramRun& run) const;

 private:
  bool keysGiven_ = false;
  bool screen_ = false;
  std::string scriptArgument_;
  std::string optionError_;
};

// Runs the program on a console fed with `keys`. Running out of keys ends the run with status 0.
RunOutcome RunWithKeys(std::vector<KeyCode> keys, const ProgramRun& run, bool printScreen);

// For a run that ends with edits in memory: one line per editor whose changes were never written
// ("planet editor: unsaved changes were not written; end the script with Alt-S to save"), else "".
std::string UnsavedChangesWarning(const SaveGame& save);

// The text screen as 25 lines of 80 characters in UTF-8, each ended by a line feed.
std::string ScreenUtf8(const TextScreen& screen);

// The help section for the headless options, with every key name a script may use.
std::string HeadlessHelp();
