#pragma once
// The planet list: its order, its frame, page and rows, and the state of one visit of the planet editor.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edqsr/save_game.h"
#include "platform/text_screen.h"
#include "samp04/list_window.h"

inline constexpr int kSortModeCount = 10;

// Everything the planet editor keeps during one visit.
struct PlanetList {
  int count = 0;        // planets in the list
  int rowsPerPage = 1;  // P: the window's height - 1
  int cur = 1;          // the list position under the cursor
  int sortMode = 0;
  int mark1 = 1;
  int mark2 = 1;
  std::array<int16_t, kMaxPlanets + 1> planetOrder{};  // list position -> planet number, 1..count
  std::vector<std::string> rowTexts;                   // composed with the page, reused by the rows
  // What each row's text was composed from (planet 0: a blank row), so that a text that would come out
  // the same is not composed again.
  struct RowSource {
    int planet = -1, width = -1;
    std::array<uint8_t, 11> name{};
  };
  std::vector<RowSource> rowSources;
  uint64_t textsComposed = 0;  // moves on whenever a row's text is composed anew
  // What each row last drew: a row whose text and colours are the same, onto screen cells that still
  // show what it drew, is not drawn again.
  struct RowDrawn {
    uint32_t first = 0, second = 0;  // the two colour pairs as cell words
    uint64_t head = 0;               // the number's cells as shown, the current one marked
    std::string text;                // the rest as composed
    std::array<Cell, TextScreen::kCols> cells{};
  };
  std::vector<RowDrawn> rowsDrawn;
  int markerRow = 0;
  int markerCol = 0;
  // The owner pair last given out: an owner without a pair of its own keeps it.
  int nameFg = 15;
  int nameBg = 0;
  int currentPlanet = 0;  // 0 while the list is empty
  int currentOwner = 0;
  // The cells of the panel that values too wide for their places wrote past their lines at the last
  // draw: row, first and last column. The next draw blanks them, so a narrower value leaves nothing behind.
  struct Overflow {
    int row, first, last;
  };
  std::vector<Overflow> panelOverflow;

  bool Empty() const { return count <= 0; }
  int Pages() const { return (count + rowsPerPage - 1) / rowsPerPage; }
  int Page() const { return (cur + rowsPerPage - 1) / rowsPerPage; }
  int First() const { return (Page() - 1) * rowsPerPage + 1; }
};

// The text a planet is ordered by in a sort mode (compared byte by byte, a prefix first).
std::string PlanetSortKey(const PlanetRecord& record, int planet, int mode);
// The mode's label on the frame.
std::string_view SortLabel(int mode);
// Fills order[1..count] with the planet numbers in key order (the program's own Shell sort, whose
// exchanges decide where equal keys end up).
void SortPlanets(const SaveGame& save, int count, int mode, std::span<int16_t> order);

// Sets the colour pair of the planet's owner (carrying the last pair for an owner without one).
void SetOwnerColours(TextScreen& screen, PlanetList& list, int owner);

// The frame with its scroll-bar track; resets the marker's last position.
void DrawListFrame(TextScreen& screen, const ListWindow& window, PlanetList& list);
// The scroll-bar marker and the row texts of the page in view.
void ComposeListPage(TextScreen& screen, const ListWindow& window, const SaveGame& save, PlanetList& list);
// The rows from the composed texts, the current one marked, and the sort label on the top edge. Where
// the caller knows that only the rows of list positions `onlyA` and `onlyB` may draw differently from
// what they drew last (the others' texts, colours and screen cells are as they were), only those two
// are drawn; 0 draws every row.
void DrawListRows(TextScreen& screen, const ListWindow& window, const SaveGame& save, PlanetList& list,
                  int onlyA = 0, int onlyB = 0);
