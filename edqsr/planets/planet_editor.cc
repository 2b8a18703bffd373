#include "edqsr/planets/planet_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "edqsr/key_help.h"
#include "edqsr/planets/owner_colours.h"
#include "edqsr/planets/planet_commands.h"
#include "edqsr/planets/planet_details.h"
#include "edqsr/planets/planet_find.h"
#include "edqsr/planets/planet_list.h"
#include "edqsr/planets/planet_record.h"
#include "edqsr/planets/star_map.h"
#include "edqsr/program_exit.h"
#include "platform/key_codes.h"
#include "samp04/colours.h"
#include "samp04/list_frame.h"
#include "samp04/text_util.h"

namespace {

// Where drawing resumes after a key: that level and every one after it.
enum class Level { kSort, kFrame, kPage, kRows, kNone };

// The offsets the Left and Right keys jump to within a page (7 and 15 for 23 rows), in single precision.
int PagePart(int rowsPerPage, float part) {
  return static_cast<int>(std::floor(static_cast<float>(rowsPerPage) * part));
}

// What the rows and the panel are drawn from, besides the row texts (composed only with a new page,
// which draws them anyway). Drawing them again from the same state onto a screen nobody has touched
// since changes nothing, so a key that changes nothing costs nothing to draw.
struct RowsAndPanel {
  int cur, count, first, sortMode, nameFg, nameBg;
  std::array<int, TextScreen::kRows> owners{};  // of the planets in view
  PlanetRecord record{}, loaded{};
  uint64_t texts;  // the row texts' composing count
  int32_t lastRecordPosition;
  bool raw, mask;
  bool operator==(const RowsAndPanel&) const = default;
  // The rows draw the same but for the cursor's. The owner pair left from before matters only where
  // the first row's owner has none of its own; every row after takes the pair of a row above it.
  bool RowsSameBesidesCursor(const RowsAndPanel& o) const {
    int fg = 0, bg = 0;
    const bool carried = !OwnerColours(owners[0], fg, bg);
    return count == o.count && first == o.first && sortMode == o.sortMode && owners == o.owners &&
           texts == o.texts && (!carried || (nameFg == o.nameFg && nameBg == o.nameBg));
  }
};

RowsAndPanel DrawnFrom(const Editor& ed, const PlanetList& list) {
  RowsAndPanel d{list.cur,
                 list.count,
                 list.First(),
                 list.sortMode,
                 list.nameFg,
                 list.nameBg,
                 {},
                 {},
                 {},
                 list.textsComposed,
                 ed.save.lastRecordPosition,
                 ed.showRawBytes,
                 ed.showByteMask};
  for (int k = 0; k < list.rowsPerPage && k < TextScreen::kRows; ++k) {
    const int n = d.first + k;
    if (n >= 1 && n <= list.count)
      d.owners[k] = GetPlanetField(ed.save.planets[list.planetOrder[n]], planet_field::kOwner);
  }
  if (!list.Empty()) {
    d.record = ed.save.planets[list.planetOrder[list.cur]];
    d.loaded = ed.save.loadedPlanets[list.planetOrder[list.cur]];
  }
  return d;
}

// Where the undo and redo notes go: the save notice's place, covered by the next redraw of the panel.
constexpr int kNoteRow = 14;
constexpr int kNoteCol = 25;
constexpr std::string_view kUndoneText = "Change undone.";
constexpr std::string_view kRedoneText = "Change redone.";

// The planets as the last command left them, kept beside the editor so that a command's changes are
// found without copying every planet before each key.
using PlanetShadow = std::array<PlanetRecord, kMaxPlanets + 1>;

// The planets may change while a command runs (it may wait for keys meanwhile) and have changed after it,
// as far as the check for unsaved changes can know; an exception out of the command leaves it so too.
struct ChangingPlanets {
  explicit ChangingPlanets(SaveGame& save) : save_(save) { save_.planetsChanging = true; }
  ~ChangingPlanets() {
    save_.planetsChanging = false;
    ++save_.planetChanges;
  }
  ChangingPlanets(const ChangingPlanets&) = delete;
  ChangingPlanets& operator=(const ChangingPlanets&) = delete;

