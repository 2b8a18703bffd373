#pragma once
// The terminal's answers to the start-up questions: the device attributes (ESC [ c) and a cell's size.
#include <string>

// True when the answer (ESC [ ? 62 ; 4 ; 22 c, possibly among other bytes) lists attribute 4, sixel.
bool DeviceAttributesHaveSixel(const std::string& answer);

// A cell's size in pixels, 0 x 0 when unknown.
struct CellPixels {
  int width = 0, height = 0;
  bool operator==(const CellPixels&) const = default;
};

// The questions that learn a cell's size where the window-size call does not give it: the cell itself
// (CSI 16t), the graphics area (XTSMGRAPHICS) and the text area (CSI 14t) in pixels. Asked together with
// the device attributes, which every terminal answers after them.
inline constexpr char kAskCellSize[] = "\x1b[16t\x1b[?2;1;0S\x1b[14t";

// Takes the answers to kAskCellSize out of `bytes` (what is no such answer stays, in order) and returns
// the cell size they give: CSI 16t's (ESC [ 6 ; height ; width t) first, else the graphics area's
// (ESC [ ? 2 ; 0 ; width ; height S) or the text area's (ESC [ 4 ; height ; width t) divided by the
// window's `cols` x `rows`.
CellPixels TakeCellSizeAnswers(std::string& bytes, int cols, int rows);
