// The program's entry: edqsr [SAVEFILE]. The one place where file errors and the other ends of the
// program are caught, the terminal restored and the reason printed.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/data/data_commands.h"
#include "edqsr/data/restore.h"
#include "edqsr/editor.h"
#include "edqsr/headless_run.h"
#include "edqsr/key_help.h"
#include "edqsr/key_reference.h"
#include "edqsr/program_exit.h"
#include "edqsr/save_picker.h"
#include "edqsr/start_up.h"
#include "edqsr/unsaved_state.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/program_arguments.h"
#include "platform/signal_hold.h"
#include "platform/standard_streams.h"
#include "platform/system_help.h"
#include "platform/terminal.h"
#include "platform/terminal_decisions.h"

namespace {

// Standard input whole, for --set - and --apply -.
std::string ReadStandardInput() {
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, n);
  return text;
}

const char kUsage[] =
    "usage: edqsr [SAVEFILE]\n       edqsr --keys SCRIPT [--screen] [SAVEFILE]\n"
    "       edqsr --dump SAVEFILE | --diff OLD NEW | --set FIELD=VALUE ... SAVEFILE\n"
    "       edqsr --restore SAVEFILE [COPY]\n";
const char kVersion[] = "edqsr (Quasarch Editor) " EDQSR_VERSION "\n";
const char kHelp[] =
    "usage: edqsr [SAVEFILE]\n       edqsr --keys SCRIPT [--screen] [SAVEFILE]\n"
    "       edqsr --dump SAVEFILE | --diff OLD NEW | --set FIELD=VALUE ... SAVEFILE\n"
    "       edqsr --restore SAVEFILE [COPY]\n"
    "\n"
    "Quasarch Editor: edits a saved game of Quasarch in place.\n"
    "Run it in the game's directory. Without SAVEFILE it lists the saved games\n"
    "(*.gam) and lets you choose one; SAVEFILE names one directly (in any letter\n"
    "case).\n"
    "\n";
// Between the two: what this system's terminal or console needs.
const char kHelpOptions[] =
    "\n"
    "Options:\n"
    "  --help       show this text; --help keys: every key of every screen\n"
    "  --version    show the version\n"
    "  --no-backup  make no backup copy before the first change of a run\n"
    "  --backups N  keep the newest N copies of each saved game (10) and its oldest,\n"
    "               in the folder edqsr-backups beside the saved games\n"
    "  --restore SAVEFILE [COPY]\n"
    "               list the copies of SAVEFILE, their times and how each differs;\n"
    "               with COPY (its number or name) put that copy back whole, what\n"
    "               SAVEFILE holds now becoming a copy first\n"
    "  --no-mouse   leave the mouse to the terminal (as NO_MOUSE=1 does)\n"
    "\n"
    "Exit status: 0 normal end, 1 a file error or another failure, 2 a bad command\n"
    "line. The manual page: ";

struct RunOptions {
  std::string commandLineName;
  bool backup = true;
  int backupsKept = kDefaultBackupsKept;
  bool interactive = false;
};

// Runs the editor on a console and returns the exit status. The saved game is closed however this ends;
// what the user was told about the file is added to `notes`, and what a person leaves unsaved to `unsaved`.
int RunEditor(Console& console, const RunOptions& options, std::string& notes, std::string& unsaved) {
  Editor ed(console, SystemFileSystem());
  ed.save.backup = options.backup;
  ed.save.backupsKept = options.backupsKept;
  ed.interactive = options.interactive;
  // However the run ends, a person is told what was not written; the console outlives the editor.
  struct KeepNotes {
    Editor& ed;
    std::string& notes;
    std::string& unsaved;
    ~KeepNotes() {
      ed.console.SetBeforeKey(nullptr);
      ed.console.SetKeyHook(nullptr);
      ed.console.SetSignalNote("");
      notes = ed.notes;
      if (ed.interactive) unsaved = UnsavedEndNote(ed);
    }
  } keep{ed, notes, unsaved};
  console.SetBeforeKey([&ed] { ShowUnsavedState(ed); });
  InstallKeyHelp(ed);
  const MenuActions actions = EditorMenu();
  try {
    StartUp(ed, options.commandLineName, actions);
  } catch (const KeysExhausted&) {
    // A script that ends with edits in memory is told so; a person at the terminal quits knowingly. The
    // end of the keys is an ordinary end, so it is not thrown on (unwinding again costs the start-up a
    // seventh).
    ed.notes += UnsavedChangesWarning(ed.save);
    return 0;
  }
  if (!ed.interactive) ed.notes += UnsavedChangesWarning(ed.save);
  return 0;
}

