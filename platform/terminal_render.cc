#include "platform/terminal_render.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/palette.h"

namespace {

// ANSI colour order has the PC's red and blue bits swapped.
int AnsiIndex(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

std::string Rgb24(int pc) {
  const Rgb& c = kVgaPalette[pc & 15];
  return std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
}

void AppendNumber(std::string& out, int n) {
  if (n >= 10) AppendNumber(out, n / 10);
  out += char('0' + n % 10);
}

void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

// Absolute position; a parameter of 1 may be left out.
void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 1 || col != 1) AppendNumber(out, row);
  if (col != 1) {
    out += ';';
    AppendNumber(out, col);
  }
  out += 'H';
}

// Along a row whose cursor column is known (0: unknown).
void AlongRow(std::string& out, int atCol, int col) {
  if (col == atCol) return;
  if (col == 1) {
    out += '\r';
  } else if (atCol != 0 && col > atCol && col - atCol < 10) {
    AppendCsi(out, col - atCol, 'C');
  } else {
    out += "\x1b[";
    AppendNumber(out, col);
    out += 'G';
  }
}

// The shortest way there from a known cursor position (atRow 0: unknown; atCol 0: row known, column
// not): along the row, down, or absolute. Line feed alone keeps or drops the column depending on the
// terminal's output settings, so the column is always set after it; a cursor-down keeps it.
void MoveFrom(std::string& out, int atRow, int atCol, int row, int col) {
  std::string best;
  MoveTo(best, row, col);
  std::string other;
  if (atRow == row && atCol != 0) {
    AlongRow(other, atCol, col);
  } else if (atRow != 0 && row == atRow + 1) {
    other = '\n';
    AlongRow(other, 0, col);
  } else if (atRow != 0 && row > atRow && atCol != 0) {
    AppendCsi(other, row - atRow, 'B');
    AlongRow(other, atCol, col);
  } else {
    out += best;
    return;
  }
  out += other.size() < best.size() ? other : best;
}

size_t MoveLength(int atRow, int atCol, int row, int col) {
  std::string s;
  MoveFrom(s, atRow, atCol, row, col);
  return s.size();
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

constexpr uint8_t kDefaultFg = 255;

// Longest run of unchanged cells worth writing again instead of moving the cursor over them.
constexpr int kMaxRewrite = 6;

// The screens' own background (blue).
constexpr int kNormalBackground = 1;

}  // namespace

void AppendCursorMove(std::string& out, int atRow, int atCol, int row, int col) {
  if (atRow != row || atCol != col) MoveFrom(out, atRow, atCol, row, col);
}

std::string SgrForeground(int pcColour, bool trueColour) {
  pcColour &= 15;
  // White is also entry 231 of the 256-colour cube, which themes leave alone (they redefine 16-21).
  if (trueColour) return pcColour == 15 ? "38;5;231" : "38;2;" + Rgb24(pcColour);
  return std::to_string((pcColour >= 8 ? 90 : 30) + AnsiIndex(pcColour & 7));
}

std::string SgrBackground(int pcColour, bool trueColour) {
  pcColour &= 7;
  if (trueColour) return "48;2;" + Rgb24(pcColour);
  return std::to_string(40 + AnsiIndex(pcColour));
}

void TextFrameRenderer::SetTrueColour(bool trueColour) {
  SetOutput(trueColour ? ColourDepth::kTrue : ColourDepth::k16, glyphs_);
}

void TextFrameRenderer::SetOutput(ColourDepth colours, GlyphSet glyphs) {
  if (colours != colours_ || glyphs != glyphs_) Invalidate();
  colours_ = colours;
  glyphs_ = glyphs;
}

void TextFrameRenderer::SetViewRows(int rows) {
  rows = ViewRows(rows);
  if (rows != viewRows_) Invalidate();
  viewRows_ = rows;
}

