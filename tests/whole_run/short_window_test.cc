// Windows of 24 and 23 rows show that many of the 25: over every screen, walked headless, what the player
// is looking at (the cursor, else the ship marker and the highlighted lines) is always in view, the header
// a screen keeps stays on top, and every row that shows something new comes into view with some focus.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/editor.h"
#include "edqsr/key_help.h"
#include "edqsr/start_up.h"
#include "platform/graphics_render.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "platform/terminal_decisions.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

// The rows the player's eye is on: the cursor where it is shown, else the ship designs' green marker and
// every row with a highlighted (light grey) cell.
std::set<int> SeenFocus(const TextScreen& s) {
  if (s.CursorVisible()) return {s.CursorRow()};
  std::set<int> rows;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    const Cell& marker = s.At(row, 43);
    if (marker.fg == 10 && (marker.ch == 0xAE || marker.ch == 0xAF)) rows.insert(row);
    for (int col = 1; col <= TextScreen::kCols; ++col)
      if (s.At(row, col).bg == 7) rows.insert(row);
  }
  return rows;
}

// Blank, or one of a run of equal rows (the empty inside of a frame): nothing a player could miss.
bool ShowsNothingNew(const TextScreen& s, int row) {
  for (int other : {row - 1, row + 1}) {
    bool same = other >= 1 && other <= TextScreen::kRows;
    for (int col = 1; same && col <= TextScreen::kCols; ++col) same = s.At(row, col) == s.At(other, col);
    if (same) return true;
  }
  for (int col = 1; col <= TextScreen::kCols; ++col)
    if (s.At(row, col).ch != ' ' || s.At(row, col).bg != 1) return false;
  return true;
}

struct Seen {
  std::string screen;
  TextScreen text;
  bool graphics = false;
  GraphicsScreen map;
};

// Keeps every frame presented, named by the screen waiting for a key.
class RecordingPresenter : public Presenter {
 public:
  explicit RecordingPresenter(const Editor*& ed) : ed_(ed) {}
  void Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) override {
    Seen s;
    s.screen = !ed_ ? "" : ed_->helpShown ? "Key help" : ed_->helpScreens.empty() ? "" : ed_->helpScreens[0];
    s.graphics = mode == ScreenMode::kGraphics;
    if (s.graphics)
      s.map = graphics;
    else
      s.text = text;
    frames.push_back(std::move(s));
  }
  std::vector<Seen> frames;

 private:
  const Editor*& ed_;
};

struct ScreenCase {
  const char* what;
  const char* startName;          // the saved game named on the command line; "" opens the picker
  std::vector<KeyCode> keys;      // from the start
  std::set<std::string> screens;  // the screens (by their key help name) this case is about
  int header;                     // the top rows that stay in view whatever the focus
  int footer = 0;                 // and the bottom rows
};

