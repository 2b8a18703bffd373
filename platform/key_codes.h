/*
 * Gives each key, with its modifiers already folded in, a single 16-bit number, so no separate
 * Shift, Ctrl or Alt flags travel with a key. The key decoder turns terminal bytes into these
 * codes, and the scripted keyboard hands them out in the same form. Values must stay distinct,
 * because the number is all a reader has to tell keys apart. Code 0 names no key, and the decoder
 * uses it for "none". Several runs must also stay consecutive, since the decoder and AltDigit step
 * through them by adding 0x100.
 */
#pragma once
// Key codes as the PC keyboard reports them: a character key gives its CP437 code (1-255), any other key
// its scan code times 256. Codes are compared for equality only.
#include <cstdint>

using KeyCode = uint16_t;

// The low byte is left zero, so a scan key cannot equal a character code of 1-255: 0x3B gives
// 0x3B00. Even 0xFF gives 0xFF00, which still fits 16 bits.
constexpr KeyCode ScanKey(uint8_t scan) { return static_cast<KeyCode>(scan << 8); }

// These are control characters, so some keys share a code with Ctrl and a letter: the decoder
// turns Ctrl-H into 8, the same as Backspace, and Ctrl-M into 13, the same as Enter.
inline constexpr KeyCode kBackspace = 8;
inline constexpr KeyCode kTab = 9;
inline constexpr KeyCode kCtrlEnter = 10;
inline constexpr KeyCode kEnter = 13;
// Ctrl with a letter is the letter's place in the alphabet: Q is the 17th, Y the 25th.
inline constexpr KeyCode kCtrlQ = 17;
inline constexpr KeyCode kCtrlY = 25;
inline constexpr KeyCode kEsc = 27;

// Scan codes follow the rows of the keyboard, not the alphabet, so the decoder looks letters up in
// a table instead of computing them.
inline constexpr KeyCode kAltQ = ScanKey(0x10);
inline constexpr KeyCode kAltW = ScanKey(0x11);
inline constexpr KeyCode kAltE = ScanKey(0x12);
inline constexpr KeyCode kAltR = ScanKey(0x13);
inline constexpr KeyCode kAltT = ScanKey(0x14);
inline constexpr KeyCode kAltY = ScanKey(0x15);
inline constexpr KeyCode kAltU = ScanKey(0x16);
inline constexpr KeyCode kAltI = ScanKey(0x17);
inline constexpr KeyCode kAltO = ScanKey(0x18);
inline constexpr KeyCode kAltP = ScanKey(0x19);
inline constexpr KeyCode kAltA = ScanKey(0x1E);
inline constexpr KeyCode kAltS = ScanKey(0x1F);
inline constexpr KeyCode kAltD = ScanKey(0x20);
inline constexpr KeyCode kAltF = ScanKey(0x21);
inline constexpr KeyCode kAltG = ScanKey(0x22);
inline constexpr KeyCode kAltH = ScanKey(0x23);
inline constexpr KeyCode kAltJ = ScanKey(0x24);
inline constexpr KeyCode kAltK = ScanKey(0x25);
inline constexpr KeyCode kAltL = ScanKey(0x26);
inline constexpr KeyCode kAltZ = ScanKey(0x2C);
inline constexpr KeyCode kAltX = ScanKey(0x2D);
inline constexpr KeyCode kAltC = ScanKey(0x2E);
inline constexpr KeyCode kAltV = ScanKey(0x2F);
inline constexpr KeyCode kAltB = ScanKey(0x30);
inline constexpr KeyCode kAltN = ScanKey(0x31);
inline constexpr KeyCode kAltM = ScanKey(0x32);

// F1 to F10 must stay consecutive: the decoder gets F5 as kF1 + 4 * 0x100 = 0x3F00.
inline constexpr KeyCode kF1 = ScanKey(0x3B);
inline constexpr KeyCode kF2 = ScanKey(0x3C);
inline constexpr KeyCode kF3 = ScanKey(0x3D);
inline constexpr KeyCode kF4 = ScanKey(0x3E);
inline constexpr KeyCode kF5 = ScanKey(0x3F);
inline constexpr KeyCode kF6 = ScanKey(0x40);
inline constexpr KeyCode kF7 = ScanKey(0x41);
inline constexpr KeyCode kF8 = ScanKey(0x42);
inline constexpr KeyCode kF9 = ScanKey(0x43);
inline constexpr KeyCode kF10 = ScanKey(0x44);
inline constexpr KeyCode kHome = ScanKey(0x47);
inline constexpr KeyCode kUp = ScanKey(0x48);
inline constexpr KeyCode kPgUp = ScanKey(0x49);
inline constexpr KeyCode kLeft = ScanKey(0x4B);
inline constexpr KeyCode kRight = ScanKey(0x4D);
inline constexpr KeyCode kEnd = ScanKey(0x4F);
inline constexpr KeyCode kDown = ScanKey(0x50);
inline constexpr KeyCode kPgDn = ScanKey(0x51);
inline constexpr KeyCode kIns = ScanKey(0x52);
inline constexpr KeyCode kDel = ScanKey(0x53);