const std::string& TextFrameRenderer::Glyph(uint8_t ch) const {
  return glyphs_ == GlyphSet::kAscii ? Cp437ToAscii(ch) : Cp437ToUtf8(ch);
}

void TextFrameRenderer::SetPlainPen(std::string& out, const Cell& cell) {
  Pen pen{cell.fg, cell.bg, cell.blink};
  // A blank keeps the foreground and blink in force: they cannot be seen on it.
  if (IsBlankGlyph(cell.ch)) pen = pen_ ? Pen{pen_->fg, cell.bg, pen_->blink} : Pen{15, cell.bg, false};
  if (colours_ == ColourDepth::kNone) {
    // Only what shows without colour counts: the highlight and the blink.
    auto reverse = [](const Pen& p) { return p.bg != kNormalBackground && p.bg != 0; };
    if (pen_ && reverse(*pen_) == reverse(pen) && pen_->blink == pen.blink) return;
    out += reverse(pen) ? "\x1b[0;7" : "\x1b[0";
  } else {
    if (pen_ && *pen_ == pen) return;
    out += "\x1b[0;";
    if (pen.fg >= 8) out += "1;";
    AppendNumber(out, 30 + AnsiIndex(pen.fg & 7));
    out += ';';
    AppendNumber(out, 40 + AnsiIndex(pen.bg & 7));
  }
  if (pen.blink) out += ";5";
  out += 'm';
  ++penChanges_;
  pen_ = pen;
}

bool TextFrameRenderer::RewriteGap(std::string& out, const TextScreen& screen, const Pending& pending,
                                   int row, int fromCol, int toCol) const {
  std::string glyphs;
  for (int col = fromCol; col < toCol; ++col) {
    // A cell still to be sent in another colour cannot be written now.
    if (pending(row, col)) return false;
    const Cell& c = screen.At(row, col);
    if (RiskyWidth(c.ch)) return false;
    // Blanks look the same in any foreground; everything else must match the pen to be rewritten as it is.
    if (c.bg != pen_->bg || (!IsBlankGlyph(c.ch) && (c.fg != pen_->fg || c.blink != pen_->blink)))
      return false;
    glyphs += Glyph(c.ch);
  }
  if (glyphs.size() >= MoveLength(row, fromCol, row, toCol)) return false;
  out += glyphs;
  return true;
}

void TextFrameRenderer::SetPen(std::string& out, const Cell& cell) {
  if (colours_ == ColourDepth::kNone || colours_ == ColourDepth::k8) return SetPlainPen(out, cell);
  const bool trueColour = colours_ == ColourDepth::kTrue;
  const bool blank = IsBlankGlyph(cell.ch);
  if (pen_ && pen_->bg == cell.bg && (blank || (pen_->fg == cell.fg && pen_->blink == cell.blink))) return;
  // A blank keeps the foreground and blink in force: they cannot be seen on it.
  Pen pen{cell.fg, cell.bg, cell.blink};
  if (blank) pen = pen_ ? Pen{pen_->fg, cell.bg, pen_->blink} : Pen{kDefaultFg, cell.bg, false};
  out += "\x1b[";
  bool first = true;
  auto add = [&](const std::string& p) {
    if (!first) out += ';';
    first = false;
    out += p;
  };
  if (!pen_) add("0");
  if (pen.fg != kDefaultFg && (!pen_ || pen_->fg != pen.fg)) add(SgrForeground(pen.fg, trueColour));
  if (!pen_ || pen_->bg != pen.bg) add(SgrBackground(pen.bg, trueColour));
  if (pen.blink && (!pen_ || !pen_->blink)) add("5");
  if (!pen.blink && pen_ && pen_->blink) add("25");
  out += 'm';
  ++penChanges_;
  pen_ = pen;
}

bool TextFrameRenderer::Pending::operator()(int row, int col) const {
  const size_t i = size_t(row - 1) * TextScreen::kCols + size_t(col - 1);
  return todo[i] && !done[i];
}

