#pragma once
// A small model of a terminal emulator for the sequences the presenter sends: cursor moves, colours,
// erases (in the current background where the terminal does that, else in the default colours), UTF-8
// glyphs with the wrap after the last column. Sixel and other device control strings are skipped.
#include <string>
#include <vector>

struct ModelCell {
  std::string glyph = " ";
  int fg = -1;  // -1: the terminal's default; 0-15 palette; 0x1000000 | rgb for direct colour
  int bg = -1;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  bool operator==(const ModelCell&) const = default;
};

class TerminalModel {
 public:
  TerminalModel(int cols, int rows, bool erasesInBackground)
      : cols_(cols), rows_(rows), bce_(erasesInBackground), cells_(size_t(cols) * rows) {}

  void Play(const std::string& bytes);
  const ModelCell& At(int row, int col) const { return cells_[size_t(row - 1) * cols_ + (col - 1)]; }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_ > cols_ ? cols_ : col_; }
  bool CursorVisible() const { return visible_; }
  // The colours and attributes the next glyph is written in (its glyph unused).
  const ModelCell& Pen() const { return pen_; }
  void SetPen(const ModelCell& pen) { pen_ = pen; }
  // Anything the model did not understand, for the test to show.
  const std::string& Unknown() const { return unknown_; }

 private:
  void Csi(const std::string& params, char final);
  void Erase(int row, int fromCol, int toCol);  // [fromCol, toCol]
  ModelCell& Cell(int row, int col) { return cells_[size_t(row - 1) * cols_ + (col - 1)]; }

  int cols_, rows_;
  bool bce_;
  std::vector<ModelCell> cells_;
  ModelCell pen_;
  int row_ = 1, col_ = 1;  // col_ == cols_ + 1: waiting to wrap
  bool visible_ = true;
  std::string unknown_;
};
