#include "platform/terminal_render.h"

#include "platform/cp437.h"
#include "platform/palette.h"

namespace {

// ANSI colour order has the PC's red and blue bits swapped.
int AnsiIndex(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

std::string Rgb24(int pc) {
  const Rgb& c = kVgaPalette[pc & 15];
  return std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
}

void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

// The shortest way there from a known cursor position (atRow 0: unknown): along the row, down one row, or
// absolute. Line feed alone keeps or drops the column depending on the terminal's output settings, so the
// column is always set after it.
void MoveFrom(std::string& out, int atRow, int atCol, int row, int col) {
  auto toColumn = [&out](int c) {
    if (c == 1) {
      out += '\r';
    } else {
      out += "\x1b[";
      out += std::to_string(c);
      out += 'G';
    }
  };
  if (atRow != 0 && atCol != 0 && row == atRow) {
    toColumn(col);
  } else if (atRow != 0 && row == atRow + 1) {
    out += '\n';
    toColumn(col);
  } else {
    MoveTo(out, row, col);
  }
}

// Glyphs of the control codes are where a terminal is most likely to disagree about the width, so the
// next cell is placed explicitly rather than trusted to follow.
bool RiskyWidth(uint8_t ch) { return ch < 32 || ch == 127; }

// A blank shows only its background: its foreground and blink cannot be seen.
bool IsBlankGlyph(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

bool LooksSame(const Cell& a, const Cell& b) {
  if (IsBlankGlyph(a.ch) && IsBlankGlyph(b.ch)) return a.bg == b.bg;
  return a == b;
}

// Longest run of unchanged cells worth writing again instead of moving the cursor over them.
constexpr int kMaxRewrite = 6;

}  // namespace

std::string SgrForeground(int pcColour, bool trueColour) {
  pcColour &= 15;
  if (trueColour) return "38;2;" + Rgb24(pcColour);
  return std::to_string((pcColour >= 8 ? 90 : 30) + AnsiIndex(pcColour & 7));
}

std::string SgrBackground(int pcColour, bool trueColour) {
  pcColour &= 7;
  if (trueColour) return "48;2;" + Rgb24(pcColour);
  return std::to_string(40 + AnsiIndex(pcColour));
}

void TextFrameRenderer::SetTrueColour(bool trueColour) {
  if (trueColour != trueColour_) Invalidate();
  trueColour_ = trueColour;
}

bool TextFrameRenderer::RewriteGap(std::string& out, int row, int fromCol, int toCol) const {
  std::string glyphs;
  for (int col = fromCol; col < toCol; ++col) {
    const Cell& c = shown_.At(row, col);
    if (RiskyWidth(c.ch)) return false;
    // Blanks look the same in any foreground; everything else must match the pen to be rewritten as it is.
    if (c.bg != pen_->bg || (!IsBlankGlyph(c.ch) && (c.fg != pen_->fg || c.blink != pen_->blink)))
      return false;
    glyphs += Cp437ToUtf8(c.ch);
  }
  std::string move;
  MoveTo(move, row, toCol);
  if (glyphs.size() >= move.size()) return false;
  out += glyphs;
  return true;
}

std::string TextFrameRenderer::Render(const TextScreen& screen) {
  std::string out;
  if (!known_) {
    // Default colours for the clear, so that a terminal larger than the screen is blank around it.
    out += "\x1b[0m\x1b[2J";
    pen_.reset();
    cursor_.reset();
  }
  bool drew = false;
  int atRow = 0, atCol = 0;  // where the terminal's cursor is after our last glyph; 0 when unsure
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell& cell = screen.At(row, col);
      if (known_ && LooksSame(cell, shown_.At(row, col))) continue;
      if (atRow == row && atCol != 0 && atCol < col && col - atCol <= kMaxRewrite && pen_ &&
          RewriteGap(out, row, atCol, col)) {
        // The short gap was written again in the pen in force, cheaper than a cursor move.
      } else if (atRow != row || atCol != col) {
        MoveFrom(out, atRow, atCol, row, col);
      }
      Pen pen{cell.fg, cell.bg, cell.blink};
      if (!pen_ || *pen_ != pen) {
        std::string params;
        auto add = [&params](const std::string& p) {
          if (!params.empty()) params += ';';
          params += p;
        };
        if (!pen_) add("0");
        if (!pen_ || pen_->fg != pen.fg) add(SgrForeground(pen.fg, trueColour_));
        if (!pen_ || pen_->bg != pen.bg) add(SgrBackground(pen.bg, trueColour_));
        if (pen.blink && (!pen_ || !pen_->blink)) add("5");
        if (!pen.blink && pen_ && pen_->blink) add("25");
        out += "\x1b[" + params + "m";
        pen_ = pen;
      }
      out += Cp437ToUtf8(cell.ch);
      shown_.At(row, col) = cell;
      drew = true;
      // After column 80 the terminal waits to wrap: its row is known, its column not worth guessing.
      bool risky = RiskyWidth(cell.ch);
      atRow = risky ? 0 : row;
      atCol = risky || col == TextScreen::kCols ? 0 : col + 1;
    }
  }
  known_ = true;

  int start = screen.CursorStartLine(), stop = screen.CursorStopLine();
  CursorState cursor{screen.CursorRow(), screen.CursorCol(), screen.CursorVisible(), stop - start >= 3};
  if (!cursor.visible) {
    if (!cursor_ || cursor_->visible) out += "\x1b[?25l";
  } else if (drew || !cursor_ || *cursor_ != cursor) {
    // Steady block for the insert shape, steady underline for overtype.
    if (!cursor_ || !cursor_->visible || cursor_->block != cursor.block)
      out += cursor.block ? "\x1b[2 q" : "\x1b[4 q";
    if (drew || !cursor_ || cursor_->row != cursor.row || cursor_->col != cursor.col || !cursor_->visible)
      MoveTo(out, cursor.row, cursor.col);
    if (!cursor_ || !cursor_->visible) out += "\x1b[?25h";
  }
  cursor_ = cursor;
  return out;
}
