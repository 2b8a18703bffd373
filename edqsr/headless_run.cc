#include "edqsr/headless_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/key_names.h"
#include "platform/key_script.h"

namespace {

const char kKeysOption[] = "--keys";
const char kKeysEqualsOption[] = "--keys=";
const char kScreenOption[] = "--screen";

RunOutcome Refused(const std::string& message) {
  RunOutcome o;
  o.status = 2;
  o.err = ErrorLine(message);
  return o;
}

// Reads a script file a piece at a time into `reader` (plain stdio: the stream library's start-up would
// cost the run more memory than the script itself). False with `error` set when it cannot be read; a
// script's own error is the reader's.
bool ReadScriptFile(const std::string& path, KeyScriptReader& reader, std::string& error) {
  error = "key script " + path + ": ";
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error += ErrorText(errno ? errno : ENOENT);
    return false;
  }
  // Each key takes a byte of the script at least, so its length bounds the keys: room for them is
  // reserved once (pages are only used as keys fill them), not regrown and copied.
  constexpr long kMostReserved = 1L << 24;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) reader = KeyScriptReader(static_cast<size_t>(std::min(size, kMostReserved)));
  }
  std::rewind(file);
  errno = 0;
  char buffer[8192];  // a small piece: the stack's pages count in the run's memory as much as the heap's
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    if (!reader.Read(std::string_view(buffer, n))) break;
  const bool failed = std::ferror(file) != 0;
  const int readErrno = errno;
  std::fclose(file);
  if (failed) error += ErrorText(readErrno ? readErrno : EIO);
  return !failed;
}

}  // namespace

bool HeadlessRun::TakeOption(int argc, char** argv, int& i) {
  std::string_view a = argv[i];
  if (a == kScreenOption) {
    screen_ = true;
    return true;
  }
  if (a == kKeysOption) {
    keysGiven_ = true;
    if (i + 1 < argc) {
      scriptArgument_ = argv[++i];
    } else {
      optionError_ = "--keys needs a script (key names, or @FILE)";
    }
    return true;
  }
  if (a.starts_with(kKeysEqualsOption)) {
    keysGiven_ = true;
    scriptArgument_ = a.substr(std::string_view(kKeysEqualsOption).size());
    return true;
  }
  return false;
}

RunOutcome HeadlessRun::Run(const ProgramRun& run) const {
  if (!optionError_.empty()) return Refused(optionError_);
  if (!keysGiven_) return Refused("--screen needs --keys SCRIPT");
  std::vector<KeyCode> keys;
  {
    // A script file is read as a stream: a long replay never holds its text whole beside its keys.
    KeyScript script;
    if (!scriptArgument_.empty() && scriptArgument_[0] == '@') {
      KeyScriptReader reader;
      std::string error;
      if (!ReadScriptFile(scriptArgument_.substr(1), reader, error)) return Refused(error);
      script = reader.Finish();
    } else {
      script = ParseKeyScript(scriptArgument_);
    }
    if (!script.error.empty()) return Refused(script.error + " (edqsr --help lists the key names)");
    keys = std::move(script.keys);
  }
  return RunWithKeys(std::move(keys), run, screen_);
}

RunOutcome RunWithKeys(std::vector<KeyCode> keys, const ProgramRun& run, bool printScreen) {
  ScriptedKeyboard keyboard(std::move(keys));
  CountingSpeaker speaker;
  NullPresenter presenter;
  Console console(keyboard, speaker, presenter);
  RunOutcome o;
  try {
    o = run(console);
  } catch (const KeysExhausted&) {
  }
  // The end of the script is the end the user asked for, however the run reported it.
  // A run that took the end as a normal one keeps what it told the user.
  if (keyboard.Exhausted() && o.status != 0) o = RunOutcome{};
  if (printScreen) o.out = ScreenUtf8(console.Text()) + o.out;
  return o;
}

std::string UnsavedChangesWarning(const SaveGame& save) {
  const char kHint[] = ": unsaved changes were not written; end the script with Alt-S to save\n";
  std::string warning;
  bool empire = false;
  for (std::string_view region : UnsavedRegions(save)) {
    if (region == "planets") {
      warning += std::string("planet editor") + kHint;
    } else {
      empire = true;
    }
  }
  if (empire) warning += std::string("main data editor") + kHint;
  return warning;
}

std::string ScreenUtf8(const TextScreen& screen) {
  std::string out;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    out += Cp437StringToUtf8(screen.Text(row));
    out += '\n';
  }
  return out;
}

std::string HeadlessHelp() {
  std::string help =
      "Headless runs (no terminal; the run stops when the keys run out, and only what\n"
      "the keys saved is written):\n"
      "  --keys SCRIPT  take the keys from SCRIPT: key names separated by blanks,\n"
      "                 \"quoted text\" for typed characters, # to the line end a\n"
      "                 comment\n"
      "  --keys @FILE   the same, the script read from FILE\n"
      "  --screen       with --keys: print the last screen, 25 lines of 80 characters\n"
      "                 (UTF-8)\n"
      "  Example: edqsr --keys 'Enter Tab Ctrl-F12 Alt-S' SAVE1.GAM\n"
      "\n"
      "Key names (letter case does not matter; Ctrl-J is Ctrl-Enter):\n";
  std::string line = " ";
  for (const KeyName& k : KeyNames()) {
    if (line.size() + 1 + std::string_view(k.name).size() > 79) {
      help += line;
      help += '\n';
      line.resize(1);  // the indent
    }
    line += ' ';
    line += k.name;
  }
  help += line;
  help += '\n';
  return help;
}
