#include "platform/text_screen.h"

#include <algorithm>

namespace {
constexpr std::array<Cell, TextScreen::kRows * TextScreen::kCols> kDefaultCells{};
}  // namespace

const std::array<Cell, TextScreen::kRows * TextScreen::kCols>& TextScreen::DefaultCells() {
  return kDefaultCells;
}

TextScreen::TextScreen() { Cls(); }

void TextScreen::Locate(int row, int col) {
  ++version_;
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
}

void TextScreen::Locate(int row, int col, bool visible) {
  Locate(row, col);
  ++version_;
  cursorVisible_ = visible;
}

void TextScreen::Locate(int row, int col, bool visible, int startLine, int stopLine) {
  Locate(row, col, visible);
  SetCursorShape(startLine, stopLine);
}

void TextScreen::SetCursorShape(int startLine, int stopLine) {
  ++version_;
  cursorStart_ = std::clamp(startLine, 0, 7);
  cursorStop_ = std::clamp(stopLine, 0, 7);
}

void TextScreen::Color(int fg, int bg) {
  ++version_;
  colorFg_ = fg;
  colorBg_ = bg;
}

void TextScreen::FillRows(int first, int count) {
  // One row cell by cell, the others copied from it: the same blanks at a tenth of the work.
  Cell* row = &cells_[static_cast<size_t>(first) * kCols];
  std::fill_n(row, kCols, Blank());
  for (int r = 1; r < count; ++r) std::copy_n(row, kCols, row + static_cast<size_t>(r) * kCols);
}

void TextScreen::Cls() {
  ++version_;
  FillRows(0, kRows);
  row_ = 1;
  col_ = 1;
  viewFocus_ = 0;
  viewHeader_ = 0;
  viewFooter_ = 0;
}

void TextScreen::ScrollUp() {
  std::copy(cells_.begin() + kCols, cells_.begin() + kScrollRows * kCols, cells_.begin());
  FillRows(kScrollRows - 1, 1);
}

void TextScreen::LineEnd() {
  ++version_;
  col_ = 1;
  if (row_ < kScrollRows) {
    ++row_;
  } else if (row_ == kScrollRows) {
    ScrollUp();
  }
  // Row 25 lies outside the scrolling area: a line end there stays on row 25.
}

void TextScreen::Print(std::string_view text, bool lineEnd) {
  ++version_;
  Cell cell = Blank();  // the colours are the same for the whole text
  // A row's worth at a time; past column 80 the next character goes to the next line.
  for (size_t i = 0; i < text.size();) {
    if (col_ > kCols) LineEnd();
    const size_t n = std::min(text.size() - i, static_cast<size_t>(kCols - col_ + 1));
    Cell* out = &cells_[Index(row_, col_)];
    for (size_t k = 0; k < n; ++k) {
      cell.ch = static_cast<uint8_t>(text[i + k]);
      out[k] = cell;
    }
    col_ += static_cast<int>(n);
    i += n;
  }
  if (lineEnd) LineEnd();
}

void TextScreen::SetRow(int row, const Cell* cells) {
  ++version_;
  std::copy_n(cells, kCols, &cells_[Index(row, 1)]);
}

void TextScreen::SetCells(int row, int col, const Cell* cells, int count) {
  ++version_;
  std::copy_n(cells, count, &cells_[Index(row, col)]);
}

std::string TextScreen::Text(int row, int col, int count) const {
  std::string out;
  for (int c = col; c < col + count && c <= kCols; ++c) out.push_back(static_cast<char>(At(row, c).ch));
  return out;
}
