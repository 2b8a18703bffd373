#pragma once
// Turning the text screen model into terminal output: only the cells that differ from what the terminal
// already shows, as UTF-8 glyphs with SGR colours and the cursor placed and shaped. Pure: model in, bytes
// out, so tests can measure the output without a terminal.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal_decisions.h"
#include "platform/text_screen.h"

struct FrameBytes;

// Sets the window title (OSC 2), without the controls a name could carry into the terminal.
std::string TitleSequence(std::string_view utf8);

// SGR parameters ("38;2;r;g;b" or "34", ...) for a PC colour: foreground 0-15, background 0-7.
std::string SgrForeground(int pcColour, bool trueColour);
std::string SgrBackground(int pcColour, bool trueColour);

// The shortest cursor move from where the cursor is (atRow 0: unknown; atCol 0: the row is known, the
// column not) to a cell, appended to out.
void AppendCursorMove(std::string& out, int atRow, int atCol, int row, int col);

class TextFrameRenderer {
 public:
  explicit TextFrameRenderer(bool trueColour = false);

  void SetTrueColour(bool trueColour);
  void SetOutput(ColourDepth colours, GlyphSet glyphs);
  // A terminal one or two rows short shows 24 or 23 of the 25 rows, as ChooseView chooses them.
  void SetViewRows(int rows);
  // The screen rows the terminal shows.
  const ScreenView& View() const { return view_; }
  // A cursor shape has been sent since the renderer was made.
  bool CursorShapeSent() const { return shapeSent_; }
  // The terminal's own cursor shape is unknown, so nothing could put it back: the cursor keeps it except
  // for the insert shape, after which the terminal's default is asked for.
  void SetKeepsCursorShape(bool keeps) { keepsShape_ = keeps; }
  // The terminal erases in the current background colour, so runs of blanks can go out as an erase.
  void SetErasesInBackground(bool erases) { erases_ = erases; }
  // The terminal's size: where it is exactly the screen's, a clear colours nothing around the screen and
  // may go out in the screen's background.
  void SetTerminalSize(int cols, int rows) { exactSize_ = cols == TextScreen::kCols && rows == viewRows_; }
  // The bytes that turn the terminal's picture of the last frame into this one; empty when nothing
  // changed.
  std::string Render(const TextScreen& screen);
  // The terminal's picture is unknown (start, resize, resume, after graphics): the next frame clears the
  // terminal and draws every cell.
  void Invalidate() { known_ = false; }

 private:
  struct Pen {
    uint8_t fg, bg;  // fg kDefaultFg: the terminal's own
    bool blink;
    bool operator==(const Pen&) const = default;
  };
  struct CursorState {
    int row, col;
    bool visible;
    bool block;
    bool operator==(const CursorState&) const = default;
  };

  // What a cell of a row that differs is, for this frame.
  static constexpr uint8_t kUnchanged = 0, kToSend = 1, kSent = 2;
  // The rows that differ from the terminal's picture, and the cells of each that do.
  void FindChanges(const TextScreen& screen, const TextScreen& shown, bool known);
  // Where the terminal is exactly the screen's size: the frame as a clear in the commonest background and
  // the cells that differ from it, replacing `out` (the frame as found) where that is shorter.
  bool TryClearing(std::string& out, const TextScreen& screen, const std::optional<Pen>& penBefore,
                   int rowBefore, int colBefore);
  // Writes the cells [fromCol, toCol) of a row again, as the screen has them, when that is shorter than
  // moving past them.
  bool RewriteGap(FrameBytes& out, const TextScreen& screen, int row, int fromCol, int toCol) const;
  // Sends the changed cells, in screen order or grouped by pen; true if any was sent.
  bool EmitCells(std::string& out, const TextScreen& screen, bool grouped);
  static bool Fits(const Pen& pen, const Cell& cell);
  // Sets the pen for a cell; a blank needs only its background, and takes the colours of `next` (the text
  // it comes before) where given.
  void SetPen(FrameBytes& out, const Cell& cell, const Cell* next = nullptr);
  // For a blank at col: the changed cell of text right after it and the blanks in its background that
  // follow, where that text has the same background; else nullptr.
  static const Cell* TextAfterBlanks(const Cell* cells, const uint8_t* state, int col);
  // Fewer than sixteen colours: every pen from the reset, with bold for bright or reverse for highlight.
  void SetPlainPen(FrameBytes& out, const Cell& cell);
  void FillGlyphs();
  void AppendGlyph(FrameBytes& out, uint8_t ch) const;

  // Each CP437 byte's glyph as the terminal is sent it (UTF-8 or ASCII, at most three bytes).
  struct GlyphBytes {
    char bytes[4];
    uint8_t size;
  };
  std::array<GlyphBytes, 256> glyph_{};
  // Where EmitCells makes its bytes: room for every cell with a move, a rewritten gap, a pen and its glyph
  // or an erase (at most 10 + 7 + 41 + 5 bytes).
  static constexpr size_t kRoom = size_t{TextScreen::kRows} * TextScreen::kCols * 80;
  std::unique_ptr<char[]> room_;
  std::array<std::array<uint8_t, TextScreen::kCols>, TextScreen::kRows> state_{};
  std::array<int, TextScreen::kRows> left_{};  // cells to send in each row
  std::array<bool, TextScreen::kRows> rowDiffers_{};
  ColourDepth colours_;
  GlyphSet glyphs_ = GlyphSet::kUnicode;
  int viewRows_ = TextScreen::kRows;
  ScreenView view_;
  bool shapeSent_ = false;
  bool keepsShape_ = false;
  bool blockShown_ = false;  // the terminal's cursor is the insert shape
  bool erases_ = false;
  bool exactSize_ = false;
  int penChanges_ = 0;  // colour changes sent, counted for choosing between orders
  bool known_ = false;
  // Where the terminal's cursor is: row 0 when unknown, column 0 when only the row is known.
  int atRow_ = 0, atCol_ = 0;
  TextScreen shown_;
  std::optional<Pen> pen_;
  std::optional<CursorState> cursor_;
};
