#include "edqsr/data/data_commands.h"

#include <string_view>

#include "edqsr/data/field_set.h"
#include "edqsr/data/save_data.h"
#include "edqsr/data/save_diff.h"
#include "edqsr/data/save_dump.h"

namespace {

const char kDataUsage[] =
    "usage: edqsr --dump [--format json|csv --table planets|designs|research] SAVEFILE\n"
    "       edqsr --diff [--format text|json] OLD NEW\n"
    "       edqsr --set [--dry-run] [--format text|json] FIELD=VALUE ... SAVEFILE\n";

RunOutcome Failed(int status, const std::string& message) {
  return RunOutcome{status, "", ErrorLine(message)};
}

RunOutcome BadLine(const std::string& message) {
  RunOutcome o = Failed(2, message);
  o.err += kDataUsage;
  return o;
}

RunOutcome FileFailed(int status, const FileError& e) {
  // A conflict's message is a whole sentence that names the file.
  if (dynamic_cast<const SaveConflict*>(&e)) return Failed(status, e.Message());
  return Failed(status, e.File() + ": " + e.Message());
}

// What the loads found worth telling, as the screens keep it for the end of the run.
std::string Told(std::initializer_list<const std::string*> notices) {
  std::string told;
  for (const std::string* n : notices)
    if (!n->empty()) told += ErrorLine(*n);
  return told;
}

}  // namespace

bool DataCommand::TakeOption(int argc, char** argv, int& i) {
  const std::string_view a = argv[i];
  auto command = [&](Command c) {
    if (command_ != Command::kNone && command_ != c) error_ = "--dump, --diff and --set go one at a time";
    command_ = c;
    return true;
  };
  auto value = [&](std::string& into, std::string_view name) {
    stray_ = name;
    if (a.size() > name.size() && a[name.size()] == '=') {
      into = a.substr(name.size() + 1);
    } else if (i + 1 < argc) {
      into = argv[++i];
    } else {
      error_ = std::string(name) + " needs a value";
    }
    return true;
  };
  if (a == "--dump") return command(Command::kDump);
  if (a == "--diff") return command(Command::kDiff);
  if (a == "--set") return command(Command::kSet);
  if (a == "--dry-run") {
    dryRun_ = true;
    stray_ = a;
    return true;
  }
  if (a == "--format" || a.starts_with("--format=")) return value(format_, "--format");
  if (a == "--table" || a.starts_with("--table=")) return value(table_, "--table");
  return false;
}

