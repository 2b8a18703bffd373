/*
 * Turns command-line arguments into one run that prints, compares or changes saved games and
 * returns its status and texts as a RunOutcome. TakeOption comes first, called per argument, and
 * only records the command, its options and a pending error. Run then checks the options against
 * the command's row in kSubcommands and calls its handler. The handlers finish checking the
 * command line before they load game tables and saves. The two that change a save take a snapshot,
 * edit in memory and end in WriteAndReport, which writes and then describes the difference. File
 * errors travel as exceptions up to Run, which turns them into the command's own error status.
 */
#include "edqsr/data/data_commands.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "edqsr/data/field_set.h"
#include "edqsr/data/save_data.h"
#include "edqsr/data/save_diff.h"
#include "edqsr/data/save_dump.h"

namespace {

using Options = DataCommand::Options;

// BadLine appends this to its message. It is kept in step with kSubcommands and kOptions by hand;
// nothing in the code ties them together.
const char kDataUsage[] =
    "usage: edqsr --dump [--format json|csv] [--table planets|designs|research] [--fields KEY,...]\n"
    "                    [SELECTOR] SAVEFILE\n"
    "       edqsr --diff [--format text|json | --stat | --name-only | --quiet] OLD NEW\n"
    "       edqsr --set [--dry-run] [--format text|json] FIELD=VALUE|@FILE ... SAVEFILE\n"
    "       edqsr --apply [--dry-run] [--force] [--format text|json] DIFF.json SAVEFILE\n";

// The middle member is the standard output text, left empty so that a failed run prints only its
// error line.
RunOutcome Failed(int status, const std::string& message) {
  return RunOutcome{status, "", ErrorLine(message)};
}

// Status 2 whatever the command, so a bad command line differs from the file error status 1 of
// --dump, --set and --apply. The handlers call it only before a save is opened; refusals found
// later use status 2 without the usage text.
RunOutcome BadLine(const std::string& message) {
  RunOutcome o = Failed(2, message);
  o.err += kDataUsage;
  return o;
}

// Takes the error by reference because the callers catch the base type; a copy would lose the
// SaveConflict part that the cast looks for.
RunOutcome FileFailed(int status, const FileError& e) {
  // A conflict's message is a whole sentence that names the file.
  if (dynamic_cast<const SaveConflict*>(&e)) return Failed(status, e.Message());
  return Failed(status, e.File() + ": " + e.Message());
}

// What the loads found worth telling, as the screens keep it for the end of the run.
std::string Told(std::initializer_list<const std::string*> notices) {
  // The notices come out in the order given and an empty one adds no line. The list holds
  // pointers, so the strings must outlive the call.
  std::string told;
  for (const std::string* n : notices)
    if (!n->empty()) told += ErrorLine(*n);
  return told;
}

// The arguments of one Run, bundled so that all handlers share one signature. Most members are
// references to the caller's objects, so a Call must not be kept after Run returns.
struct Call {
  FileSystem& fs;
  const Options& o;
  const std::vector<std::string>& names;
  bool backup;
  const std::function<std::string()>& readInput;
  int backupsKept;
};

// The saved game opened for a change: closed on every way out, an error of the close told only on the
// way that reports success.
class OpenSave {
 public:
  OpenSave(FileSystem& fs, const std::string& path, bool backup, int backupsKept, bool dryRun)
      : readOnly_(fs) {
    save.game.backup = backup;
    save.game.backupsKept = backupsKept;
    // A dry run opens the file the way a dump does: it can only read.
    if (dryRun) {
      // Playing back a journal would have to write, which the read-only file system rules out, so
      // a dry run refuses it instead.
      LoadEditableSave(save, readOnly_, path, JournalPlayback::kRefuse);
    } else {
      LoadEditableSave(save, fs, path);
    }
  }
  // Runs on early returns and exceptions, where a second throw would end the program, so the error
  // is dropped. It also runs after Close(), so CloseSaveGame must accept a game that is closed
  // already. The body runs before the members are destroyed, so a dry run's file is closed while
  // readOnly_ still exists.
  ~OpenSave() {
    try {
      CloseSaveGame(save.game);
    } catch (const FileError&) {
    }
  }
  // A copy would close the same game a second time from another object.
  OpenSave(const OpenSave&) = delete;
  OpenSave& operator=(const OpenSave&) = delete;
  // Lets a FileError out, unlike the destructor, so that a failed close is not reported as
  // success.
  void Close() { CloseSaveGame(save.game); }

  EditableSave save;

