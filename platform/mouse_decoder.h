#pragma once
// Mouse reports in xterm's SGR form (ESC [ < button ; column ; row M, or m for a release), apart from the
// key decoder: pure, from input bytes to what the report stands for.
#include <cstddef>
#include <string_view>

#include "platform/key_codes.h"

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
// The key a report acts as: the wheel moves as Up and Down; 0 for a report that is no key.
KeyCode KeyOfMouse(const MouseReport& report);

// Mouse reporting on (button presses and the wheel, in the SGR form) and off again.
inline constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
inline constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";