bool TextFrameRenderer::Fits(const Pen& pen, const Cell& cell) {
  return pen.bg == cell.bg && (IsBlankGlyph(cell.ch) || (pen.fg == cell.fg && pen.blink == cell.blink));
}

bool TextFrameRenderer::EmitCells(std::string& out, const TextScreen& screen, bool grouped) {
  // The terminal's picture (shown_) is brought up to date by the caller, once the order is chosen.
  // Grouped: in passes, each sending only the cells its pen can write (the pen of the first cell left),
  // so that each colour is set once; otherwise in screen order.
  // The cells still to send, and how many each row has left.
  std::array<bool, size_t(TextScreen::kRows) * TextScreen::kCols> todo{}, done{};
  Pending pending{todo, done};
  std::array<int, TextScreen::kRows + 1> left{};
  for (int row = 1 + offset_; row <= offset_ + viewRows_; ++row) {
    if (known_ && std::equal(&screen.At(row, 1), &screen.At(row, 1) + TextScreen::kCols, &shown_.At(row, 1)))
      continue;
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const bool changed = !known_ || !LooksSame(screen.At(row, col), shown_.At(row, col));
      todo[size_t(row - 1) * TextScreen::kCols + size_t(col - 1)] = changed;
      left[row] += changed;
    }
  }
  auto send = [&](int row, int col) {
    if (pending(row, col)) --left[row];
    done[size_t(row - 1) * TextScreen::kCols + size_t(col - 1)] = true;
  };
  bool drew = false;
  for (;;) {
    Pen passPen{};
    if (grouped) {
      bool found = false;
      for (int row = 1 + offset_; row <= offset_ + viewRows_ && !found; ++row) {
        if (left[row] == 0) continue;
        for (int col = 1; col <= TextScreen::kCols && !found; ++col) {
          const Cell& c = screen.At(row, col);
          if (!pending(row, col)) continue;
          found = true;
          passPen = pen_ && Fits(*pen_, c) ? *pen_
                    : IsBlankGlyph(c.ch) ? Pen{pen_ ? pen_->fg : kDefaultFg, c.bg, pen_ ? pen_->blink : false}
                                         : Pen{c.fg, c.bg, c.blink};
        }
      }
      if (!found) break;
    }
    // Screen rows outside the view are not sent; `tr` is the terminal's row for screen row `row`.
    for (int row = 1 + offset_; row <= offset_ + viewRows_; ++row) {
      const int tr = row - offset_;
      if (left[row] == 0) continue;
      auto changed = [&](int col) { return pending(row, col); };
      for (int col = 1; col <= TextScreen::kCols;) {
        const Cell& cell = screen.At(row, col);
        if (!changed(col) || (grouped && !Fits(passPen, cell))) {
          ++col;
          continue;
        }
        // A run of blanks in one background, up to its last changed cell: an erase where the terminal
        // erases in the background colour and that is shorter than writing it.
        int eraseEnd = 0;
        // Without colour a highlight is reverse video, whose erase colour terminals disagree on.
        if (erases_ && colours_ != ColourDepth::kNone && IsBlankGlyph(cell.ch)) {
          int end = col, last = col;
          while (end <= TextScreen::kCols && IsBlankGlyph(screen.At(row, end).ch) &&
                 screen.At(row, end).bg == cell.bg) {
            if (changed(end)) last = end;
            ++end;
          }
          int next = last + 1;
          while (next <= TextScreen::kCols && !changed(next)) ++next;
          const int count = last - col + 1;
          std::string erase;
          AppendCsi(erase, count, 'X');
          size_t eraseCost = erase.size(), spaceCost = size_t(count);
          if (next <= TextScreen::kCols) {
            eraseCost += MoveLength(row, col, row, next);
            spaceCost += MoveLength(row, last + 1, row, next);
          }
          if (eraseCost < spaceCost) eraseEnd = last + 1;
        }
        if (atRow_ == tr && atCol_ != 0 && atCol_ < col && col - atCol_ <= kMaxRewrite && pen_ &&
            RewriteGap(out, screen, pending, row, atCol_, col)) {
          // The short gap was written again in the pen in force, cheaper than a cursor move.
        } else if (atRow_ != tr || atCol_ != col) {
          MoveFrom(out, atRow_, atCol_, tr, col);
        }
        SetPen(out, cell);
        drew = true;
        if (eraseEnd != 0) {
          // The erase leaves the cursor where it is.
          AppendCsi(out, eraseEnd - col, 'X');
          atRow_ = tr;
          atCol_ = col;
          for (; col < eraseEnd; ++col) send(row, col);
          continue;
        }
        out += Glyph(cell.ch);
        send(row, col);
        // After column 80 the terminal waits to wrap: its row is known, its column not worth guessing.
        bool risky = RiskyWidth(cell.ch);
        atRow_ = risky ? 0 : tr;
        atCol_ = risky || col == TextScreen::kCols ? 0 : col + 1;
        ++col;
      }
    }
    if (!grouped) break;
  }
  return drew;
}

