#include "platform/terminal_render.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/cp437.h"
#include "platform/palette.h"

// Where a frame's bytes are written as they are made: into room enough for them, without a check per byte.
struct FrameBytes {
  char* at;
  void operator+=(char c) { *at++ = c; }
  void operator+=(std::string_view s) { append(s.data(), s.size()); }
  void append(const char* bytes, size_t n) {
    std::memcpy(at, bytes, n);
    at += n;
  }
};

namespace {

void AppendNumber(FrameBytes& out, int n);

// ANSI colour order has the PC's red and blue bits swapped.
int AnsiIndex(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

std::string Rgb24(int pc) {
  const Rgb& c = kVgaPalette[pc & 15];
  return std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
}

void AppendRgb24(FrameBytes& out, int pc) {
  const Rgb& c = kVgaPalette[pc & 15];
  AppendNumber(out, c.r);
  out += ';';
  AppendNumber(out, c.g);
  out += ';';
  AppendNumber(out, c.b);
}

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Screen positions and colour numbers have at most three digits.
void AppendNumber(FrameBytes& out, int n) {
  if (n >= 100) out += char('0' + n / 100);
  if (n >= 10) out += char('0' + n / 10 % 10);
  out += char('0' + n % 10);
}

// The start of every control sequence, two characters appended as such.
void AppendEscape(FrameBytes& out) {
  out += '\x1b';
  out += '[';
}

void AppendCsi(FrameBytes& out, int n, char final) {
  AppendEscape(out);
  if (n != 1) AppendNumber(out, n);
  out += final;
}

size_t CsiLength(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

// Absolute position; a parameter of 1 may be left out.
void MoveTo(FrameBytes& out, int row, int col) {
  AppendEscape(out);
  if (row != 1 || col != 1) AppendNumber(out, row);
  if (col != 1) {
    out += ';';
    AppendNumber(out, col);
  }
  out += 'H';
}

size_t MoveToLength(int row, int col) {
  return 3 + (row != 1 || col != 1 ? Digits(row) : 0) + (col != 1 ? 1 + Digits(col) : 0);
}

// Along a row whose cursor column is known (0: unknown).
void AlongRow(FrameBytes& out, int atCol, int col) {
  if (col == atCol) return;
  if (col == 1) {
    out += '\r';
  } else if (atCol != 0 && col > atCol && col - atCol < 10) {
    AppendCsi(out, col - atCol, 'C');
  } else {
    AppendEscape(out);
    AppendNumber(out, col);
    out += 'G';
  }
}

size_t AlongRowLength(int atCol, int col) {
  if (col == atCol) return 0;
  if (col == 1) return 1;
  if (atCol != 0 && col > atCol && col - atCol < 10) return CsiLength(col - atCol);
  return 3 + Digits(col);
}

// The ways from a known cursor position (atRow 0: unknown; atCol 0: row known, column not) to a cell:
// along the row, down, or absolute. Line feed alone keeps or drops the column depending on the
// terminal's output settings, so the column is always set after it; a cursor-down keeps it.
enum class Way { kAbsolute, kAlong, kLineFeed, kDown };

Way WayOf(int atRow, int atCol, int row) {
  if (atRow == row && atCol != 0) return Way::kAlong;
  if (atRow != 0 && row == atRow + 1) return Way::kLineFeed;
  if (atRow != 0 && row > atRow && atCol != 0) return Way::kDown;
  return Way::kAbsolute;
}

size_t WayLength(Way way, int atRow, int atCol, int row, int col) {
  switch (way) {
    case Way::kAlong:
      return AlongRowLength(atCol, col);
    case Way::kLineFeed:
      return 1 + AlongRowLength(0, col);
    case Way::kDown:
      return CsiLength(row - atRow) + AlongRowLength(atCol, col);
    case Way::kAbsolute:
      break;
  }
  return MoveToLength(row, col);
}

// The shortest of them: the other way where it is shorter than the absolute position.
Way ShortestWay(int atRow, int atCol, int row, int col) {
  const Way way = WayOf(atRow, atCol, row);
  if (way == Way::kAbsolute || WayLength(way, atRow, atCol, row, col) < MoveToLength(row, col)) return way;
  return Way::kAbsolute;
}

void MoveFrom(FrameBytes& out, int atRow, int atCol, int row, int col) {
  switch (ShortestWay(atRow, atCol, row, col)) {
    case Way::kAlong:
      return AlongRow(out, atCol, col);
    case Way::kLineFeed:
      out += '\n';
      return AlongRow(out, 0, col);
    case Way::kDown:
      AppendCsi(out, row - atRow, 'B');
      return AlongRow(out, atCol, col);
    case Way::kAbsolute:
      break;
  }
  MoveTo(out, row, col);
}

size_t MoveLength(int atRow, int atCol, int row, int col) {
  const Way way = ShortestWay(atRow, atCol, row, col);
  return WayLength(way, atRow, atCol, row, col);
}

// Glyphs of the control codes are where a terminal is most likely to disagree about the width, so the
// next cell is placed explicitly rather than trusted to follow.
bool RiskyWidth(uint8_t ch) { return ch < 32 || ch == 127; }

// A blank shows only its background: its foreground and blink cannot be seen.
inline bool IsBlankGlyph(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

bool LooksSame(const Cell& a, const Cell& b) {
  if (IsBlankGlyph(a.ch) && IsBlankGlyph(b.ch)) return a.bg == b.bg;
  return a == b;
}

constexpr uint8_t kDefaultFg = 255;

// In sixteen colours, the frame size from which grouping by colour is tried as well.
constexpr size_t kGroupingWorthTrying = 800;

// A frame shorter than this is never sent shorter by clearing the screen first.
constexpr size_t kClearingWorthTrying = 400;

// Longest run of unchanged cells worth writing again instead of moving the cursor over them.
constexpr int kMaxRewrite = 6;

// The screens' own background (blue).
constexpr int kNormalBackground = 1;

}  // namespace

void AppendCursorMove(std::string& out, int atRow, int atCol, int row, int col) {
  if (atRow == row && atCol == col) return;
  char move[16];  // "\x1b[nnn;nnnH" at most
  FrameBytes bytes{move};
  MoveFrom(bytes, atRow, atCol, row, col);
  out.append(move, size_t(bytes.at - move));
}

std::string TitleSequence(std::string_view utf8) {
  std::string out = "\x1b]2;";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // U+0080-U+009F: the C1 controls, a string terminator among them.
    if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out + "\x07";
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

TextFrameRenderer::TextFrameRenderer(bool trueColour)
    : colours_(trueColour ? ColourDepth::kTrue : ColourDepth::k16) {
  FillGlyphs();
}

void TextFrameRenderer::FillGlyphs() {
  for (int ch = 0; ch < 256; ++ch) {
    const std::string& g = glyphs_ == GlyphSet::kAscii ? Cp437ToAscii(uint8_t(ch)) : Cp437ToUtf8(uint8_t(ch));
    GlyphBytes& to = glyph_[size_t(ch)];
    to.size = uint8_t(std::min(g.size(), sizeof to.bytes));
    std::copy_n(g.data(), to.size, to.bytes);
  }
}

void TextFrameRenderer::SetTrueColour(bool trueColour) {
  SetOutput(trueColour ? ColourDepth::kTrue : ColourDepth::k16, glyphs_);
}

void TextFrameRenderer::SetOutput(ColourDepth colours, GlyphSet glyphs) {
  if (colours != colours_ || glyphs != glyphs_) Invalidate();
  const bool refill = glyphs != glyphs_;
  colours_ = colours;
  glyphs_ = glyphs;
  if (refill) FillGlyphs();
}

void TextFrameRenderer::SetViewRows(int rows) {
  rows = ViewRows(rows);
  if (rows != viewRows_) Invalidate();
  viewRows_ = rows;
}

void TextFrameRenderer::AppendGlyph(FrameBytes& out, uint8_t ch) const {
  const GlyphBytes& g = glyph_[ch];
  // Most glyphs are one byte: appended as a character, without a call.
  if (g.size == 1) {
    out += g.bytes[0];
  } else {
    out.append(g.bytes, g.size);
  }
}

void TextFrameRenderer::SetPlainPen(FrameBytes& out, const Cell& cell) {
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

bool TextFrameRenderer::RewriteGap(FrameBytes& out, const TextScreen& screen, int row, int fromCol,
                                   int toCol) const {
  // Every glyph takes a byte at least: a gap as long as the move is never worth writing. Along its own
  // row the move is the shorter of the two ways there.
  const size_t move = std::min(AlongRowLength(fromCol, toCol), MoveToLength(row, toCol));
  if (size_t(toCol - fromCol) >= move) return false;
  const Cell* cells = screen.Row(row);
  const uint8_t* state = state_[size_t(row - 1)].data();
  size_t length = 0;
  for (int col = fromCol; col < toCol; ++col) {
    // A cell still to be sent in another colour cannot be written now.
    if (state[col - 1] == kToSend) return false;
    const Cell& c = cells[col - 1];
    if (RiskyWidth(c.ch)) return false;
    // Blanks look the same in any foreground; everything else must match the pen to be rewritten as it is.
    if (c.bg != pen_->bg || (!IsBlankGlyph(c.ch) && (c.fg != pen_->fg || c.blink != pen_->blink)))
      return false;
    length += glyph_[c.ch].size;
  }
  if (length >= move) return false;
  for (int col = fromCol; col < toCol; ++col) AppendGlyph(out, cells[col - 1].ch);
  return true;
}

const Cell* TextFrameRenderer::TextAfterBlanks(const Cell* cells, const uint8_t* state, int col) {
  const Cell& blank = cells[col - 1];
  if (!IsBlankGlyph(blank.ch)) return nullptr;
  int next = col + 1;
  while (next <= TextScreen::kCols && IsBlankGlyph(cells[next - 1].ch) && cells[next - 1].bg == blank.bg)
    ++next;
  if (next > TextScreen::kCols || state[next - 1] != kToSend) return nullptr;
  const Cell& text = cells[next - 1];
  return text.bg == blank.bg && !RiskyWidth(text.ch) ? &text : nullptr;
}

void TextFrameRenderer::SetPen(FrameBytes& out, const Cell& cell, const Cell* next) {
  if (colours_ == ColourDepth::kNone || colours_ == ColourDepth::k8) return SetPlainPen(out, cell);
  const bool trueColour = colours_ == ColourDepth::kTrue;
  const bool blank = IsBlankGlyph(cell.ch);
  if (pen_ && pen_->bg == cell.bg && (blank || (pen_->fg == cell.fg && pen_->blink == cell.blink))) return;
  // A blank keeps the foreground and blink in force: they cannot be seen on it. Before text in its
  // background, it takes the text's instead, in the same sequence: the text then needs none of its own.
  Pen pen{cell.fg, cell.bg, cell.blink};
  if (blank && next) {
    pen = Pen{next->fg, cell.bg, next->blink};
  } else if (blank) {
    pen = pen_ ? Pen{pen_->fg, cell.bg, pen_->blink} : Pen{kDefaultFg, cell.bg, false};
  }
  AppendEscape(out);
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (!pen_) {
    separate();
    out += '0';
  }
  if (pen.fg != kDefaultFg && (!pen_ || pen_->fg != pen.fg)) {
    separate();
    const int fg = pen.fg & 15;
    if (!trueColour) {
      AppendNumber(out, (fg >= 8 ? 90 : 30) + AnsiIndex(fg & 7));
    } else if (fg == 15) {
      out += "38;5;231";  // as SgrForeground
    } else {
      out += "38;2;";
      AppendRgb24(out, fg);
    }
  }
  if (!pen_ || pen_->bg != pen.bg) {
    separate();
    if (!trueColour) {
      AppendNumber(out, 40 + AnsiIndex(pen.bg & 7));
    } else {
      out += "48;2;";
      AppendRgb24(out, pen.bg & 7);
    }
  }
  if (pen.blink && (!pen_ || !pen_->blink)) {
    separate();
    out += '5';
  }
  if (!pen.blink && pen_ && pen_->blink) {
    separate();
    out += "25";
  }
  out += 'm';
  ++penChanges_;
  pen_ = pen;
}

bool TextFrameRenderer::Fits(const Pen& pen, const Cell& cell) {
  return pen.bg == cell.bg && (IsBlankGlyph(cell.ch) || (pen.fg == cell.fg && pen.blink == cell.blink));
}

void TextFrameRenderer::FindChanges(const TextScreen& screen, const TextScreen& shown, bool known) {
  // Unchanged rows by one comparison each; only the others are looked at cell by cell.
  for (const int row : view_.ShownRows()) {
    const size_t r = size_t(row - 1);
    left_[r] = 0;
    const Cell* now = screen.Row(row);
    const Cell* was = shown.Row(row);
    if (known && std::memcmp(now, was, sizeof(Cell) * TextScreen::kCols) == 0) continue;
    rowDiffers_[r] = true;
    uint8_t* state = state_[r].data();
    int count = 0;
    if (!known) {
      std::memset(state, kToSend, TextScreen::kCols);
      count = TextScreen::kCols;
    } else {
      // Eight cells at a time, then two, where they are the same to the bit, which most of a changed
      // row is.
      static_assert(sizeof(Cell) == 4 && TextScreen::kCols % 8 == 0);
      for (int col = 0; col < TextScreen::kCols; col += 8) {
        if (std::memcmp(now + col, was + col, 8 * sizeof(Cell)) == 0) {
          std::memset(state + col, kUnchanged, 8);
          continue;
        }
        for (int pair = col; pair < col + 8; pair += 2) {
          uint64_t a, b;
          std::memcpy(&a, now + pair, sizeof a);
          std::memcpy(&b, was + pair, sizeof b);
          if (a == b) {
            state[pair] = state[pair + 1] = kUnchanged;
            continue;
          }
          for (int c = pair; c < pair + 2; ++c) {
            const bool changed = !LooksSame(now[c], was[c]);
            state[c] = changed ? kToSend : kUnchanged;
            count += changed;
          }
        }
      }
    }
    left_[r] = count;
  }
}

bool TextFrameRenderer::EmitCells(std::string& frame, const TextScreen& screen, bool grouped) {
  // The terminal's picture (shown_) is brought up to date by the caller, once the order is chosen.
  // Grouped: in passes, each sending only the cells its pen can write (the pen of the first cell left),
  // so that each colour is set once; otherwise in screen order. state_ and left_ say which cells are
  // still to send; a second call starts again from what FindChanges found.
  // Written first where there is room for any frame, then appended to `frame` in one go.
  if (!room_) room_ = std::make_unique<char[]>(kRoom);
  FrameBytes out{room_.get()};
  std::array<int, TextScreen::kRows> left = left_;
  bool drew = false;
  // Sixteen colours and more: a cell its pen fits needs no pen sequence. Blanks that may go out as an
  // erase are weighed one by one.
  const bool fullColour = colours_ == ColourDepth::k16 || colours_ == ColourDepth::kTrue;
  const bool erasesBlanks = erases_ && colours_ != ColourDepth::kNone;
  for (;;) {
    Pen passPen{};
    if (grouped) {
      bool found = false;
      for (const int row : view_.ShownRows()) {
        if (found) break;
        if (left[size_t(row - 1)] == 0) continue;
        const uint8_t* state = state_[size_t(row - 1)].data();
        for (int col = 1; col <= TextScreen::kCols; ++col) {
          if (state[col - 1] != kToSend) continue;
          const Cell& c = screen.Row(row)[col - 1];
          found = true;
          passPen = pen_ && Fits(*pen_, c) ? *pen_
                    : IsBlankGlyph(c.ch) ? Pen{pen_ ? pen_->fg : kDefaultFg, c.bg, pen_ ? pen_->blink : false}
                                         : Pen{c.fg, c.bg, c.blink};
          break;
        }
      }
      if (!found) break;
    }
    // Screen rows outside the view are not sent; `tr` is the terminal's row for screen row `row`.
    for (int tr = 1; tr <= view_.Rows(); ++tr) {
      const int row = view_.ScreenRow(tr);
      int& rowLeft = left[size_t(row - 1)];
      if (rowLeft == 0) continue;
      const Cell* cells = screen.Row(row);
      uint8_t* state = state_[size_t(row - 1)].data();
      auto changed = [&](int col) { return state[col - 1] == kToSend; };
      auto send = [&](int col) {
        if (state[col - 1] == kToSend) {
          --rowLeft;
          state[col - 1] = kSent;
        }
      };
      int runEnd = 0, runLast = 0, runNext = 0;  // the blank run last looked at in this row
      for (int col = 1; col <= TextScreen::kCols && rowLeft > 0;) {
        if (!changed(col)) {
          // On to the next cell still to send.
          const void* next = std::memchr(state + col, kToSend, size_t(TextScreen::kCols - col));
          if (!next) break;
          col = int(static_cast<const uint8_t*>(next) - state) + 1;
        }
        const Cell& cell = cells[col - 1];
        if (grouped && !Fits(passPen, cell)) {
          ++col;
          continue;
        }
        // A run of blanks in one background, up to its last changed cell: an erase where the terminal
        // erases in the background colour and that is shorter than writing it.
        int eraseEnd = 0;
        // Without colour a highlight is reverse video, whose erase colour terminals disagree on.
        if (erases_ && colours_ != ColourDepth::kNone && IsBlankGlyph(cell.ch)) {
          // Within the run found for an earlier cell of this pass its end, its last changed cell and the
          // next changed cell after it stay as they were: only cells before this one were sent since.
          if (col >= runEnd) {
            int end = col, last = col;
            while (end <= TextScreen::kCols && IsBlankGlyph(cells[end - 1].ch) &&
                   cells[end - 1].bg == cell.bg) {
              if (changed(end)) last = end;
              ++end;
            }
            const void* after = last < TextScreen::kCols
                                    ? std::memchr(state + last, kToSend, size_t(TextScreen::kCols - last))
                                    : nullptr;
            runEnd = end;
            runLast = last;
            runNext = after ? int(static_cast<const uint8_t*>(after) - state) + 1 : TextScreen::kCols + 1;
          }
          const int last = runLast, next = runNext;
          const int count = last - col + 1;
          size_t eraseCost = CsiLength(count), spaceCost = size_t(count);
          if (next <= TextScreen::kCols) {
            eraseCost += MoveLength(row, col, row, next);
            spaceCost += MoveLength(row, last + 1, row, next);
          }
          if (eraseCost < spaceCost) eraseEnd = last + 1;
        }
        if (atRow_ == tr && atCol_ != 0 && atCol_ < col && col - atCol_ <= kMaxRewrite && pen_ &&
            RewriteGap(out, screen, row, atCol_, col)) {
          // The short gap was written again in the pen in force, cheaper than a cursor move.
        } else if (atRow_ != tr || atCol_ != col) {
          MoveFrom(out, atRow_, atCol_, tr, col);
        }
        // Most cells are in the pen in force already (the test SetPen makes first in sixteen colours and
        // more).
        if (!pen_ || !Fits(*pen_, cell) || colours_ == ColourDepth::kNone || colours_ == ColourDepth::k8)
          SetPen(out, cell, fullColour && !grouped ? TextAfterBlanks(cells, state, col) : nullptr);
        drew = true;
        if (eraseEnd != 0) {
          // The erase leaves the cursor where it is.
          AppendCsi(out, eraseEnd - col, 'X');
          atRow_ = tr;
          atCol_ = col;
          for (; col < eraseEnd; ++col) send(col);
          continue;
        }
        AppendGlyph(out, cell.ch);
        send(col);
        // After column 80 the terminal waits to wrap: its row is known, its column not worth guessing.
        bool risky = RiskyWidth(cell.ch);
        atRow_ = risky ? 0 : tr;
        atCol_ = risky || col == TextScreen::kCols ? 0 : col + 1;
        ++col;
        // The changed cells right after it that the pen in force writes as they are (most of a run of
        // text) take only their glyphs: no move, gap, pen or erase to weigh, as the steps above find.
        if (risky || !fullColour) continue;
        for (; col <= TextScreen::kCols && state[col - 1] == kToSend; ++col) {
          const Cell& next = cells[col - 1];
          if (RiskyWidth(next.ch) || !Fits(*pen_, next) || (grouped && !Fits(passPen, next)) ||
              (erasesBlanks && IsBlankGlyph(next.ch)))
            break;
          AppendGlyph(out, next.ch);
          state[col - 1] = kSent;
          --rowLeft;
          atCol_ = col == TextScreen::kCols ? 0 : col + 1;
        }
      }
    }
    if (!grouped) break;
  }
  frame.append(room_.get(), size_t(out.at - room_.get()));
  return drew;
}

bool TextFrameRenderer::TryClearing(std::string& out, const TextScreen& screen,
                                    const std::optional<Pen>& penBefore, int rowBefore, int colBefore) {
  // Only where the clear colours nothing but the screen, and the frame is big enough to gain from it.
  if (!exactSize_ || !erases_ || (colours_ != ColourDepth::k16 && colours_ != ColourDepth::kTrue) ||
      out.size() < kClearingWorthTrying)
    return false;
  // Every glyph that is not a blank takes a byte at least after a clear: a screen with as many of them as
  // the frame has bytes is not worth the try (most screens stop this count in their first rows).
  size_t glyphs = 0;
  for (const int row : view_.ShownRows()) {
    if (glyphs >= out.size()) break;
    for (const Cell* c = screen.Row(row); c != screen.Row(row) + TextScreen::kCols; ++c)
      glyphs += !IsBlankGlyph(c->ch);
  }
  if (glyphs >= out.size()) return false;
  // The commonest background, and the cells a clear in it would leave to draw: each takes a byte at
  // least, so where they are as many as the frame's bytes the clear cannot win.
  std::array<int, 8> count{};
  for (const int row : view_.ShownRows())
    for (const Cell* c = screen.Row(row); c != screen.Row(row) + TextScreen::kCols; ++c)
      count[IsBlankGlyph(c->ch) ? c->bg & 7 : 0] += IsBlankGlyph(c->ch);
  const int bg = int(std::max_element(count.begin(), count.end()) - count.begin());
  const size_t cells = size_t(viewRows_) * TextScreen::kCols;
  if (cells - size_t(count[size_t(bg)]) + 4 >= out.size()) return false;

  const std::optional<Pen> penFirst = pen_;
  const int rowFirst = atRow_, colFirst = atCol_;
  const int changesFirst = penChanges_;
  const std::array<bool, TextScreen::kRows> differsFirst = rowDiffers_;
  pen_ = penBefore;
  atRow_ = rowBefore;
  atCol_ = colBefore;
  std::string cleared;
  Cell blank;
  blank.bg = uint8_t(bg);
  char pen[48];  // any pen's sequence
  FrameBytes penBytes{pen};
  SetPen(penBytes, blank);
  cleared.append(pen, size_t(penBytes.at - pen));
  cleared += "\x1b[2J";  // in the pen's background; the cursor stays where it is
  TextScreen blankScreen;
  blankScreen.Color(15, bg);
  blankScreen.Cls();
  FindChanges(screen, blankScreen, true);
  EmitCells(cleared, screen, false);
  if (cleared.size() < out.size()) {
    out = std::move(cleared);
    rowDiffers_.fill(true);  // every row was drawn again
    return true;
  }
  pen_ = penFirst;
  atRow_ = rowFirst;
  atCol_ = colFirst;
  penChanges_ = changesFirst;
  rowDiffers_ = differsFirst;
  return false;
}

std::string TextFrameRenderer::Render(const TextScreen& screen) {
  std::string out;
  const ScreenView view = ChooseView(screen, viewRows_);
  if (view != view_) {
    view_ = view;
    known_ = false;
  }
  if (!known_) {
    // Default colours for the clear, so that a terminal larger than the screen is blank around it.
    out += "\x1b[0m\x1b[2J";
    pen_.reset();
    cursor_.reset();
    atRow_ = atCol_ = 0;
  }
  rowDiffers_.fill(false);
  FindChanges(screen, shown_, known_);
  // Most frames in one allocation; a frame of nothing in none.
  if (std::find(rowDiffers_.begin(), rowDiffers_.end(), true) != rowDiffers_.end()) out.reserve(512);
  bool drew;
  penChanges_ = 0;
  const std::optional<Pen> penBefore = pen_;
  const int rowBefore = atRow_, colBefore = atCol_;
  const size_t start = out.size();
  drew = EmitCells(out, screen, false);
  // Grouped by colour, each colour is set once; that can only save where colours changed twice or more.
  // In sixteen colours a colour change is short: the second try pays only on a big frame.
  if (penChanges_ >= 2 && (colours_ == ColourDepth::kTrue ||
                           (colours_ == ColourDepth::k16 && out.size() - start >= kGroupingWorthTrying))) {
    const std::optional<Pen> penInOrder = pen_;
    const int rowInOrder = atRow_, colInOrder = atCol_;
    pen_ = penBefore;
    atRow_ = rowBefore;
    atCol_ = colBefore;
    // The cells the first order sent are to be sent again in the second.
    for (const int row : view_.ShownRows()) {
      if (left_[size_t(row - 1)] == 0) continue;
      for (uint8_t& cell : state_[size_t(row - 1)])
        if (cell == kSent) cell = kToSend;
    }
    std::string grouped;
    EmitCells(grouped, screen, true);
    if (grouped.size() < out.size() - start) {
      out.replace(start, std::string::npos, grouped);
    } else {
      pen_ = penInOrder;
      atRow_ = rowInOrder;
      atCol_ = colInOrder;
    }
  }
  if (TryClearing(out, screen, penBefore, rowBefore, colBefore)) drew = true;
  // Every row in view now shows the screen.
  for (const int row : view_.ShownRows())
    if (rowDiffers_[size_t(row - 1)]) shown_.SetRow(row, screen.Row(row));
  known_ = true;

  int startLine = screen.CursorStartLine(), stopLine = screen.CursorStopLine();
  const int cursorRow = view_.WindowRow(screen.CursorRow());
  const bool inView = cursorRow != 0;
  CursorState cursor{screen.CursorRow(), screen.CursorCol(), screen.CursorVisible() && inView,
                     stopLine - startLine >= 3};
  if (!cursor.visible) {
    if (!cursor_ || cursor_->visible) out += "\x1b[?25l";
  } else if (drew || !cursor_ || *cursor_ != cursor) {
    // Steady block for the insert shape, steady underline for overtype; keeping the terminal's own
    // shape, only the block is sent, and leaving it gives the terminal's default back.
    if (!cursor_ || !cursor_->visible || cursor_->block != cursor.block) {
      if (cursor.block || !keepsShape_) {
        out += cursor.block ? "\x1b[2 q" : "\x1b[4 q";
        shapeSent_ = true;
        blockShown_ = cursor.block;
      } else if (blockShown_) {
        out += "\x1b[0 q";
        blockShown_ = false;
      }
    }
    AppendCursorMove(out, atRow_, atCol_, cursorRow, cursor.col);
    atRow_ = cursorRow;
    atCol_ = cursor.col;
    if (!cursor_ || !cursor_->visible) out += "\x1b[?25h";
  }
  cursor_ = cursor;
  return out;
}