 private:
  ReadOnlyFileSystem readOnly_;
};

// An empty format means text. The handlers have refused other values before this is reached.
std::string Report(const Options& o, const SaveDiff& d) {
  return o.format == "json" ? DiffJson(d) : DiffText(d);
}

// Writes the changes made in memory (unless a dry run) and reports them as --diff would.
RunOutcome WriteAndReport(const Call& c, const GameTables& tables, OpenSave& open, const SaveData& before,
                          const std::string& path, RunOutcome o) {
  // Worked out from memory before anything is written, so a dry run and a real one print the same
  // report for the same edits.
  const SaveDiff diff = DiffSaves(tables, before, WithChanges(before, open.save));
  if (!c.o.dryRun) {
    try {
      WriteChanges(open.save);
    } catch (const FileError& e) {
      // A save that could not put the old bytes back leaves the file unknown: tell what it holds now.
      open.Close();
      RunOutcome failed = FileFailed(1, e);
      // The notices and notes gathered so far stay ahead of the error, in the order they arose.
      failed.err = o.err + failed.err;
      try {
        // Read from disk again, because the copy in memory holds the wanted state and not what the
        // failed write left. If this read fails too, only the write error is told.
        const SaveDiff done = DiffSaves(tables, before, LoadSaveData(c.fs, path));
        if (!done.Equal()) failed.out = Report(c.o, done);
      } catch (const FileError&) {
      }
      return failed;
    }
  }
  // Closed before the report is filled in: an error here leaves by exception, and Run reports a
  // failure instead of changes.
  open.Close();
  o.out = Report(c.o, diff);
  return o;
}

// A text file named on the command line, "-" for standard input.
std::string ReadInput(const Call& c, const std::string& name) {
  // An unset readInput counts as empty input; calling an empty std::function would throw.
  if (name == "-") return c.readInput ? c.readInput() : "";
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(c.fs, ResolvePathNoCase(name), bytes)) throw FileError(name, "cannot be read");
  return std::string(bytes.begin(), bytes.end());
}

RunOutcome RunDump(const Call& c) {
  if (c.names.empty() || c.names.size() > 2)
    return BadLine("--dump takes a saved game, after one selector at most");
  const std::string format = c.o.format.empty() ? "json" : c.o.format;
  if (format != "json" && format != "csv") return BadLine("--dump --format is json or csv");
  DumpSelection selection;
  if (c.names.size() == 2) selection.selector = c.names[0];
  // Splits at commas. For "a,b" the first pass takes "a" and moves to 2, the second finds no
  // comma, takes "b" and moves to 4, past the end. A trailing comma adds no key, but "a,,b" passes
  // on an empty one.
  for (size_t from = 0; from < c.o.fields.size();) {
    size_t comma = c.o.fields.find(',', from);
    if (comma == std::string::npos) comma = c.o.fields.size();
    selection.fields.push_back(c.o.fields.substr(from, comma - from));
    from = comma + 1;
  }
  std::optional<CsvTable> table;
  // Finds the table that the selector implies, if there is one. A refusal here still counts as a
  // bad command line, since no file has been read.
  try {
    table = SelectedTable(selection);
  } catch (const DumpRefused& e) {
    return BadLine(e.what());
  }
  if (!c.o.table.empty()) {
    std::optional<CsvTable> named;
    if (c.o.table == "planets") named = CsvTable::kPlanets;
    if (c.o.table == "designs" || c.o.table == "ships") named = CsvTable::kDesigns;  // "ships" in 0.1
    if (c.o.table == "research") named = CsvTable::kResearch;
    if (!named) return BadLine("--table is planets, designs or research");
    if (format != "csv") return BadLine("--table goes with --format csv");
    // A selector that implies a table must agree with --table; one that implies none leaves the
    // choice to --table.
    if (table && table != named)
      return BadLine("--table " + c.o.table + " does not hold " + selection.selector);
    table = named;
  }
  // From here on CSV output has a table, which the dereference of `table` below relies on.
  if (format == "csv" && !table) return BadLine("--format csv needs --table planets, designs or research");
  const GameTables tables = LoadDataTables(c.fs);
  const std::string missing = MissingGameTextsNotice(tables, ".");
  const SaveData save = LoadSaveData(c.fs, ResolvePathNoCase(c.names.back()));
  // Some refusals show only once the save is loaded. They get status 2 as well, but without the
  // usage text.
  try {
    return RunOutcome{
        0, format == "csv" ? DumpCsv(tables, save, *table, selection) : DumpJson(tables, save, selection),
        Told({&missing, &save.loadNotice})};
  } catch (const DumpRefused& e) {
    return Failed(2, e.what());
  }
}

