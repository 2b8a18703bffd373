/*
 * Runs the prompt that moves the planet list while the user types. OpenPlanetFind saves the screen
 * and the list position, and has to come before the first DrawPlanetFind, which paints over the
 * bottom row. PlanetFindKey then tries each changed text through FindPlanet and moves list.cur to
 * the match. The saved copy lets Enter and Esc undo the prompt.
 */
#include "edqsr/planets/planet_find.h"

#include "edqsr/planets/planet_record.h"
#include "platform/ascii.h"
#include "samp04/colours.h"
#include "samp04/text_util.h"

namespace {

constexpr int kPromptRow = TextScreen::kRows;
constexpr std::string_view kPrompt = " Find a planet (name or #number, Enter goes there, Esc goes back): ";
// One cell stays free after the longest text for the cursor.
constexpr size_t kMaxText = TextScreen::kCols - kPrompt.size() - 1;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// "#12" -> 12; 0 when the text is not "#" and digits.
int PlanetNumber(std::string_view text) {
  // At most three digits, so "#1234" is looked up as a name.
  if (text.size() < 2 || text.size() > 4 || text[0] != '#') return 0;
  int n = 0;
  for (char c : text.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // "#0" also gives 0 and so is searched as a name.
  return n;
}

}  // namespace

int FindPlanet(const SaveGame& save, const PlanetList& list, std::string_view text) {
  if (text.empty()) return 0;
  const int number = PlanetNumber(text);
  for (int k = 1; k <= list.count; ++k) {
    const int planet = list.planetOrder[k];
    // A number must match whole: "#1" finds planet 1, not 12.
    if (number != 0 ? planet == number : StartsWithNoCase(TrimText(PlanetName(save.planets[planet])), text))
      return k;
  }
  return 0;
}

void OpenPlanetFind(TextScreen& screen, PlanetFind& find, int cur) {
  find.open = true;
  find.text.clear();
  find.from = cur;
  find.before = screen;
}

void DrawPlanetFind(TextScreen& screen, const PlanetFind& find) {
  HighlightColours(screen);
  screen.Locate(kPromptRow, 1);
  std::string line = std::string(kPrompt) + find.text;
  line.resize(TextScreen::kCols, ' ');
  screen.Print(line);
  screen.Locate(kPromptRow, static_cast<int>(kPrompt.size() + find.text.size()) + 1, true);
  NormalColours(screen);
}

FindStep PlanetFindKey(Editor& ed, PlanetList& list, PlanetFind& find, KeyCode key) {
  TextScreen& screen = ed.Screen();
  switch (key) {
    case kEnter: {
      // The bottom row and the cursor as they were; the list stays on the planet found.
      const TextScreen& b = find.before;
      // Only this row is put back, as the rows above already show the moved list.
      screen.SetRow(kPromptRow, b.Row(kPromptRow));
      screen.Locate(b.CursorRow(), b.CursorCol(), b.CursorVisible());
      screen.Color(b.ColorFg(), b.ColorBg());
      find.open = false;
      return FindStep::kGo;
    }
    case kEsc:
      screen = find.before;
      list.cur = find.from;
      find.open = false;
      return FindStep::kBack;
    case kBackspace: {
      if (find.text.empty()) {
        ErrorBeep(ed.console);
        return FindStep::kStay;
      }
      find.text.pop_back();
      const int k = FindPlanet(ed.save, list, find.text);
      // An emptied text finds nothing, which returns the list to where the prompt opened.
      list.cur = k != 0 ? k : find.from;
      return FindStep::kMove;
    }
    default:
      break;
  }
  if (key < ' ' || key > 0xFF || find.text.size() >= kMaxText) {
    ErrorBeep(ed.console);
    return FindStep::kStay;
  }
  // Tried in a copy first, so a refused key leaves the accepted text and the list as they were.
  const std::string text = find.text + static_cast<char>(key);
  const int k = FindPlanet(ed.save, list, text);
  // "#" alone finds nothing yet, and is no miss.
  if (k == 0 && text != "#") {
    ErrorBeep(ed.console);
    return FindStep::kStay;
  }
  find.text = text;
  if (k == 0) return FindStep::kStay;
  list.cur = k;
  return FindStep::kMove;
}
