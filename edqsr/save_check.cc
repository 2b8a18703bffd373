#include "edqsr/save_check.h"

#include <vector>

#include "edqsr/save_game.h"
#include "edqsr/unsaved_state.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/signal_hold.h"
#include "samp04/text_util.h"

namespace {

constexpr int kBoxLeft = 3, kBoxRight = 78, kBoxTop = 9;
constexpr int kTextWidth = kBoxRight - kBoxLeft - 3;
constexpr int kBoxFg = 15, kBoxBg = 4;  // white on red: nothing like the editors' own screens
const char kAnyKey[] = "Press a key to go on.";
const char kReloadQuestion[] = "Load the file again and drop your changes (Y/N)?";
const char kChangesKept[] = "Your changes are kept";
const char kBackupChoice[] = "R=Try again  B=Save without the backup  Esc=Keep editing";
const char kJournalChoice[] = "R=Try again  J=Save without the journal  Esc=Keep editing";
const char kWithoutJournalWarning[] =
    "Without the journal, a save cut off by a crash, a kill or a power cut can leave the saved game "
    "part old, part new, with only the backup to go back to.";
const char kWithoutJournalQuestion[] = "Save without the journal all the same (Y/N)?";
const char kWriteAnewQuestion[] = "Write the game with your changes to a new file of that name (Y/N)?";

std::vector<std::string> Wrapped(const std::string& text) {
  std::vector<std::string> lines;
  std::string rest = text;                           // CP437 on the screen: every byte shows as its glyph
  if (!rest.empty()) rest[0] = AsciiUpper(rest[0]);  // a sentence of its own in the box
  while (rest.size() > static_cast<size_t>(kTextWidth)) {
    size_t cut = rest.rfind(' ', kTextWidth);
    if (cut == std::string::npos || cut == 0) cut = kTextWidth;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
  }
  lines.push_back(rest);
  return lines;
}

// The box with the text and a last line; returns the key pressed. The screen is put back as it was.
KeyCode AskInBox(Editor& ed, const std::string& text, const char* last) {
  TextScreen& s = ed.Screen();
  const TextScreen saved = s;
  std::vector<std::string> lines = Wrapped(Utf8ToCp437Shown(text));
  lines.push_back("");
  lines.push_back(last);
  int bottom = kBoxTop + static_cast<int>(lines.size()) + 1;
  s.Color(kBoxFg, kBoxBg);
  DrawDoubleBox(s, kBoxTop, kBoxLeft, bottom, kBoxRight);
  for (size_t i = 0; i < lines.size(); ++i) {
    s.Locate(kBoxTop + 1 + static_cast<int>(i), kBoxLeft + 2);
    s.Print(lines[i]);
  }
  KeyCode key = ed.console.WaitKey();
  s = saved;
  return key;
}

}  // namespace

void TellUser(Editor& ed, const std::string& text) {
  ed.notes += text + "\n";
  if (ed.interactive) AskInBox(ed, text, kAnyKey);
}

void ForgetChanges(Editor& ed) {
  ed.planetHistory.Clear();
  ed.empireHistory.Clear();
  ed.designHistory.Clear();
}

void LoadSaveGame(Editor& ed) {
  LoadPlanets(ed.save, ed.fs, ed.savePath);
  ForgetChanges(ed);
  LoadEmpireData(ed.save);
  if (!ed.save.loadNotice.empty()) TellUser(ed, ed.save.loadNotice);
}

namespace {

bool IsKey(KeyCode key, char letter) { return key == KeyCode(letter) || key == KeyCode(AsciiLower(letter)); }

// One save with a safety step switched off, then on again however the save ends.
void SaveWithout(bool& step, const std::function<void()>& save) {
  struct Restore {
    bool& step;
    bool was;
    ~Restore() { step = was; }
  } restore{step, step};
  step = false;
  save();
}

}  // namespace

bool SaveChecked(Editor& ed, const std::function<void()>& save) {
  std::function<void()> attempt = save;
  for (;;) {
    try {
      // A signal that came during the save ends the run once it is written: by then the note of what is
      // left unsaved must no longer name what the save wrote.
      HoldEndingSignals hold;
      attempt();
      ShowUnsavedState(ed);
      return true;
    } catch (const SideFileError& failed) {
      // Nothing was written, and every edit is still in memory: the person chooses how to go on.
      if (!ed.interactive) throw;
      const bool backup = failed.Side() == SideFileError::Which::kBackup;
      KeyCode key =
          AskInBox(ed, failed.Message() + ". " + kChangesKept, backup ? kBackupChoice : kJournalChoice);
      if (IsKey(key, 'R')) {
        attempt = save;
      } else if (backup && IsKey(key, 'B')) {
        attempt = [&] { SaveWithout(ed.save.backup, save); };
      } else if (!backup && IsKey(key, 'J') &&
                 IsKey(AskInBox(ed, kWithoutJournalWarning, kWithoutJournalQuestion), 'Y')) {
        attempt = [&] { SaveWithout(ed.save.journal, save); };
      } else {
        return false;
      }
    } catch (const SaveConflict& conflict) {
      if (!ed.interactive) throw;
      if (conflict.What() == SaveConflict::Kind::kGone) {
        // The open file still holds every byte: the edits can go into a new file of that name.
        if (!IsKey(AskInBox(ed, conflict.Message() + ". " + kChangesKept, kWriteAnewQuestion), 'Y'))
          return false;
        attempt = [&] {
          RecreateSaveFile(ed.save);
          save();
        };
        continue;
      }
      KeyCode key = AskInBox(ed, conflict.Message(), kReloadQuestion);
      if (!IsKey(key, 'Y')) return false;
      LoadSaveGame(ed);
      throw GameReloaded{};
    }
  }
}