RunOutcome RunDiff(const Call& c) {
  if (c.names.size() != 2) return BadLine("--diff takes two saved games, OLD and NEW");
  if (!c.o.format.empty() && c.o.format != "text" && c.o.format != "json")
    return BadLine("--diff --format is text or json");
  // Each choice counts as 1 and a sum above 1 is refused. An explicit "--format text" counts too,
  // so "--format text --stat" adds up to 2.
  if (int(c.o.stat) + int(c.o.nameOnly) + int(c.o.quiet) + int(!c.o.format.empty()) > 1)
    return BadLine("--format, --stat, --name-only and --quiet go one at a time");
  const GameTables tables = LoadDataTables(c.fs);
  const std::string missing = MissingGameTextsNotice(tables, ".");
  const SaveData before = LoadSaveData(c.fs, ResolvePathNoCase(c.names[0]));
  const SaveData after = LoadSaveData(c.fs, ResolvePathNoCase(c.names[1]));
  const SaveDiff diff = DiffSaves(tables, before, after);
  std::string out;
  if (c.o.stat) {
    out = DiffStat(diff);
  } else if (c.o.nameOnly) {
    out = DiffNames(diff);
  } else if (!c.o.quiet) {
    out = Report(c.o, diff);
  }
  // Status 1 means the saves differ, which is why this command's file errors use 2 in
  // kSubcommands. Load notices are told even with --quiet, which only empties the standard output.
  return RunOutcome{diff.Equal() ? 0 : 1, out, Told({&missing, &before.loadNotice, &after.loadNotice})};
}

// Parses and throws the result away; the exception is the answer. RunSet uses it to notice that
// the saved game was left out.
bool IsAssignment(const std::string& text) {
  try {
    ParseAssignment(text);
    return true;
  } catch (const SetRefused&) {
    return false;
  }
}

// Works in three stages: parse all assignments, apply them in order to the save in memory, then
// write once. A refusal in either of the first two leaves the file as it was.
RunOutcome RunSet(const Call& c) {
  if (c.names.size() < 2) return BadLine("--set takes FIELD=VALUE ... and then the saved game");
  if (!c.o.format.empty() && c.o.format != "text" && c.o.format != "json")
    return BadLine("--set --format is text or json");
  // Every assignment is read before the saved game is: a slip on the command line touches no file.
  std::vector<Assignment> assignments;
  // Stops before the last name, which is the saved game.
  for (size_t k = 0; k + 1 < c.names.size(); ++k) {
    const std::string& a = c.names[k];
    // "@-" leaves the name "-" once the "@" is cut off, so it reads standard input just as a plain
    // "-" does.
    if (a == "-" || a.starts_with('@')) {
      // One assignment a line; blank lines and "#" comments left out.
      const std::string name = a == "-" ? "-" : a.substr(1);
      std::string text;
      try {
        text = ReadInput(c, name);
      } catch (const FileError& e) {
        return BadLine(a + ": " + e.Message());
      }
      int line = 0;
      // A last line without a newline ends at the end of the text; `at` then goes one past the
      // size and the loop stops. Blank and comment lines are counted too, so the number in an
      // error matches the file.
      for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view l(text.data() + at, end - at);
        at = end + 1;
        ++line;
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        // Tested after trimming, so an indented "#" also starts a comment. A "#" later in a line
        // stays part of the assignment.
        if (l.empty() || l.front() == '#') continue;
        try {
          assignments.push_back(ParseAssignment(l));
        } catch (const SetRefused& e) {
          return BadLine((name == "-" ? "standard input" : name) + " line " + std::to_string(line) + ": " +
                         std::string(l) + ": " + e.what());
        }
      }
      continue;
    }
    try {
      assignments.push_back(ParseAssignment(a));
    } catch (const SetRefused& e) {
      return BadLine(a + ": " + e.what());
    }
  }
  if (IsAssignment(c.names.back()))
    return BadLine("the saved game goes last, after the assignments: " + c.names.back());
  const GameTables tables = LoadDataTables(c.fs);
  const std::string missing = MissingGameTextsNotice(tables, ".");
  const std::string path = ResolvePathNoCase(c.names.back());
  OpenSave open(c.fs, path, c.backup, c.backupsKept, c.o.dryRun);
  // Read through the file already open for the change, so the snapshot and the edits start from
  // the same save.
  const SaveData before = ReadSaveData(*open.save.game.file, open.save.game.planetCount);
  RunOutcome o;
  o.err = Told({&missing, &open.save.game.loadNotice});
  std::vector<std::string> notes;
  // Notes are collected aside and told only when every assignment has been taken; a refusal
  // reports itself and the load notices alone.
  for (const Assignment& a : assignments) {
    try {
      ApplyAssignment(tables, open.save, a, notes);
    } catch (const SetRefused& e) {
      // Refused before anything is written.
      return RunOutcome{2, "", o.err + ErrorLine(a.text + ": " + e.what())};
    }
  }
  for (const std::string& note : notes) o.err += ErrorLine(note);
  return WriteAndReport(c, tables, open, before, path, std::move(o));
}

