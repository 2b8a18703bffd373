#pragma once
// The data commands of the command line: --dump, --diff, --set and --apply, each with its own options.
#include <functional>
#include <string>
#include <vector>

#include "edqsr/backups.h"
#include "edqsr/run_outcome.h"
#include "platform/files.h"

class DataCommand {
 public:
  // Takes argv[i] when it is a data command or one of their options, moving i past an option's value.
  bool TakeOption(int argc, char** argv, int& i);
  bool Requested() const { return command_ != nullptr || !given_.empty(); }

  // Runs the command on the file names of the command line (for --set: the assignments, then the saved
  // game); `backup` false for --no-backup, `backupsKept` from --backups; `readInput` gives standard input
  // for "-" and "@-". Status:
  // --dump, --set and --apply 0 done, 1 a file error, 2 a bad command line or a refused change; --diff 0
  // equal, 1 different, 2 any error.
  RunOutcome Run(FileSystem& fs, const std::vector<std::string>& names, bool backup = true,
                 const std::function<std::string()>& readInput = {},
                 int backupsKept = kDefaultBackupsKept) const;

  struct Options {
    bool dryRun = false, force = false, stat = false, quiet = false, nameOnly = false;
    std::string format, table, fields;
  };
  struct Subcommand;

 private:
  const Subcommand* command_ = nullptr;
  Options options_;
  std::vector<std::string> given_;  // the options given, by name
  std::string error_;               // a command given twice, an option without its value
};

// The help section of the data commands.
std::string DataHelp();