 private:
  SaveGame& save_;
};

// Runs a command and keeps what it changed as one step of the history.
bool RunRecordedCommand(Editor& ed, PlanetList& list, PlanetClipboard& clipboard, KeyCode key,
                        PlanetShadow& before) {
  bool ran;
  {
    const ChangingPlanets changing(ed.save);
    ran = RunPlanetCommand(ed, list, clipboard, key);
  }
  UndoStep step{list.currentPlanet, {}};
  for (int n = 1; n <= list.count; ++n) NoteChange(step, n, before[n], ed.save.planets[n]);
  for (const RecordChange& c : step.changes) before[c.slot] = ed.save.planets[c.slot];
  ed.planetHistory.Record(std::move(step));
  return ran;
}

// Alt-U takes the last change back, Alt-R makes it again; the list goes to the planet it was made on.
// False (and the error tone) when there is nothing to take back or make again.
bool UndoPlanetChange(Editor& ed, PlanetList& list, bool undo, PlanetShadow& shadow) {
  const UndoStep* step = undo ? ed.planetHistory.Undo() : ed.planetHistory.Redo();
  if (step == nullptr) {
    ErrorBeep(ed.console);
    return false;
  }
  for (const RecordChange& c : step->changes) {
    const std::vector<uint8_t>& bytes = undo ? c.before : c.after;
    std::copy(bytes.begin(), bytes.end(), ed.save.planets[c.slot].begin());
    shadow[c.slot] = ed.save.planets[c.slot];
  }
  ++ed.save.planetChanges;
  for (int k = 1; k <= list.count; ++k)
    if (list.planetOrder[k] == step->where) list.cur = k;
  return true;
}

}  // namespace