RunOutcome DataCommand::Run(FileSystem& fs, const std::vector<std::string>& names, bool backup) const {
  const int errorStatus = command_ == Command::kDiff ? 2 : 1;
  if (!error_.empty()) return BadLine(error_);
  if (command_ == Command::kNone) return BadLine(stray_ + " goes with --dump, --diff or --set");
  if (dryRun_ && command_ != Command::kSet) return BadLine("--dry-run goes with --set");

  try {
    switch (command_) {
      case Command::kDump: {
        if (names.size() != 1) return BadLine("--dump takes one saved game");
        const std::string format = format_.empty() ? "json" : format_;
        if (format != "json" && format != "csv") return BadLine("--dump --format is json or csv");
        CsvTable table = CsvTable::kPlanets;
        if (format == "csv") {
          if (table_ == "planets") {
            table = CsvTable::kPlanets;
          } else if (table_ == "designs" || table_ == "ships") {  // "ships" before 0.2
            table = CsvTable::kDesigns;
          } else if (table_ == "research") {
            table = CsvTable::kResearch;
          } else {
            return BadLine("--format csv needs --table planets, designs or research");
          }
        } else if (!table_.empty()) {
          return BadLine("--table goes with --format csv");
        }
        const GameTables tables = LoadDataTables(fs);
        const SaveData save = LoadSaveData(fs, ResolvePathNoCase(names[0]));
        return RunOutcome{0, format == "csv" ? DumpCsv(tables, save, table) : DumpJson(tables, save),
                          Told({&save.loadNotice})};
      }
      case Command::kDiff: {
        if (names.size() != 2) return BadLine("--diff takes two saved games, OLD and NEW");
        if (!format_.empty() && format_ != "text" && format_ != "json")
          return BadLine("--diff --format is text or json");
        if (!table_.empty()) return BadLine("--table goes with --dump --format csv");
        const GameTables tables = LoadDataTables(fs);
        const SaveData before = LoadSaveData(fs, ResolvePathNoCase(names[0]));
        const SaveData after = LoadSaveData(fs, ResolvePathNoCase(names[1]));
        const SaveDiff diff = DiffSaves(tables, before, after);
        return RunOutcome{diff.Equal() ? 0 : 1, format_ == "json" ? DiffJson(diff) : DiffText(diff),
                          Told({&before.loadNotice, &after.loadNotice})};
      }
      case Command::kSet: {
        if (names.size() < 2) return BadLine("--set takes FIELD=VALUE ... and then the saved game");
        if (!format_.empty() && format_ != "text" && format_ != "json")
          return BadLine("--set --format is text or json");
        if (!table_.empty()) return BadLine("--table goes with --dump --format csv");
        // Every assignment is read before the saved game is: a slip on the command line touches no file.
        std::vector<Assignment> assignments;
        for (size_t k = 0; k + 1 < names.size(); ++k) {
          try {
            assignments.push_back(ParseAssignment(names[k]));
          } catch (const SetRefused& e) {
            return BadLine(names[k] + ": " + e.what());
          }
        }
        try {
          ParseAssignment(names.back());
          return BadLine("the saved game goes last, after the assignments: " + names.back());
        } catch (const SetRefused&) {
        }
        const GameTables tables = LoadDataTables(fs);
        // A dry run opens the file the way a dump does: it can only read.
        ReadOnlyFileSystem readOnly(fs);
        EditableSave save;
        save.game.backup = backup;
        const std::string path = ResolvePathNoCase(names.back());
        if (dryRun_) {
          LoadReadOnly(readOnly, path, [&] { LoadEditableSave(save, readOnly, path); });
        } else {
          LoadEditableSave(save, fs, path);
        }
        const SaveData before = ReadSaveData(*save.game.file, save.game.planetCount);
        RunOutcome o;
        o.err = Told({&save.game.loadNotice});
        std::vector<std::string> notes;
        for (const Assignment& a : assignments) {
          try {
            ApplyAssignment(tables, save, a, notes);
          } catch (const SetRefused& e) {
            // Refused before anything is written.
            CloseSaveGame(save.game);
            RunOutcome refused = Failed(2, a.text + ": " + e.what());
            refused.err = o.err + refused.err;
            return refused;
          }
        }
        const SaveDiff diff = DiffSaves(tables, before, WithChanges(before, save));
        for (const std::string& note : notes) o.err += ErrorLine(note);
        auto report = [&](const SaveDiff& d) { return format_ == "json" ? DiffJson(d) : DiffText(d); };
        if (!dryRun_) {
          try {
            WriteChanges(save);
          } catch (const FileError& e) {
            // Each region is its own save: tell what the file holds now, as far as it can be read.
            CloseSaveGame(save.game);
            RunOutcome failed = FileFailed(1, e);
            failed.err = o.err + failed.err;
            try {
              const SaveDiff done = DiffSaves(tables, before, LoadSaveData(fs, path));
              if (!done.Equal()) failed.out = report(done);
            } catch (const FileError&) {
            }
            return failed;
          }
        }
        CloseSaveGame(save.game);
        o.out = report(diff);
        return o;
      }
      case Command::kNone:
        break;
    }
  } catch (const FileError& e) {
    return FileFailed(errorStatus, e);
  } catch (const std::exception& e) {
    return Failed(errorStatus, e.what());
  }
  return BadLine("no data command");
}

std::string DataHelp() {
  return "Saved games as data (nothing is drawn; the file names are matched without regard to case):\n"
         "  --dump SAVEFILE          every known field as one JSON document (keys listed in the README)\n"
         "  --format csv --table planets|designs|research\n"
         "                           with --dump: one table as CSV, a header row first\n"
         "  --diff OLD NEW           the fields that differ, one line each; status 0 equal, 1 different,\n"
         "                           2 an error; --format json for a JSON document\n"
         "  --set FIELD=VALUE ... SAVEFILE\n"
         "                           edits by field name and writes them as the editors save:\n"
         "                           planet:12.actualPop=300  planet:\"Name\".owner=0\n"
         "                           planet:*owner=0.maxPop3=300  design:3.name=\"Lancer\"\n"
         "                           treasury=1000000  research:Construction.tech=12\n"
         "                           prints the changes as --diff does; values outside a field's range\n"
         "                           are kept in it and reported; a table's field also takes the name\n"
         "                           the screens show; a bad assignment writes nothing\n"
         "  --dry-run                with --set: print the changes, write nothing\n";
}
