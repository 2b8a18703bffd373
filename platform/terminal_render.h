#pragma once
// Turning the text screen model into terminal output: only the cells that differ from what the terminal
// already shows, as UTF-8 glyphs with SGR colours and the cursor placed and shaped. Pure: model in, bytes
// out, so tests can measure the output without a terminal.
#include <optional>
#include <string>

#include "platform/text_screen.h"

// SGR parameters ("38;2;r;g;b" or "34", ...) for a PC colour: foreground 0-15, background 0-7.
std::string SgrForeground(int pcColour, bool trueColour);
std::string SgrBackground(int pcColour, bool trueColour);

class TextFrameRenderer {
 public:
  explicit TextFrameRenderer(bool trueColour = false) : trueColour_(trueColour) {}

  void SetTrueColour(bool trueColour);
  // The terminal erases in the current background colour, so runs of blanks can go out as an erase.
  void SetErasesInBackground(bool erases) { erases_ = erases; }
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

  // Writes the unchanged cells [fromCol, toCol) of a row again when that is shorter than moving past them.
  bool RewriteGap(std::string& out, int row, int fromCol, int toCol) const;
  // Sets the pen for a cell; a blank needs only its background.
  void SetPen(std::string& out, const Cell& cell);

  bool trueColour_;
  bool erases_ = false;
  bool known_ = false;
  // Where the terminal's cursor is: row 0 when unknown, column 0 when only the row is known.
  int atRow_ = 0, atCol_ = 0;
  TextScreen shown_;
  std::optional<Pen> pen_;
  std::optional<CursorState> cursor_;
};
