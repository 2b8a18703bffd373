#pragma once
// Mouse reports in xterm's SGR form (ESC [ < button ; column ; row M, or m for a release), apart from the
// key decoder: pure, from input bytes to what the report stands for.
#include <cstddef>
#include <string_view>

#include "platform/devices.h"
#include "platform/key_codes.h"
#include "platform/terminal_decisions.h"

struct MouseReport {
  enum Status { kNone, kNeedMore, kReport };
  Status status = kNone;  // kNone: the bytes do not start a report
  size_t consumed = 0;
  int button = 0;  // as reported: 0-2 the buttons, 64 and 65 the wheel; plus 4, 8, 16 for Shift, Alt, Ctrl
  int col = 0, row = 0;
  bool release = false;
};

// The report at the start of `bytes`; kNeedMore while it may still be coming (not once noMoreBytes).
MouseReport DecodeMouse(std::string_view bytes, bool noMoreBytes);
// The key a report acts as: the wheel moves as Up and Down, a press of the left button is kClick; 0 for a
// report that is no key (a release, another button, any of them with Shift, Alt or Ctrl).
KeyCode KeyOfMouse(const MouseReport& report);
// The text screen's cell under a report's pointer, where the terminal's rows show the screen as `view`
// says (a window of 24 or 23 rows shows part of it); row 0 for a cell outside.
ScreenCell ScreenCellOf(const MouseReport& report, const ScreenView& view);

// Mouse reporting on (button presses and releases and the wheel, in the SGR form) and off again.
inline constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
inline constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";