// A file error as the program prints it.
std::string FileErrorText(const FileError& e) { return ErrorLine(e.File() + ": " + e.Message()); }

// What the run ends with is printed once the terminal is handed back.
RunOutcome RunCaught(Console& console, const RunOptions& options) {
  RunOutcome o;
  std::string notes, unsaved;
  try {
    o.status = RunEditor(console, options, notes, unsaved);
  } catch (const ProgramExit& e) {
    o.status = e.status;
    if (!e.message.empty()) o.err = ErrorLine(e.message);
  } catch (const SaveConflict& e) {
    o.status = 1;
    o.err = ErrorLine(e.Message());
  } catch (const FileError& e) {
    o.status = 1;
    o.err = FileErrorText(e);
  } catch (const KeysExhausted&) {
    // The end of a key script is the end the user asked for; what the run told the user stays.
    o.status = 0;
  } catch (const std::exception& e) {
    o.status = 1;
    o.err = ErrorLine(e.what());
  } catch (...) {
    o.status = 1;
    o.err = ErrorLine("unexpected failure");
  }
  // The last frame (the quit question gone, "No files" under the title) is what stays on a terminal
  // without an alternate screen. A terminal that failed has already said so.
  try {
    console.Present();
  } catch (...) {
  }
  // Told on the screen at the time; kept on stderr for after the screen is gone.
  std::string told;
  for (size_t at = 0; at < notes.size();) {
    size_t end = std::min(notes.find('\n', at), notes.size());
    told += ErrorLine(std::string_view(notes).substr(at, end - at));
    at = end + 1;
  }
  o.err = told + o.err;
  if (!unsaved.empty()) o.err += ErrorLine(unsaved);
  return o;
}

// Prints what the run ends with and returns its status. Output that cannot be written (a full disk, a
// closed pipe or stream) is an error of its own: status 2, said on stderr where that still can be written.
int Ended(int status, const std::string& out, const std::string& err = "") {
  int outFailed = PrintOut(out);
  int errFailed = PrintError(err);
  if (outFailed) {
    PrintError(ErrorLine("cannot write to standard output (" + ErrorText(outFailed) + ")"));
    return 2;
  }
  return errFailed ? 2 : status;
}

}  // namespace

