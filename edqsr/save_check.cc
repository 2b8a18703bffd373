#include "edqsr/save_check.h"

#include <vector>

#include "edqsr/save_game.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "samp04/text_util.h"

namespace {

constexpr int kBoxLeft = 3, kBoxRight = 78, kBoxTop = 9;
constexpr int kTextWidth = kBoxRight - kBoxLeft - 3;
constexpr int kBoxFg = 15, kBoxBg = 4;  // white on red: nothing like the editors' own screens
const char kAnyKey[] = "Press a key to go on.";
const char kReloadQuestion[] = "Load the file again and drop your changes (Y/N)?";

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

bool SaveChecked(Editor& ed, const std::function<void()>& save) {
  try {
    save();
    return true;
  } catch (const SaveConflict& conflict) {
    if (!ed.interactive) throw;
    KeyCode key = AskInBox(ed, conflict.Message(), kReloadQuestion);
    if (key != 'Y' && key != 'y') return false;
    LoadSaveGame(ed);
    throw GameReloaded{};
  }
}