void RunPlanetEditor(Editor& ed, ListWindow& window) {
  const HelpScreens help(ed, {"Planet list", "Planet commands"});
  TextScreen& screen = ed.Screen();
  NormalColours(screen);
  if (window.left + window.width > 78) window.left = static_cast<int16_t>(79 - window.width);
  if (window.left < 1) window.left = 1;

  PlanetList list;
  list.rowsPerPage = std::max(1, window.height - 1);
  list.count = std::clamp<int>(window.itemCount, 0, kMaxPlanets);
  list.cur = list.Empty() ? 1 : std::clamp<int>(window.currentItem, 1, list.count);
  PlanetClipboard clipboard;
  // Only the commands and undo change the planets while the editor runs; both keep this up to date.
  const auto shadow = std::make_unique<PlanetShadow>(ed.save.planets);

  Level level = Level::kSort;
  RowsAndPanel drawn{};
  uint64_t drawnVersion = 0;     // the screen's version when the rows and the panel were last drawn
  int drawnFg = 0, drawnBg = 0;  // the owner colours that drawing left
  bool panelRanOver = false;     // that drawing's panel wrote past its lines (over the list, maybe)
  std::string_view note;         // shown over the panel until the next key
  PlanetFind find;               // the find prompt, while it is open
  bool findAsked = false;        // Alt-F: the prompt opens over the screen as drawn next
  for (;;) {
    // Nothing was drawn over the screen since the rows and the panel were.
    const bool untouched = drawnVersion != 0 && screen.Version() == drawnVersion;
    if (level <= Level::kSort) SortPlanets(ed.save, list.count, list.sortMode, list.planetOrder);
    if (level <= Level::kFrame) DrawListFrame(screen, window, list);
    if (level <= Level::kPage) ComposeListPage(screen, window, ed.save, list);
    if (level <= Level::kRows) {
      list.currentPlanet = list.Empty() ? 0 : list.planetOrder[list.cur];
      list.currentOwner =
          list.Empty() ? 0 : GetPlanetField(ed.save.planets[list.currentPlanet], planet_field::kOwner);
      RowsAndPanel from = DrawnFrom(ed, list);
      if (level == Level::kRows && drawnVersion != 0 && screen.Version() == drawnVersion && from == drawn) {
        list.nameFg = drawnFg;
        list.nameBg = drawnBg;
      } else {
        // Only the cursor moved within the page (the marker's moving draws outside the rows), and the
        // last panel neither ran over nor blanked what ran over before: the other rows show what they
        // would draw.
        const bool onlyCursor =
            untouched && level >= Level::kPage && !panelRanOver && from.RowsSameBesidesCursor(drawn);
        DrawListRows(screen, window, ed.save, list, onlyCursor ? drawn.cur : 0, onlyCursor ? from.cur : 0);
        panelRanOver = !list.panelOverflow.empty();
        ShowPlanetDetails(ed, list);
        panelRanOver = panelRanOver || !list.panelOverflow.empty();
        drawn = from;
        drawnVersion = screen.Version();
        drawnFg = list.nameFg;
        drawnBg = list.nameBg;
      }
    }

    const bool noteShown = !note.empty();
    if (noteShown) {
      screen.Locate(kNoteRow, kNoteCol);
      NormalColours(screen);
      screen.Print(note);
      note = {};
    }
    if (findAsked) OpenPlanetFind(screen, find, list.cur);
    findAsked = false;
    if (find.open) DrawPlanetFind(screen, find);
    if (find.open) {
      ed.helpScreens = {"Find a planet"};
    } else {
      ed.helpScreens = {"Planet list", "Planet commands"};
    }

    // Row 1 heads both the panel and the list (the planet's number, name and owner; the sort): a short
    // window keeps it above whatever rows the focus needs.
    screen.SetViewHeader(1);
    // The find prompt is typed into: its letters stay letters.
    const KeyCode key = find.open ? ed.console.WaitTextKey() : ed.console.WaitKeyOrClick();
    const int cur = list.cur;
    auto moved = [&] { return list.cur != cur ? Level::kPage : Level::kRows; };
    if (find.open) {
      switch (PlanetFindKey(ed, list, find, key)) {
        case FindStep::kStay:
          level = Level::kNone;
          break;
        case FindStep::kMove:
          level = moved();
          break;
        case FindStep::kGo:
          level = Level::kRows;
          break;
        case FindStep::kBack:
          level = Level::kPage;
          break;
      }
      continue;
    }
    if (key == kClick) {
      // A click on a planet's row highlights it, as moving there does; elsewhere it does nothing.
      const int row =
          ListRowAt(ed.console.Clicked(), window.left, window.width, window.top, list.rowsPerPage);
      const int at = list.First() + row - 1;
      const bool onPlanet = row > 0 && at <= list.count;
      if (onPlanet) list.cur = at;
      level = onPlanet ? moved() : noteShown ? Level::kRows : Level::kNone;
      continue;
    }
    switch (key) {
      case kUp:
        if (list.cur > 1) --list.cur;
        level = moved();
        break;
      case kDown:
        if (list.cur < list.count) ++list.cur;
        level = moved();
        break;
      case kPgUp:
        if (list.Page() > 1) list.cur -= list.rowsPerPage;
        level = moved();
        break;
      case kPgDn:
        if (list.Page() < list.Pages()) list.cur = std::min(list.cur + list.rowsPerPage, list.count);
        level = moved();
        break;
      case kHome:
        list.cur = 1;
        level = Level::kPage;
        break;
      case kEnd:
        if (!list.Empty()) list.cur = list.count;
        level = Level::kPage;
        break;
      case kLeft:
      case kRight: {
        int t = list.First() + PagePart(list.rowsPerPage, key == kLeft ? 0.33333334f : 0.6666667f);
        if (t <= list.count) list.cur = t;
        level = Level::kPage;
        break;
      }
      case kCtrlPgUp:
        list.mark1 = list.cur;
        level = Level::kRows;
        break;
      case kCtrlPgDn:
        list.mark2 = list.cur;
        level = Level::kRows;
        break;
      case kCtrlLeft:
        list.cur = list.mark1;
        level = Level::kPage;
        break;
      case kCtrlRight:
        list.cur = list.mark2;
        level = Level::kPage;
        break;
      case kTab: {
        int next = 1;
        for (int k = list.cur + 1; k <= list.count; ++k) {
          if (GetPlanetField(ed.save.planets[list.planetOrder[k]], planet_field::kOwner) == 0) {
            next = k;
            break;
          }
        }
        list.cur = next;
        level = Level::kPage;
        break;
      }
      case kAlt0:
      case kAlt1:
      case kAlt2:
      case kAlt3:
      case kAlt4:
      case kAlt5:
      case kAlt6:
      case kAlt7:
      case kAlt8:
      case kAlt9:
        list.sortMode = key == kAlt0 ? 0 : (key - kAlt1) / 0x100 + 1;
        level = Level::kSort;
        break;
      case kAltM:
        if (list.Empty()) {
          level = Level::kNone;
          break;
        }
        list.cur = std::clamp(ShowStarMap(ed, list.planetOrder, list.cur), 1, list.count);
        level = Level::kFrame;
        break;
      case kEsc:
        window.accepted = 0;
        return;
      case kCtrlQ:
        throw ProgramExit(0);
      case kAltF:
        if (list.Empty()) {
          ErrorBeep(ed.console);
          level = Level::kNone;
          break;
        }
        findAsked = true;
        level = noteShown ? Level::kRows : Level::kNone;
        break;
      case kAltU:
      case kAltR:
        if (UndoPlanetChange(ed, list, key == kAltU, *shadow)) {
          note = key == kAltU ? kUndoneText : kRedoneText;
          level = Level::kPage;
        } else {
          level = Level::kNone;
        }
        break;
      default:
        level = RunRecordedCommand(ed, list, clipboard, key, *shadow) ? Level::kRows : Level::kNone;
        break;
    }
    // A key that draws nothing still takes the note away.
    if (noteShown && level == Level::kNone) level = Level::kRows;
  }
}
