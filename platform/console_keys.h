#pragma once
// Key events of the Windows console turned into PC key codes. Pure and system-free, so it is built and
// tested everywhere; the Windows terminal feeds it what ReadConsoleInputW delivers.
#include <cstdint>

#include "platform/key_codes.h"
#include "platform/mouse_decoder.h"

// One key event as the console reports it. The flag values are the console's own.
struct ConsoleKeyEvent {
  bool keyDown = true;
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;
  char16_t character = 0;  // UTF-16 code unit, 0 when the key gives none
  uint32_t controlState = 0;

  static constexpr uint32_t kRightAlt = 0x0001;
  static constexpr uint32_t kLeftAlt = 0x0002;
  static constexpr uint32_t kRightCtrl = 0x0004;
  static constexpr uint32_t kLeftCtrl = 0x0008;
  static constexpr uint32_t kShift = 0x0010;
  static constexpr uint32_t kNumLock = 0x0020;
  static constexpr uint32_t kScrollLock = 0x0040;
  static constexpr uint32_t kCapsLock = 0x0080;
  static constexpr uint32_t kEnhanced = 0x0100;  // a grey key (cursor block, keypad Enter and slash)
};

// The key code of the event, or 0 when it is no key press the program sees (a key going up, a modifier
// alone, a key with no PC code, a character code page 437 does not have).
KeyCode ConsoleKeyCode(const ConsoleKeyEvent& event);

// One mouse event as the console reports it, its position in cells from the window's top left corner (0,
// 0). The flag values are the console's own.
struct ConsoleMouseEvent {
  int x = 0, y = 0;
  uint32_t buttonState = 0;   // the buttons held; for the wheel, the high word is the signed distance
  uint32_t controlState = 0;  // ConsoleKeyEvent's flags
  uint32_t eventFlags = 0;

  static constexpr uint32_t kLeftButton = 0x0001;  // FROM_LEFT_1ST_BUTTON_PRESSED
  static constexpr uint32_t kMoved = 0x0001;       // event flags: the pointer moved
  static constexpr uint32_t kDoubleClick = 0x0002;
  static constexpr uint32_t kWheeled = 0x0004;
  static constexpr uint32_t kHorizontalWheeled = 0x0008;
};

// The event as the terminal's SGR report of the same act would be, so that KeyOfMouse and ScreenCellOf
// serve both: a press of the left button (the buttons held before were `previousButtons`) is button 0, the
// wheel 64 (away from the user) or 65, Shift, Alt and Ctrl added as the terminal adds them. Anything else
// (a move, a release, another button, the horizontal wheel) is a report of no key.
MouseReport ConsoleMouseReport(const ConsoleMouseEvent& event, uint32_t previousButtons);
