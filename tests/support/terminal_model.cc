/*
 * Plays terminal output onto a grid of cells, so that a test can look at the resulting screen.
 * Play cuts the bytes into control sequences, control characters and glyphs; Csi moves the cursor,
 * changes the pen or erases, and a glyph is stored with the colours and attributes the pen has at
 * that moment. Grid, cursor and pen last from one Play to the next, but a half-read sequence does
 * not, so each call needs whole sequences. Input without a rule here is added to unknown_.
 */
#include "support/terminal_model.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The loop runs one step past the end to store the last number. An empty field counts as 0, so an
// empty string gives {0} and a bare CSI m resets the pen.
std::vector<int> Numbers(const std::string& params) {
  std::vector<int> out;
  std::string num;
  for (size_t i = 0; i <= params.size(); ++i) {
    if (i == params.size() || params[i] == ';') {
      out.push_back(num.empty() ? 0 : std::atoi(num.c_str()));
      num.clear();
    } else {
      num += params[i];
    }
  }
  return out;
}

// Swaps bits 0 and 2: ANSI 1, red, becomes 4, and 3 becomes 6, while 2 stays.
int Ansi16(int v) { return ((v & 1) << 2) | (v & 2) | ((v & 4) >> 2); }  // ANSI order to PC order

// The standard 256-colour table: the sixteen as themselves, then the 6 x 6 x 6 cube and the greys as
// direct colours.
int Colour256(int n) {
  if (n < 16) return n;
  // Bit 24 keeps direct black, 0x1000000, apart from palette entry 0.
  auto direct = [](int r, int g, int b) { return 0x1000000 | (r << 16) | (g << 8) | b; };
  if (n >= 232) {
    const int grey = 8 + 10 * (n - 232);
    return direct(grey, grey, grey);
  }
  static constexpr int kLevel[6] = {0, 95, 135, 175, 215, 255};
  n -= 16;
  // For colour 208, n is now 192: 192 / 36 = 5, 192 / 6 % 6 = 2 and 192 % 6 = 0, giving 255, 135,
  // 0.
  return direct(kLevel[n / 36], kLevel[n / 6 % 6], kLevel[n % 6]);
}

}  // namespace

void TerminalModel::Erase(int row, int fromCol, int toCol) {
  ModelCell blank;
  if (bce_) blank.bg = pen_.bg;
  // The columns are clamped, as an X count may reach past the edge; the row must already be valid.
  for (int c = std::max(1, fromCol); c <= std::min(cols_, toCol); ++c) Cell(row, c) = blank;
}

void TerminalModel::Csi(const std::string& params, char final) {
  const bool priv = !params.empty() && params[0] == '?';
  std::vector<int> p = Numbers(priv ? params.substr(1) : params);
  auto arg = [&](size_t i, int def) { return i < p.size() && p[i] != 0 ? p[i] : def; };
  // After a glyph in column 80 of 80, col_ is 81; taking 80 here makes a move left by one end in
  // column 79.
  int col = std::min(col_, cols_);
  switch (final) {
    case 'H':
      row_ = std::clamp(arg(0, 1), 1, rows_);
      col_ = std::clamp(arg(1, 1), 1, cols_);
      return;
    case 'G':
      col_ = std::clamp(arg(0, 1), 1, cols_);
      return;
    case 'C':
      col_ = std::min(col + arg(0, 1), cols_);
      return;
    case 'D':
      col_ = std::max(col - arg(0, 1), 1);
      return;
    case 'B':
      row_ = std::min(row_ + arg(0, 1), rows_);
      col_ = col;
      return;
    case 'A':
      row_ = std::max(row_ - arg(0, 1), 1);
      col_ = col;
      return;
    case 'X':
      Erase(row_, col, col + arg(0, 1) - 1);
      col_ = col;
      return;
    case 'K':
      if (arg(0, 0) == 0)
        Erase(row_, col, cols_);
      else
        unknown_ += "K" + params + ";";
      col_ = col;
      return;
    case 'J':
      if (arg(0, 0) == 2) {
        for (int r = 1; r <= rows_; ++r) Erase(r, 1, cols_);
      } else if (arg(0, 0) == 0) {
        Erase(row_, col, cols_);
        for (int r = row_ + 1; r <= rows_; ++r) Erase(r, 1, cols_);
      } else {
        unknown_ += "J" + params + ";";
      }
      return;
    case 'h':
    case 'l':
      if (priv && arg(0, 0) == 25)
        visible_ = final == 'h';
      else if (!(priv && arg(0, 0) == 1049))
        unknown_ += params + final;
      return;
    case 'm':
      for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0)
          pen_ = ModelCell{};
        else if (v == 5)
          pen_.blink = true;
        else if (v == 25)
          pen_.blink = false;
        else if (v == 1 || v == 22)
          pen_.bold = v == 1;
        else if (v == 7 || v == 27)
          pen_.reverse = v == 7;
        else if (v >= 30 && v <= 37)
          pen_.fg = Ansi16(v - 30);
        else if (v >= 90 && v <= 97)
          pen_.fg = 8 + Ansi16(v - 90);
        else if (v == 39)
          pen_.fg = -1;
        else if (v >= 40 && v <= 47)
          pen_.bg = Ansi16(v - 40);
        else if (v >= 100 && v <= 107)
          pen_.bg = 8 + Ansi16(v - 100);
        else if (v == 49)
          pen_.bg = -1;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
          (v == 38 ? pen_.fg : pen_.bg) = Colour256(p[i + 2]);
          // Skips the 5 and the colour index; the loop's own step passes the 38 or 48, so
          // 38;5;200;1 goes on with 1.
          i += 2;
        } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
          (v == 38 ? pen_.fg : pen_.bg) = 0x1000000 | (p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4];
          i += 4;
        } else {
          unknown_ += "m" + std::to_string(v) + ";";
        }
      }
      return;
    default:
      unknown_ += params + final;
  }
}

void TerminalModel::Play(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    // Unsigned, as a UTF-8 byte in a signed char would be negative and pass for a control
    // character below 0x20.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t k = i + 2;
      std::string params;
      while (k < bytes.size() && (bytes[k] < 0x40 || bytes[k] > 0x7e)) params += bytes[k++];
      if (k >= bytes.size()) break;
      // "CSI n SP q" sets the cursor shape; nothing to model.
      if (!(bytes[k] == 'q' && !params.empty() && params.back() == ' ')) Csi(params, bytes[k]);
      i = k + 1;
    } else if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == 'P') {
      size_t end = bytes.find("\x1b\\", i);
      i = end == std::string::npos ? bytes.size() : end + 2;
    } else if (c == 0x1b) {
      unknown_ += "ESC";
      ++i;
    } else if (c == '\r') {
      col_ = 1;
      ++i;
    } else if (c == '\n') {
      // Raw output: a line feed moves down and keeps the column.
      if (row_ < rows_) ++row_;
      col_ = std::min(col_, cols_);
      ++i;
    } else if (c == '\b') {
      col_ = std::max(std::min(col_, cols_) - 1, 1);
      ++i;
    } else if (c == '\a') {
      ++i;
    } else if (c < 0x20) {
      unknown_ += "ctl" + std::to_string(c) + ";";
      ++i;
    } else {
      size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // The wrap waits for the next glyph, so filling the last column does not yet move the cursor
      // down. In the bottom row nothing scrolls: the text starts over in that row.
      if (col_ > cols_) {
        col_ = 1;
        if (row_ < rows_) ++row_;
      }
      ModelCell cell = pen_;
      cell.glyph = bytes.substr(i, len);
      Cell(row_, col_) = cell;
      ++col_;
      i += len;
    }
  }
}