int main(int systemArgc, char** systemArgv) {
  // Started by a double-click, the window would close with the last message in it.
  KeepMessagesInSight keepMessages;
  std::vector<std::string> arguments = ProgramArguments(systemArgc, systemArgv);
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  char** argv = pointers.data();
  std::vector<std::string> names;
  bool optionsDone = false;
  HeadlessRun headless;
  RunOptions options;
  bool mouse = true;
  // Past the file size limit a write fails with an error (and the save is undone) instead of the kill.
  IgnoreFileSizeLimitSignal();
  IgnoreBrokenPipeSignal();
  DataCommand data;
  bool restore = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!optionsDone && a == "--") {
      optionsDone = true;
    } else if (!optionsDone && (a == "--help" || a == "-h")) {
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        const std::string topic = argv[i + 1];
        if (topic != "keys")
          return Ended(2, "",
                       ErrorLine("no help on " + topic + "; edqsr --help keys lists every key") + kUsage);
        return Ended(0, KeyReferenceText());
      }
      return Ended(0, std::string(kHelp) + std::string(ConsoleHelp()) + kHelpOptions +
                          std::string(ManualName()) + ".\n\n" + KeySummaryText() + "\n" + HeadlessHelp() +
                          "\n" + DataHelp());
    } else if (!optionsDone && a == "--version") {
      return Ended(0, kVersion);
    } else if (!optionsDone && a == "--restore") {
      restore = true;
    } else if (!optionsDone && a == "--no-backup") {
      options.backup = false;
    } else if (!optionsDone && (a == "--backups" || a.starts_with("--backups="))) {
      std::string n = a.size() > 9 ? a.substr(10) : i + 1 < argc ? argv[++i] : "";
      if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(n) < 1) {
        return Ended(2, "", ErrorLine("--backups takes a number of copies from 1 to 999") + kUsage);
      }
      options.backupsKept = std::stoi(n);
    } else if (!optionsDone && a == "--no-mouse") {
      mouse = false;
    } else if (!optionsDone && headless.TakeOption(argc, argv, i)) {
    } else if (!optionsDone && data.TakeOption(argc, argv, i)) {
    } else if (!optionsDone && a.size() > 1 && a[0] == '-') {
      return Ended(2, "", ErrorLine("unknown option " + a) + kUsage);
    } else {
      names.push_back(a);
    }
  }
  if (restore) {
    if (data.Requested() || headless.Requested() || names.empty() || names.size() > 2)
      return Ended(2, "", ErrorLine("--restore takes a saved game and, to restore one, a copy") + kUsage);
    RunOutcome o = RestoreCommand(SystemFileSystem(), ResolvePathNoCase(names[0]),
                                  names.size() > 1 ? names[1] : "", options.backupsKept);
    return Ended(o.status, o.out, o.err);
  }
  if (data.Requested()) {
    if (headless.Requested()) {
      return Ended(2, "", ErrorLine("--keys and --screen do not go with --dump, --diff or --set") + kUsage);
    }
    RunOutcome o =
        data.Run(SystemFileSystem(), names, options.backup, ReadStandardInput, options.backupsKept);
    return Ended(o.status, o.out, o.err);
  }
  if (names.size() > 1) {
    return Ended(2, "", ErrorLine("one saved game at a time") + kUsage);
  }
  // As typed: the start-up shows it upper-cased and finds the file from it.
  options.commandLineName = names.empty() ? "" : names.front();

  if (headless.Requested()) {
    RunOutcome o = headless.Run([&](Console& c) { return RunCaught(c, options); });
    return Ended(o.status, o.out, o.err);
  }

  if (const std::string& commandLineName = options.commandLineName;
      !CommandLineName(commandLineName).empty()) {
    // The named saved game is opened once before the screen is switched: a name that cannot be opened
    // ends the run with its message, and the editor's screen never flashes up.
    ScriptedKeyboard keys;
    CountingSpeaker speaker;
    NullPresenter presenter;
    Console quiet(keys, speaker, presenter);
    Editor ed(quiet, SystemFileSystem());
    try {
      SelectSaveGame(ed, commandLineName,
                     [&] { GameFile(ed.fs, ed.savePath, FileSystem::Mode::kReadWrite); });
    } catch (const FileError& refused) {
      return Ended(1, "", FileErrorText(refused));
    }
  }

  std::unique_ptr<Terminal> terminal;
  try {
    terminal = Terminal::Open();
  } catch (const std::exception& e) {
    return Ended(1, "", ErrorLine(e.what()));
  }
  if (mouse && DecideMouse(TerminalEnvironment::FromProcess())) terminal->EnableMouse();
  Console console(*terminal, *terminal, *terminal);
  options.interactive = true;
  RunOutcome outcome = RunCaught(console, options);
  terminal->Restore();
  return Ended(outcome.status, outcome.out, outcome.err);
}
