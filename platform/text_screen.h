#pragma once
// The 80 x 25 text screen model: one CP437 byte and one attribute per cell, 1-based rows and columns.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 15;  // 0-15, after the display rule
  uint8_t bg = 1;   // 0-7
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kScrollRows = 24;  // a line end on row 24 scrolls rows 1-24

  TextScreen();
  // A copy over a screen takes everything of the other screen but its version, which only moves on: no
  // version taken before stands for what the screen shows after.
  TextScreen(const TextScreen&) = default;
  TextScreen& operator=(const TextScreen&) = default;

  // Places the write position; the cursor's visibility stays as it is.
  void Locate(int row, int col);
  // Places the write position and sets visibility.
  void Locate(int row, int col, bool visible);
  // Places the write position, sets visibility and shape (first and last scan line of an 8-line cell).
  void Locate(int row, int col, bool visible, int startLine, int stopLine);
  void ShowCursor(bool visible) {
    cursorVisible_ = visible;
    ++version_;
  }
  void SetCursorShape(int startLine, int stopLine);

  // What a window of fewer than 25 rows keeps in sight, as the screen drawn says: the row of its focus
  // (0: none named, then the shown cursor or the highlighted line leads), and the rows at its top that
  // head what is below and at its bottom that sum it up, shown whatever the focus. Cls forgets them all:
  // a new screen names its own.
  void SetViewFocus(int row) {
    if (viewFocus_ == row) return;  // asked again before every key
    viewFocus_ = row;
    ++version_;
  }
  void SetViewHeader(int rows) {
    if (viewHeader_ == rows) return;  // asked again before every key
    viewHeader_ = rows;
    ++version_;
  }
  void SetViewFooter(int rows) {
    if (viewFooter_ == rows) return;  // asked again before every key
    viewFooter_ = rows;
    ++version_;
  }
  int ViewFocus() const { return viewFocus_; }
  int ViewHeader() const { return viewHeader_; }
  int ViewFooter() const { return viewFooter_; }

  // Sets the colour pair as the program gives it: foreground 0-31 (16-31 blink), background 0-15.
  void Color(int fg, int bg);
  int ColorFg() const { return colorFg_; }  // the values as last given
  int ColorBg() const { return colorBg_; }

  // Every cell becomes a blank in the current colours; the write position goes to 1, 1.
  void Cls();
  // Writes bytes at the write position, wrapping past column 80; with lineEnd, then moves to the next line.
  void Print(std::string_view text, bool lineEnd = false);
  void PrintLine(std::string_view text) { Print(text, true); }
  void LineEnd();

  int CursorRow() const { return row_; }
  int CursorCol() const { return col_ > kCols ? kCols : col_; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorStartLine() const { return cursorStart_; }
  int CursorStopLine() const { return cursorStop_; }

  // A cell of this byte in the current colours, as Print would write it.
  Cell ColourCell(uint8_t ch) const {
    Cell c = Blank();
    c.ch = ch;
    return c;
  }

  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  Cell& At(int row, int col) {
    ++version_;  // the cell may be written through the reference
    return cells_[Index(row, col)];
  }
  // The 80 cells of a row, in column order.
  const Cell* Row(int row) const { return &cells_[Index(row, 1)]; }
  // Sets the 80 cells of a row.
  void SetRow(int row, const Cell* cells);
  // Sets `count` cells of a row from a column; they must lie within the row.
  void SetCells(int row, int col, const Cell* cells, int count);
  // Changes with every call that may change the screen (cells, cursor or colours): a drawing that left
  // the version as it is now has not been touched since.
  uint64_t Version() const { return version_.value; }
  // The CP437 bytes of columns [col, col + count) of a row.
  std::string Text(int row, int col = 1, int count = kCols) const;

 private:
  static int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void ScrollUp();
  // Rows [first, first + count), counted from 0, become blanks in the current colours.
  void FillRows(int first, int count);
  // A blank in the current colours; asked for by every print, so worked out here.
  Cell Blank() const {
    const int fg = colorFg_ < 0 ? 0 : colorFg_, bg = colorBg_ < 0 ? 0 : colorBg_;
    return Cell{' ', static_cast<uint8_t>(fg % 16), static_cast<uint8_t>(bg % 8), (fg / 16) % 2 == 1};
  }
  // A screen of default cells, copied whole: made cell by cell, 2,000 cells cost 12 k instructions at
  // every start. Not inlined, so that the compiler does not turn the copy back into that loop.
  [[gnu::noinline]] static const std::array<Cell, kRows * kCols>& DefaultCells();

  std::array<Cell, kRows* kCols> cells_ = DefaultCells();
  int row_ = 1;
  int col_ = 1;  // kCols + 1 means "wrap before the next character"
  int colorFg_ = 15;
  int colorBg_ = 1;
  bool cursorVisible_ = false;
  int viewFocus_ = 0;
  int viewHeader_ = 0;
  int viewFooter_ = 0;
  // A count that only moves on, also when another screen's is copied over it.
  struct VersionCount {
    uint64_t value = 0;
    VersionCount() = default;
    VersionCount(const VersionCount&) = default;
    VersionCount& operator=(const VersionCount& other) {
      value = std::max(value, other.value) + 1;
      return *this;
    }
    VersionCount& operator++() {
      ++value;
      return *this;
    }
  };
  VersionCount version_;
  int cursorStart_ = 6;
  int cursorStop_ = 7;
};
