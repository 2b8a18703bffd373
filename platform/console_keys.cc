#include "platform/console_keys.h"

#include "platform/cp437.h"

namespace {

// The console's virtual-key codes that matter here.
constexpr uint16_t kVkBack = 0x08;
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkShift = 0x10;
constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkMenu = 0x12;  // Alt
constexpr uint16_t kVkCapital = 0x14;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkLeftWin = 0x5B;
constexpr uint16_t kVkRightWin = 0x5C;
constexpr uint16_t kVkNumpad0 = 0x60;
constexpr uint16_t kVkDecimal = 0x6E;
constexpr uint16_t kVkF1 = 0x70;
constexpr uint16_t kVkF12 = 0x7B;
constexpr uint16_t kVkNumLock = 0x90;
constexpr uint16_t kVkScroll = 0x91;
constexpr uint16_t kVkLeftShift = 0xA0;
constexpr uint16_t kVkRightMenu = 0xA5;

// clang-format off
// The cursor block: virtual key, then the PC scan codes plain (and with Shift), with Ctrl and with Alt.
struct NavKey { uint16_t vk; uint8_t plain, ctrl, alt; };
constexpr NavKey kNavKeys[] = {
  {0x24, 0x47, 0x77, 0x97},  // Home
  {0x26, 0x48, 0x8D, 0x98},  // Up
  {0x21, 0x49, 0x84, 0x99},  // PgUp
  {0x25, 0x4B, 0x73, 0x9B},  // Left
  {0x27, 0x4D, 0x74, 0x9D},  // Right
  {0x23, 0x4F, 0x75, 0x9F},  // End
  {0x28, 0x50, 0x91, 0xA0},  // Down
  {0x22, 0x51, 0x76, 0xA1},  // PgDn
  {0x2D, 0x52, 0x92, 0xA2},  // Ins
  {0x2E, 0x53, 0x93, 0xA3},  // Del
};
// The keypad's digits 0-9 as the cursor keys they carry (0 for 5, which has none).
constexpr uint16_t kKeypadAsNav[10] = {0x2D, 0x23, 0x28, 0x22, 0x25, 0, 0x27, 0x24, 0x26, 0x21};
// Alt with a letter gives the letter key's scan code on the PC's own layout, whatever layout types it.
constexpr uint8_t kLetterScan[26] = {
  0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};
// clang-format on

bool IsModifierOnly(uint16_t vk) {
  return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkCapital || vk == kVkLeftWin ||
         vk == kVkRightWin || vk == kVkNumLock || vk == kVkScroll ||
         (vk >= kVkLeftShift && vk <= kVkRightMenu);
}

const NavKey* FindNav(uint16_t vk) {
  for (const NavKey& k : kNavKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}

KeyCode FromCharacter(char16_t ch) {
  if (ch == 0 || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;  // none, or half of a pair beyond CP437
  if (ch < 32) return ch;
  int byte = UnicodeToCp437(ch);
  return byte > 0 ? static_cast<KeyCode>(byte) : 0;
}

}  // namespace

KeyCode ConsoleKeyCode(const ConsoleKeyEvent& e) {
  using E = ConsoleKeyEvent;
  const uint16_t vk = e.virtualKey;
  // A character typed as Alt and keypad digits arrives when Alt goes up.
  if (!e.keyDown) return vk == kVkMenu ? FromCharacter(e.character) : 0;
  if (IsModifierOnly(vk)) return 0;

  const bool alt = e.controlState & (E::kLeftAlt | E::kRightAlt);
  const bool ctrl = e.controlState & (E::kLeftCtrl | E::kRightCtrl);
  const bool shift = e.controlState & E::kShift;
  const bool enhanced = e.controlState & E::kEnhanced;

  if (vk >= kVkF1 && vk <= kVkF12) {
    int n = vk - kVkF1;  // 0-11
    if (n < 10) return ScanKey(static_cast<uint8_t>((alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B) + n));
    return ScanKey(static_cast<uint8_t>((alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85) + (n - 10)));
  }

  uint16_t navVk = vk;
  // With Num Lock on, the keypad gives digits; with Ctrl it is still the cursor block, as on the PC.
  if (ctrl && !alt && vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) navVk = kKeypadAsNav[vk - kVkNumpad0];
  if (ctrl && !alt && vk == kVkDecimal) navVk = 0x2E;
  if (const NavKey* nav = FindNav(navVk)) {
    if (alt) return enhanced ? ScanKey(nav->alt) : 0;  // Alt on the keypad composes a character code
    return ScanKey(ctrl ? nav->ctrl : nav->plain);
  }

  switch (vk) {
    case kVkReturn:
      return alt ? 0 : ctrl ? kCtrlEnter : kEnter;
    case kVkEscape:
      return alt ? 0 : kEsc;
    case kVkTab:
      return alt || ctrl ? 0 : shift ? kShiftTab : kTab;
    case kVkBack:
      return alt ? 0 : ctrl ? 127 : kBackspace;
    default:
      break;
  }

  // AltGr reaches us as Right Alt with Left Ctrl: what it types is a character.
  if (alt && ctrl && e.character >= 32) return FromCharacter(e.character);
  if (alt && !ctrl) {
    if (vk >= 'A' && vk <= 'Z') return ScanKey(kLetterScan[vk - 'A']);
    if (vk >= '0' && vk <= '9') return AltDigit(vk - '0');
    return 0;
  }
  if (ctrl && !alt && vk >= 'A' && vk <= 'Z') return static_cast<KeyCode>(vk - 'A' + 1);
  return FromCharacter(e.character);
}

MouseReport ConsoleMouseReport(const ConsoleMouseEvent& e, uint32_t previousButtons) {
  using M = ConsoleMouseEvent;
  using E = ConsoleKeyEvent;
  MouseReport r;
  r.status = MouseReport::kReport;
  r.col = e.x + 1;
  r.row = e.y + 1;
  r.button = -1;
  if (e.eventFlags == M::kWheeled) {
    const auto distance = static_cast<int16_t>(e.buttonState >> 16);
    if (distance != 0) r.button = distance > 0 ? 64 : 65;
  } else if (e.eventFlags == 0 || e.eventFlags == M::kDoubleClick) {
    // One event for every change of the buttons: only the left one going down is a click.
    if ((e.buttonState & M::kLeftButton) && !(previousButtons & M::kLeftButton)) r.button = 0;
  }
  if (r.button < 0) return r;
  if (e.controlState & E::kShift) r.button |= 4;
  if (e.controlState & (E::kLeftAlt | E::kRightAlt)) r.button |= 8;
  if (e.controlState & (E::kLeftCtrl | E::kRightCtrl)) r.button |= 16;
  return r;
}
