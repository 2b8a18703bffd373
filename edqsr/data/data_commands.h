#pragma once
// The data commands of the command line: --dump, --diff and --set, with --dry-run, --format and --table.
#include <string>
#include <vector>

#include "edqsr/run_outcome.h"
#include "platform/files.h"

class DataCommand {
 public:
  // Takes argv[i] when it is one of the data options, moving i past an option's value.
  bool TakeOption(int argc, char** argv, int& i);
  bool Requested() const { return command_ != Command::kNone || !stray_.empty(); }

  // Runs the command on the file names of the command line (for --set: the assignments, then the saved
  // game); `backup` false for --no-backup. Status: --dump and --set 0 done, 1 a file error, 2 a bad command
  // line or a refused assignment;
  // --diff 0 equal, 1 different, 2 any error.
  RunOutcome Run(FileSystem& fs, const std::vector<std::string>& names, bool backup = true) const;

 private:
  enum class Command { kNone, kDump, kDiff, kSet };
  Command command_ = Command::kNone;
  bool dryRun_ = false;
  std::string format_, table_;
  std::string error_;  // an option given twice or without its value
  std::string stray_;  // --dry-run, --format or --table without a command
};

// The help section of the data commands.
std::string DataHelp();