RunOutcome RunApply(const Call& c) {
  if (c.names.size() != 2)
    return BadLine("--apply takes a diff (JSON of --diff --format json) and a saved game");
  if (!c.o.format.empty() && c.o.format != "text" && c.o.format != "json")
    return BadLine("--apply --format is text or json");
  std::string document;
  try {
    // The diff is read before the save is opened, so an unreadable one is a bad command line and
    // touches nothing.
    document = ReadInput(c, c.names[0]);
  } catch (const FileError& e) {
    return BadLine(c.names[0] + ": " + e.Message());
  }
  const GameTables tables = LoadDataTables(c.fs);
  const std::string missing = MissingGameTextsNotice(tables, ".");
  const std::string path = ResolvePathNoCase(c.names[1]);
  OpenSave open(c.fs, path, c.backup, c.backupsKept, c.o.dryRun);
  const SaveData before = ReadSaveData(*open.save.game.file, open.save.game.planetCount);
  RunOutcome o;
  o.err = Told({&missing, &open.save.game.loadNotice});
  std::vector<std::string> notes;
  std::vector<std::string> mismatches;
  try {
    mismatches = ApplyDiffDocument(tables, open.save, document, c.o.force, notes);
  } catch (const SetRefused& e) {
    return RunOutcome{2, "", o.err + ErrorLine(c.names[0] + ": " + e.what())};
  }
  // Returns before WriteAndReport, so one mismatch is enough to hold back the whole diff and not
  // just the change concerned.
  if (!mismatches.empty() && !c.o.force) {
    o.status = 2;
    // One mismatch reads "1 change of d.json does not match", two read "2 changes of d.json do not
    // match".
    o.err += ErrorLine(std::to_string(mismatches.size()) + " change" + (mismatches.size() == 1 ? "" : "s") +
                       " of " + c.names[0] + (mismatches.size() == 1 ? " does" : " do") + " not match " +
                       c.names[1] + "; nothing was written (--force applies them anyway):");
    for (const std::string& m : mismatches) o.err += ErrorLine("  " + m);
    return o;
  }
  // Only a forced run gets here with mismatches; each is still told as a note.
  for (const std::string& m : mismatches) notes.push_back("applied with --force: " + m);
  for (const std::string& note : notes) o.err += ErrorLine(note);
  return WriteAndReport(c, tables, open, before, path, std::move(o));
}

enum class Kind { kFlag, kValue };
// `kind` says which of the two member pointers is set. TakeOption follows that one without a null
// test, so the two must agree.
struct OptionEntry {
  const char* name;
  Kind kind;
  bool Options::*flag;
  std::string Options::*value;
};
// A new option also needs adding to the option list of its commands in kSubcommands, or Run
// refuses it.
const OptionEntry kOptions[] = {
    {"--dry-run", Kind::kFlag, &Options::dryRun, nullptr},
    {"--force", Kind::kFlag, &Options::force, nullptr},
    {"--stat", Kind::kFlag, &Options::stat, nullptr},
    {"--quiet", Kind::kFlag, &Options::quiet, nullptr},
    {"--name-only", Kind::kFlag, &Options::nameOnly, nullptr},
    {"--format", Kind::kValue, nullptr, &Options::format},
    {"--table", Kind::kValue, nullptr, &Options::table},
    {"--fields", Kind::kValue, nullptr, &Options::fields},
};

}  // namespace

// Defined here and only declared in the header, because `run` takes the file-local Call. The names
// in `options` must be spelled as in kOptions, since Run compares the text.
struct DataCommand::Subcommand {
  const char* name;
  RunOutcome (*run)(const Call&);
  std::vector<std::string_view> options;
  int errorStatus;  // of a file error
};