std::string TextFrameRenderer::Render(const TextScreen& screen) {
  std::string out;
  const int offset = ViewOffset(screen, viewRows_);
  if (offset != offset_) {
    offset_ = offset;
    known_ = false;
  }
  if (!known_) {
    // Default colours for the clear, so that a terminal larger than the screen is blank around it.
    out += "\x1b[0m\x1b[2J";
    pen_.reset();
    cursor_.reset();
    atRow_ = atCol_ = 0;
  }
  bool drew;
  penChanges_ = 0;
  const std::optional<Pen> penBefore = pen_;
  const int rowBefore = atRow_, colBefore = atCol_;
  std::string inOrder;
  drew = EmitCells(inOrder, screen, false);
  // Grouped by colour, each colour is set once; that can only save where colours changed twice or more,
  // and is worth the second try where a colour change is long.
  if (penChanges_ >= 2 && colours_ == ColourDepth::kTrue) {
    const std::optional<Pen> penInOrder = pen_;
    const int rowInOrder = atRow_, colInOrder = atCol_;
    pen_ = penBefore;
    atRow_ = rowBefore;
    atCol_ = colBefore;
    std::string grouped;
    EmitCells(grouped, screen, true);
    if (grouped.size() < inOrder.size()) {
      inOrder = std::move(grouped);
    } else {
      pen_ = penInOrder;
      atRow_ = rowInOrder;
      atCol_ = colInOrder;
    }
  }
  out += inOrder;
  // Every row in view now shows the screen.
  for (int row = 1 + offset_; row <= offset_ + viewRows_; ++row)
    std::copy_n(&screen.At(row, 1), TextScreen::kCols, &shown_.At(row, 1));
  known_ = true;

  int start = screen.CursorStartLine(), stop = screen.CursorStopLine();
  const bool inView = screen.CursorRow() > offset_ && screen.CursorRow() <= offset_ + viewRows_;
  CursorState cursor{screen.CursorRow(), screen.CursorCol(), screen.CursorVisible() && inView,
                     stop - start >= 3};
  const int cursorRow = cursor.row - offset_;
  if (!cursor.visible) {
    if (!cursor_ || cursor_->visible) out += "\x1b[?25l";
  } else if (drew || !cursor_ || *cursor_ != cursor) {
    // Steady block for the insert shape, steady underline for overtype.
    if (!cursor_ || !cursor_->visible || cursor_->block != cursor.block) {
      out += cursor.block ? "\x1b[2 q" : "\x1b[4 q";
      shapeSent_ = true;
    }
    if (atRow_ != cursorRow || atCol_ != cursor.col) MoveFrom(out, atRow_, atCol_, cursorRow, cursor.col);
    atRow_ = cursorRow;
    atCol_ = cursor.col;
    if (!cursor_ || !cursor_->visible) out += "\x1b[?25h";
  }
  cursor_ = cursor;
  return out;
}