std::vector<KeyCode> Times(int n, KeyCode key) { return std::vector<KeyCode>(size_t(n), key); }
std::vector<KeyCode> Join(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<ScreenCase> Cases() {
  const std::vector<KeyCode> toSpecials = {kF1, kEnter, kPgDn};
  return {
      {"saved-game picker", "", Join({Times(30, kDown), {kEnd, kHome, kUp}}), {"Saved-game picker"}, 0, 1},
      {"main menu and its quit question", "SAVE1.GAM", {kEsc, 'n'}, {"Main menu"}, 0},
      {"planet list, panel views and the find prompt",
       "SAVE1.GAM",
       Join({{kEnter},
             Times(26, kDown),
             {kPgDn, kEnd, kHome, kAltD},
             Times(16, kDown),
             {kAltQ, kAltD, kAltQ, kAltF, 'H', kEsc, kRight, kLeft}}),
       {"Planet list", "Find a planet"},
       1},
      {"planet field editing, high and low on the page",
       "SAVE1.GAM",
       Join({{kEnter, kCtrlEnter, kEnter, 'p', kEnter, ',', kEnter, kF9, kEnter},
             Times(20, kDown),
             {kCtrlEnter, kEnter, 'p', kEnter, '/', kEnter, kF10, kEnter}}),
       {"Planet list", "Field editing"},
       1},
      {"star map", "SAVE1.GAM", {kEnter, kAltM, kDown, kDown, '?', kEsc}, {"Star map"}, 0},
      {"ship designs, browsing and every record item",
       "SAVE1.GAM",
       Join({{kF1, kDown, kUp, kAltP, kEnter, 'e', kEnter, kEnter},
             Times(9, kDown),
             {kPgDn, kDown, kDown, kTab, kHome, kEnd, kEsc}}),
       {"Ship designs", "Ship design record editing"},
       0},
      {"pick list",
       "SAVE1.GAM",
       Join({{kF1, kEnter, kCtrlEnter}, Times(13, kDown), {kEnd, kHome, kEsc}}),
       {"Pick lists"},
       0},
      {"pick list with the specials' preview line",
       "SAVE1.GAM",
       Join({toSpecials, {kCtrlEnter}, Times(30, kDown), {kHome, kEsc}}),
       {"Pick lists"},
       1},
      {"treasury and research with field editing",
       "SAVE1.GAM",
       Join({{kF2},
             Times(12, kDown),
             Times(12, kUp),
             {kEnter, kEnter},
             Times(8, kDown),
             {kEnter},
             Times(30, kDown),
             {kEsc}}),
       {"Treasury and research", "Field editing", "Pick lists"},
       0},
      {"key help boxes",
       "SAVE1.GAM",
       {kAltH, kPgDn, kEsc, kEnter, kAltH, kPgDn, kPgDn, kEsc},
       {"Key help"},
       0},
  };
}

TEST(ShortWindow, EveryScreenKeepsItsFocusAndHeaderAndReachesEveryRow) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  // More saved games than the picker shows at once, so that its highlight goes down the whole list.
  const demo::Bytes save = dir.Read("SAVE1.GAM");
  for (int n = 10; n < 40; ++n) dir.Write("MORE" + std::to_string(n) + ".GAM", save);
  for (const ScreenCase& c : Cases()) {
    ScriptedKeyboard keys;
    for (KeyCode key : c.keys) keys.Push(key);
    CountingSpeaker speaker;
    const Editor* watched = nullptr;
    RecordingPresenter presenter(watched);
    Console console(keys, speaker, presenter);
    Editor ed(console, SystemFileSystem());
    watched = &ed;
    ed.directory = dir.Path();
    InstallKeyHelp(ed);
    try {
      StartUp(ed, c.startName, EditorMenu());
    } catch (const KeysExhausted&) {
    }
    EXPECT_EQ(keys.Remaining(), 0u) << c.what;
    for (int rows : {24, 23}) {
      std::set<int> reached, filled;
      int frames = 0;
      for (const Seen& f : presenter.frames) {
        if (!c.screens.count(f.screen)) continue;
        ++frames;
        if (f.graphics) {
          // The map is scaled to the window: every row of text written on it keeps a row of its own.
          const auto shown = MapGraphicsTextRows(f.map, rows);
          for (int t = 1; t <= GraphicsScreen::kTextRows; ++t) {
            bool written = false;
            for (int col = 1; col <= GraphicsScreen::kTextCols; ++col) written |= f.map.TextWritten(t, col);
            if (written)
              EXPECT_NE(shown[size_t(t)], 0) << c.what << ", " << rows << " rows, map text row " << t;
          }
          continue;
        }
        const ScreenView view = ChooseView(f.text, rows);
        std::string where = std::string(c.what) + ", " + std::to_string(rows) + " rows, frame " +
                            std::to_string(frames) + " (" + f.screen + ")";
        for (int row : SeenFocus(f.text)) EXPECT_NE(view.WindowRow(row), 0) << where << ": focus row " << row;
        for (int row = 1; row <= c.header; ++row) EXPECT_EQ(view.WindowRow(row), row) << where << ": header";
        for (int row = TextScreen::kRows - c.footer + 1; row <= TextScreen::kRows; ++row)
          EXPECT_EQ(view.WindowRow(row), rows - TextScreen::kRows + row) << where << ": footer";
        for (int row = 1; row <= TextScreen::kRows; ++row) {
          if (ShowsNothingNew(f.text, row)) continue;
          filled.insert(row);
          if (view.WindowRow(row) != 0) reached.insert(row);
        }
      }
      EXPECT_GT(frames, 1) << c.what << ": the walk never reached the screen";
      for (int row : filled)
        EXPECT_TRUE(reached.count(row)) << c.what << ", " << rows << " rows: row " << row << " never in view";
    }
  }
}

}  // namespace
