#pragma once
// Key events of the Windows console turned into PC key codes. Pure and system-free, so it is built and
// tested everywhere; the Windows terminal feeds it what ReadConsoleInputW delivers.
#include <cstdint>

#include "platform/key_codes.h"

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