// Keys between the named ends are reached by the same stepping: Shift-F3 is 0x5400 + 2 * 0x100 =
// 0x5600.
inline constexpr KeyCode kShiftF1 = ScanKey(0x54);  // Shift-F1 .. Shift-F10 are 0x54 .. 0x5D
inline constexpr KeyCode kShiftF10 = ScanKey(0x5D);
inline constexpr KeyCode kCtrlF1 = ScanKey(0x5E);  // Ctrl-F1 .. Ctrl-F10 are 0x5E .. 0x67
inline constexpr KeyCode kCtrlF6 = ScanKey(0x63);
inline constexpr KeyCode kCtrlF10 = ScanKey(0x67);
inline constexpr KeyCode kAltF1 = ScanKey(0x68);  // Alt-F1 .. Alt-F10 are 0x68 .. 0x71
inline constexpr KeyCode kAltF6 = ScanKey(0x6D);
inline constexpr KeyCode kAltF10 = ScanKey(0x71);

// Ctrl codes have no fixed distance from the plain ones (Left 0x4B to 0x73, Home 0x47 to 0x77), so
// each pair is listed by hand in the decoder.
inline constexpr KeyCode kCtrlLeft = ScanKey(0x73);
inline constexpr KeyCode kCtrlRight = ScanKey(0x74);
inline constexpr KeyCode kCtrlEnd = ScanKey(0x75);
inline constexpr KeyCode kCtrlPgDn = ScanKey(0x76);
inline constexpr KeyCode kCtrlHome = ScanKey(0x77);
// AltDigit relies on this run: digit 3 gives 0x7800 + 2 * 0x100 = 0x7A00. Zero comes after nine,
// hence its own case there.
inline constexpr KeyCode kAlt1 = ScanKey(0x78);
inline constexpr KeyCode kAlt2 = ScanKey(0x79);
inline constexpr KeyCode kAlt3 = ScanKey(0x7A);
inline constexpr KeyCode kAlt4 = ScanKey(0x7B);
inline constexpr KeyCode kAlt5 = ScanKey(0x7C);
inline constexpr KeyCode kAlt6 = ScanKey(0x7D);
inline constexpr KeyCode kAlt7 = ScanKey(0x7E);
inline constexpr KeyCode kAlt8 = ScanKey(0x7F);
inline constexpr KeyCode kAlt9 = ScanKey(0x80);
inline constexpr KeyCode kAlt0 = ScanKey(0x81);
inline constexpr KeyCode kCtrlPgUp = ScanKey(0x84);
// F11 and F12 lie outside the F1-F10 runs; stepping ten on from kShiftF1 would give 0x5E00, which
// is kCtrlF1.
inline constexpr KeyCode kF11 = ScanKey(0x85);
inline constexpr KeyCode kF12 = ScanKey(0x86);
inline constexpr KeyCode kShiftF11 = ScanKey(0x87);
inline constexpr KeyCode kShiftF12 = ScanKey(0x88);
inline constexpr KeyCode kCtrlF11 = ScanKey(0x89);
inline constexpr KeyCode kCtrlF12 = ScanKey(0x8A);
inline constexpr KeyCode kAltF11 = ScanKey(0x8B);
inline constexpr KeyCode kAltF12 = ScanKey(0x8C);

// Keys the program does not act on, named so that they arrive as themselves instead of as their
// unmodified neighbours (an Alt-Left must not move left).
inline constexpr KeyCode kShiftTab = ScanKey(0x0F);
inline constexpr KeyCode kCtrlUp = ScanKey(0x8D);
inline constexpr KeyCode kCtrlDown = ScanKey(0x91);
inline constexpr KeyCode kCtrlIns = ScanKey(0x92);
inline constexpr KeyCode kCtrlDel = ScanKey(0x93);
// The Alt codes from here on are the plain key's scan code plus 0x50: Home 0x47 becomes 0x97.
inline constexpr KeyCode kAltHome = ScanKey(0x97);
inline constexpr KeyCode kAltUp = ScanKey(0x98);
inline constexpr KeyCode kAltPgUp = ScanKey(0x99);
inline constexpr KeyCode kAltLeft = ScanKey(0x9B);
inline constexpr KeyCode kAltRight = ScanKey(0x9D);
inline constexpr KeyCode kAltEnd = ScanKey(0x9F);
inline constexpr KeyCode kAltDown = ScanKey(0xA0);
inline constexpr KeyCode kAltPgDn = ScanKey(0xA1);
inline constexpr KeyCode kAltIns = ScanKey(0xA2);
inline constexpr KeyCode kAltDel = ScanKey(0xA3);

// Not a key: a left click on the text screen, at the cell the keyboard's ClickedCell gives. Only the screens
// that wait for clicks ever see it.
inline constexpr KeyCode kClick = ScanKey(0xF0);

// Alt-0 .. Alt-9 by digit.
constexpr KeyCode AltDigit(int d) { return d == 0 ? kAlt0 : static_cast<KeyCode>(kAlt1 + (d - 1) * 0x100); }