namespace {

const DataCommand::Subcommand kSubcommands[] = {
    {"--dump", RunDump, {"--format", "--table", "--fields"}, 1},
    {"--diff", RunDiff, {"--format", "--stat", "--quiet", "--name-only"}, 2},
    {"--set", RunSet, {"--dry-run", "--format"}, 1},
    {"--apply", RunApply, {"--dry-run", "--force", "--format"}, 1},
};

// "--dump or --set": the commands an option goes with.
std::string CommandsOf(std::string_view option) {
  std::vector<std::string> names;
  for (const DataCommand::Subcommand& s : kSubcommands)
    if (std::find(s.options.begin(), s.options.end(), option) != s.options.end()) names.push_back(s.name);
  std::string text;
  // Gives "--set or --apply" for --dry-run, and "--dump, --diff, --set or --apply" for --format.
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

}  // namespace

bool DataCommand::TakeOption(int argc, char** argv, int& i) {
  const std::string_view a = argv[i];
  for (const Subcommand& s : kSubcommands) {
    if (a != s.name) continue;
    // Compares rows, so repeating the same command is accepted. The error waits in error_ for Run,
    // which lets the caller finish its argument loop.
    if (command_ && command_ != &s) error_ = "--dump, --diff, --set and --apply go one at a time";
    command_ = &s;
    return true;
  }
  for (const OptionEntry& e : kOptions) {
    const std::string_view name = e.name;
    if (e.kind == Kind::kFlag) {
      if (a != name) continue;
      options_.*e.flag = true;
    } else {
      // Accepts "--format" alone or followed by "=". The length test comes before the index, and a
      // longer word such as "--formats" does not match.
      if (a != name && !(a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=')) continue;
      // For "--format=json" the name has 8 characters, so the value starts at 9. In the two-word
      // form `i` moves on to the value, so the caller's loop does not see it as a file name.
      if (a.size() > name.size()) {
        options_.*e.value = a.substr(name.size() + 1);
      } else if (i + 1 < argc) {
        options_.*e.value = argv[++i];
      } else {
        error_ = std::string(name) + " needs a value";
      }
    }
    // The bare name is stored, without "=value", so that Run can look it up in the command's list.
    given_.emplace_back(name);
    return true;
  }
  return false;
}

RunOutcome DataCommand::Run(FileSystem& fs, const std::vector<std::string>& names, bool backup,
                            const std::function<std::string()>& readInput, int backupsKept) const {
  // Checked first, so a faulty command line reaches no handler and no file. The options can only
  // be judged now, since they may stand before their command.
  if (!error_.empty()) return BadLine(error_);
  for (const std::string& option : given_) {
    if (!command_) return BadLine(option + " goes with " + CommandsOf(option));
    if (std::find(command_->options.begin(), command_->options.end(), option) == command_->options.end())
      return BadLine(option + " goes with " + CommandsOf(option) + ", not " + command_->name);
  }
  if (!command_) return BadLine("no data command");
  try {
    return command_->run(Call{fs, options_, names, backup, readInput, backupsKept});
  } catch (const FileError& e) {
    // The handlers deal with refused dumps and changes themselves; what arrives here takes the
    // status from the command's row.
    return FileFailed(command_->errorStatus, e);
  } catch (const std::exception& e) {
    return Failed(command_->errorStatus, e.what());
  }
}

// Written by hand like kDataUsage, so a change to the options has to be made in both.
std::string DataHelp() {
  return "Saved games as data (nothing is drawn; file names match in any letter case):\n"
         "  --dump [SELECTOR] SAVEFILE\n"
         "                     every known field as one JSON document (keys in the manual\n"
         "                     page), or one selector's records: planet:12  design:\"Name\"\n"
         "                     planet:*\n"
         "  --format csv [--table planets|designs|research]\n"
         "                     with --dump: one table as CSV, a header row first\n"
         "  --fields KEY,...   with --dump: only these keys of each record\n"
         "  --diff OLD NEW     the fields that differ, one line each; status 0 equal,\n"
         "                     1 different, 2 an error; --format json for a JSON\n"
         "                     document, --stat for counts, --name-only for the records,\n"
         "                     --quiet for the status alone\n"
         "  --set FIELD=VALUE ... SAVEFILE\n"
         "                     edits by field name and writes them as the editors save:\n"
         "                     planet:12.actualPop=300  planet:\"Name\".owner=0\n"
         "                     treasury+=1000  planet:*.actualPop=maxPop3\n"
         "                     planet:*owner=0,planetType=8.factories=0\n"
         "                     design:3.name=\"Lancer\"  research:Construction.tech=12\n"
         "                     @FILE (or - for standard input) reads one assignment a\n"
         "                     line; prints the changes as --diff does; a bad\n"
         "                     assignment writes nothing\n"
         "  --apply DIFF.json SAVEFILE\n"
         "                     makes the changes of a --diff --format json where the old\n"
         "                     values match (--force: whatever they are)\n"
         "  --dry-run          with --set and --apply: print the changes, write nothing\n";
}
