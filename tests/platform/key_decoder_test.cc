/*
 * Checks how raw terminal bytes become key codes, through DecodeKey, which reports one item at a
 * time with a status and the number of bytes used, and DecodeKeys, which turns a whole buffer into
 * a list of keys. Two tables pair byte strings with the keys they must give. The first table runs
 * twice, once whole and once fed byte by byte, so decoding may not depend on where the input is
 * cut. The other tests cover what hangs on waiting or on KeyRules: a lone ESC, cut-off sequences,
 * ESC joined to the next key, eight-bit meta and a sequence without an end.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Ctrl-F3 and Ctrl-F5 have no constant of their own; the codes follow Ctrl-F1.
constexpr KeyCode kCtrlF3 = kCtrlF1 + 0x200;
// The high byte goes up by one for each function key, so F5 lies four steps of 0x100 above F1 and
// one step below Ctrl-F6, which the recorded table gives as 0x6300.
constexpr KeyCode kCtrlF5 = kCtrlF1 + 0x400;

// One row of kSequences. Two tests read these rows, so a new row must hold both when decoded in
// one go and when its bytes arrive one at a time.
struct Sequence {
  // Only a label for the failure message; it does not select any rules, so rows for different
  // terminals must not need conflicting readings of the same bytes.
  const char* terminal;
  // A string_view rather than a C string, because the Ctrl-Space row is a single NUL byte. That
  // row gives its length of 1 explicitly; built from the bare literal, the view would stop at the
  // NUL and be empty.
  std::string_view bytes;
  // The keys in order, with nothing left out or added. An empty list means the bytes are used up
  // without giving a key, as for an emoji or a cut-off CSI sequence; it does not mean that
  // decoding failed.
  std::vector<KeyCode> keys;
};

// Bytes as real terminals send them for one key press (or a few), and the codes they must give.
const Sequence kSequences[] = {
    // Plain bytes.
    {"any", "a", {'a'}},
    {"any", "Z9 ", {'Z', '9', ' '}},
    {"any", "\r", {kEnter}},
    {"any, Ctrl-J", "\n", {kCtrlEnter}},
    {"any", "\t", {kTab}},
    {"any, Backspace as DEL", "\x7f", {kBackspace}},
    {"any, Backspace as BS", "\x08", {kBackspace}},
    {"any, Ctrl-Q Ctrl-Y Ctrl-S", "\x11\x19\x13", {kCtrlQ, kCtrlY, 19}},
    {"any, Ctrl-Space", std::string_view("\0", 1), {}},
    // UTF-8 typed characters become their CP437 codes; those without one are dropped.
    {"any, e acute", "\xc3\xa9", {0x82}},
    {"any, pound sign", "\xc2\xa3", {0x9C}},
    {"any, euro sign has no code",
     "\xe2\x82\xac"
     "x",
     {'x'}},
    {"any, emoji has no code", "\xf0\x9f\x98\x80", {}},
    {"stray continuation byte", "\x80q", {'q'}},
    // xterm and tmux: CSI and SS3 cursor and function keys.
    {"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
    {"xterm app cursor", "\x1bOA\x1bOD", {kUp, kLeft}},
    {"xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {kHome, kEnd, kHome, kEnd}},
    {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {kF1, kF2, kF3, kF4}},
    {"xterm", "\x1b[15~\x1b[17~\x1b[20~\x1b[21~", {kF5, kF6, kF9, kF10}},
    {"xterm", "\x1b[23~\x1b[24~", {kF11, kF12}},
    {"xterm", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kIns, kDel, kPgUp, kPgDn}},
    {"xterm Ctrl-arrows", "\x1b[1;5D\x1b[1;5C\x1b[1;5A", {kCtrlLeft, kCtrlRight, kCtrlUp}},
    {"xterm Ctrl-Home/End", "\x1b[1;5H\x1b[1;5F", {kCtrlHome, kCtrlEnd}},
    {"xterm Ctrl-PgUp/PgDn", "\x1b[5;5~\x1b[6;5~", {kCtrlPgUp, kCtrlPgDn}},
    {"xterm Shift-F1, Ctrl-F1, Alt-F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {kShiftF1, kCtrlF1, kAltF1}},
    {"xterm Shift-F10", "\x1b[21;2~", {kShiftF10}},
    {"xterm Ctrl-F6, Alt-F6", "\x1b[17;5~\x1b[17;3~", {kCtrlF6, kAltF6}},
    {"xterm Ctrl-F11, Ctrl-F12", "\x1b[23;5~\x1b[24;5~", {kCtrlF11, kCtrlF12}},
    {"xterm Ctrl-Shift-F12 is Ctrl-F12", "\x1b[24;6~", {kCtrlF12}},
    {"xterm Ctrl-Alt-F6 is Alt-F6", "\x1b[17;7~", {kAltF6}},
    {"xterm Shift-Up is Up", "\x1b[1;2A", {kUp}},
    {"xterm Alt-Left", "\x1b[1;3D", {kAltLeft}},
    {"xterm Shift-Tab", "\x1b[Z", {kShiftTab}},
    {"old xterm modifier after O", "\x1bO5P", {kCtrlF1}},
    // The application keypad: operators and Enter are what they are; the digit keys' SS3 forms come only
    // with NumLock off (NumLock on sends the digits), so they are the navigation keys on their keycaps.
    {"keypad Enter + * / - , =",
     "\x1bOM\x1bOk\x1bOj\x1bOo\x1bOm\x1bOl\x1bOX",
     {kEnter, '+', '*', '/', '-', ',', '='}},
    {"keypad NumLock off 0-9 .",
     "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy\x1bOn",
     {kIns, kEnd, kDown, kPgDn, kLeft, kRight, kHome, kUp, kPgUp, kDel}},
    {"keypad Ctrl-Up, Alt-PgDn", "\x1bO5x\x1bO3s", {kCtrlUp, kAltPgDn}},
    // VT220, screen, the Linux console.
    {"screen/VT220", "\x1b[1~\x1b[4~\x1b[11~\x1b[14~", {kHome, kEnd, kF1, kF4}},
    {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[E", {kF1, kF2, kF5}},
    {"Linux console Shift-F10", "\x1b[34~", {kShiftF10}},
    // rxvt.
    {"rxvt Home/End", "\x1b[7~\x1b[8~", {kHome, kEnd}},
    {"rxvt Ctrl-Home/End/PgUp/PgDn",
     "\x1b[7^\x1b[8^\x1b[5^\x1b[6^",
     {kCtrlHome, kCtrlEnd, kCtrlPgUp, kCtrlPgDn}},
    {"rxvt Ctrl-Left/Right", "\x1bOd\x1bOc", {kCtrlLeft, kCtrlRight}},
    {"rxvt Shift-Up", "\x1b[a", {kUp}},
    {"rxvt Ctrl-F6, Ctrl-F11, Ctrl-F12", "\x1b[17^\x1b[23^\x1b[24^", {kCtrlF6, kCtrlF11, kCtrlF12}},
    {"rxvt Shift-F11, Shift-F12", "\x1b[23$\x1b[24$", {kShiftF11, kShiftF12}},
    {"rxvt Shift-F10, Ctrl-Shift-F3", "\x1b[34~\x1b[25^", {kShiftF10, kCtrlF3}},
    {"rxvt Ctrl-Shift-F1", "\x1b[11@", {kCtrlF1}},
    {"rxvt Alt-F6", "\x1b\x1b[17~", {kAltF6}},
    {"rxvt Alt-Up", "\x1b\x1bOA", {kAltUp}},
    // modifyOtherKeys and kitty's CSI-u form.
    {"xterm modifyOtherKeys Ctrl-Enter", "\x1b[27;5;13~", {kCtrlEnter}},
    {"xterm modifyOtherKeys Shift-Enter", "\x1b[27;2;13~", {kEnter}},
    {"xterm modifyOtherKeys Alt-s, Ctrl-q", "\x1b[27;3;115~\x1b[27;5;113~", {kAltS, kCtrlQ}},
    {"xterm modifyOtherKeys Ctrl-Backspace", "\x1b[27;5;127~", {kBackspace}},
    {"tmux extended keys Ctrl-Enter", "\x1b[13;5u", {kCtrlEnter}},
    {"kitty Esc", "\x1b[27u", {kEsc}},
    {"kitty Ctrl-y, Ctrl-Shift-q", "\x1b[121;5u\x1b[113;6u", {kCtrlY, kCtrlQ}},
    {"kitty Alt-m, Alt-Shift-s", "\x1b[109;3u\x1b[115;4u", {kAltM, kAltS}},
    {"kitty Alt-0, Alt-9", "\x1b[48;3u\x1b[57;3u", {kAlt0, kAlt9}},
    {"kitty Shift-Tab, Ctrl-Backspace", "\x1b[9;2u\x1b[127;5u", {kShiftTab, kBackspace}},
    {"kitty lock modifiers ignored", "\x1b[97;197u", {1}},
    {"kitty alternate keys", "\x1b[97:65;3u", {kAltA}},
    {"kitty keypad 7, keypad Enter, keypad Left", "\x1b[57406u\x1b[57414u\x1b[57417u", {'7', kEnter, kLeft}},
    {"kitty Ctrl-F5", "\x1b[15;5~", {kCtrlF5}},
    // Alt as an ESC prefix.
    {"Alt-letter", "\x1bs\x1bS\x1bq\x1bm", {kAltS, kAltS, kAltQ, kAltM}},
    {"Alt-digit",
     "\x1b"
     "0\x1b"
     "1\x1b"
     "9",
     {kAlt0, kAlt1, kAlt9}},
    {"Alt-O after a quiet interval", "\x1bO", {kAltO}},
    {"Alt-punctuation has no code", "\x1b;x", {'x'}},
    {"Alt-e acute has no code", "\x1b\xc3\xa9x", {'x'}},
    {"two Esc presses", "\x1b\x1b", {kEsc, kEsc}},
    // Unknown and broken sequences are swallowed whole.
    {"unknown CSI final", "\x1b[5zq", {'q'}},
    {"unknown tilde number", "\x1b[99~q", {'q'}},
    {"device attributes reply", "\x1b[?62;4;22cq", {'q'}},
    {"mouse report", "\x1b[<0;10;5Mq", {'q'}},
    {"intermediate byte", "\x1b[2 qq", {'q'}},
    {"kitty F13 has no code", "\x1b[57376uq", {'q'}},
    {"sequence broken by a new one", "\x1b[1;\x1b[A", {kUp}},
    {"cut-off CSI", "\x1b[1;5", {}},
};

// DecodeKeys sees the end of the buffer as the end of the typing. That is why a final "\x1bO"
// gives Alt-O, "\x1b\x1b" gives Esc twice and "\x1b[1;5" gives nothing, although each could be the
// start of something longer.
TEST(KeyDecoder, RealTerminalSequences) {
  // In the xterm and kitty forms the modifier parameter is 1 plus a bit mask: Shift 1, Alt 2, Ctrl
  // 4. So 5 is Ctrl and 3 is Alt; 7 is Ctrl with Alt, and the F6 row takes it as Alt, while 6 is
  // Ctrl with Shift and counts as Ctrl. The lock keys add 64 and 128: 197 is 1 + 128 + 64 + 4,
  // which leaves Ctrl, so "\x1b[97;197u" is Ctrl-a, code 1.
  for (const Sequence& s : kSequences) {
    // No rules are passed, so the defaults apply: ESC before a function key sequence is Alt, and a
    // character such as é stays a character. Rows that follow a broken or unknown sequence with a
    // "q" show where swallowing stops: the "q" must still arrive as a key.
    EXPECT_EQ(DecodeKeys(s.bytes), s.keys) << s.terminal;
  }
}

// What the real-terminal kit (make compat) recorded: the bytes each terminal sent for each key of the key
// tables with the editor's keyboard modes on, and the code they must give. Rows marked "sends" are keys
// that terminal cannot send at all; they are read as the key they arrive as.
struct Recorded {
  // The terminals that sent the same bytes for this key, joined in one string. It is printed on
  // failure and not otherwise used, so a key has one row for each different byte string.
  const char* terminals;
  // The key that was pressed, which need not be the key the code stands for: st sends the bytes of
  // Home for Ctrl-Home, and that row expects 0x4700, the code of Home.
  const char* key;
  // A C string, so it cannot hold a NUL byte. The escapes are octal because they end after three
  // digits: "\0331" is ESC and then "1". A hexadecimal escape would take in a following digit or a
  // letter from a to f, which is why the Alt-digit row of the first table splits its literals.
  const char* bytes;
  // Written as a number, not as a named constant, so that a changed constant fails here even if
  // the decoder changes with it. Typed characters have their code in the low byte, as 0x0061 for
  // "a"; keys without a character have a zero low byte and their code in the high byte, as 0x3B00
  // for F1.
  KeyCode code;
};

// clang-format off
const Recorded kRecorded[] = {
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "Backspace", "\177", 0x0008},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "Tab", "\011", 0x0009},
    {"xterm, xterm metaSendsEscape", "Ctrl-Enter", "\033[27;5;13~", 0x000A},
    {"rxvt-unicode, st, alacritty", "Ctrl-Enter", "\015", 0x000D},  // sends Enter: Ctrl-J instead
    {"mlterm, kitty", "Ctrl-Enter", "\033[13;5u", 0x000A},
    {"xterm, xterm metaSendsEscape", "Ctrl-J", "\033[27;5;106~", 0x000A},
    {"rxvt-unicode, st, alacritty", "Ctrl-J", "\012", 0x000A},
    {"mlterm, kitty", "Ctrl-J", "\033[106;5u", 0x000A},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "Enter", "\015", 0x000D},
    {"xterm, xterm metaSendsEscape", "Ctrl-Q", "\033[27;5;113~", 0x0011},
    {"rxvt-unicode, st, alacritty", "Ctrl-Q", "\021", 0x0011},
    {"mlterm, kitty", "Ctrl-Q", "\033[113;5u", 0x0011},
    {"xterm, xterm metaSendsEscape", "Ctrl-Y", "\033[27;5;121~", 0x0019},
    {"rxvt-unicode, st, alacritty", "Ctrl-Y", "\031", 0x0019},
    {"mlterm, kitty", "Ctrl-Y", "\033[121;5u", 0x0019},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, alacritty", "Esc", "\033", 0x001B},
    {"kitty", "Esc", "\033[27u", 0x001B},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "a", "a", 0x0061},
    {"xterm, xterm metaSendsEscape", "E", "\033[27;2;69~", 0x0045},
    {"rxvt-unicode, st, kitty, alacritty", "E", "E", 0x0045},
    {"mlterm", "E", "\033[69;2u", 0x0045},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "3", "3", 0x0033},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "?", "?", 0x003F},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "*", "*", 0x002A},
    {"xterm, xterm metaSendsEscape", "Alt-Q", "\033[27;3;113~", 0x1000},
    {"rxvt-unicode, st, alacritty", "Alt-Q", "\033q", 0x1000},
    {"mlterm, kitty", "Alt-Q", "\033[113;3u", 0x1000},
    {"xterm, xterm metaSendsEscape", "Alt-E", "\033[27;3;101~", 0x1200},
    {"rxvt-unicode, st, alacritty", "Alt-E", "\033e", 0x1200},
    {"mlterm, kitty", "Alt-E", "\033[101;3u", 0x1200},
    {"xterm, xterm metaSendsEscape", "Alt-P", "\033[27;3;112~", 0x1900},
    {"rxvt-unicode, st, alacritty", "Alt-P", "\033p", 0x1900},
    {"mlterm, kitty", "Alt-P", "\033[112;3u", 0x1900},
    {"xterm, xterm metaSendsEscape", "Alt-D", "\033[27;3;100~", 0x2000},
    {"rxvt-unicode, st, alacritty", "Alt-D", "\033d", 0x2000},
    {"mlterm, kitty", "Alt-D", "\033[100;3u", 0x2000},
    {"xterm, xterm metaSendsEscape", "Alt-C", "\033[27;3;99~", 0x2E00},
    {"rxvt-unicode, st, alacritty", "Alt-C", "\033c", 0x2E00},
    {"mlterm, kitty", "Alt-C", "\033[99;3u", 0x2E00},
    {"xterm, xterm metaSendsEscape", "Alt-V", "\033[27;3;118~", 0x2F00},
    {"rxvt-unicode, st, alacritty", "Alt-V", "\033v", 0x2F00},
    {"mlterm, kitty", "Alt-V", "\033[118;3u", 0x2F00},
    {"xterm, xterm metaSendsEscape", "Alt-M", "\033[27;3;109~", 0x3200},
    {"rxvt-unicode, st, alacritty", "Alt-M", "\033m", 0x3200},
    {"mlterm, kitty", "Alt-M", "\033[109;3u", 0x3200},
    {"xterm, xterm metaSendsEscape, mlterm, st, alacritty", "F1", "\033OP", 0x3B00},
    {"rxvt-unicode", "F1", "\033[11~", 0x3B00},
    {"kitty", "F1", "\033[P", 0x3B00},
    {"xterm, xterm metaSendsEscape, mlterm, st, alacritty", "F2", "\033OQ", 0x3C00},
    {"rxvt-unicode", "F2", "\033[12~", 0x3C00},
    {"kitty", "F2", "\033[Q", 0x3C00},
    {"xterm, xterm metaSendsEscape, mlterm, st, alacritty", "F3", "\033OR", 0x3D00},
    {"rxvt-unicode", "F3", "\033[13~", 0x3D00},
    {"kitty", "F3", "\033[R", 0x3D00},
    {"xterm, xterm metaSendsEscape, mlterm, st, alacritty", "F4", "\033OS", 0x3E00},
    {"rxvt-unicode", "F4", "\033[14~", 0x3E00},
    {"kitty", "F4", "\033[S", 0x3E00},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "F5", "\033[15~", 0x3F00},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "F6", "\033[17~", 0x4000},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "F9", "\033[20~", 0x4300},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "F10", "\033[21~", 0x4400},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "F11", "\033[23~", 0x8500},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "F12", "\033[24~", 0x8600},
    {"xterm, xterm metaSendsEscape, mlterm, alacritty", "Home", "\033OH", 0x4700},
    {"rxvt-unicode", "Home", "\033[7~", 0x4700},
    {"st", "Home", "\033[1~", 0x4700},
    {"kitty", "Home", "\033[H", 0x4700},
    {"xterm, xterm metaSendsEscape, mlterm, st, alacritty", "Up", "\033OA", 0x4800},
    {"rxvt-unicode, kitty", "Up", "\033[A", 0x4800},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "PgUp", "\033[5~", 0x4900},
    {"xterm, xterm metaSendsEscape, mlterm, st, alacritty", "Left", "\033OD", 0x4B00},
    {"rxvt-unicode, kitty", "Left", "\033[D", 0x4B00},
    {"xterm, xterm metaSendsEscape, mlterm, st, alacritty", "Right", "\033OC", 0x4D00},
    {"rxvt-unicode, kitty", "Right", "\033[C", 0x4D00},
    {"xterm, xterm metaSendsEscape, mlterm, alacritty", "End", "\033OF", 0x4F00},
    {"rxvt-unicode", "End", "\033[8~", 0x4F00},
    {"st", "End", "\033[4~", 0x4F00},
    {"kitty", "End", "\033[F", 0x4F00},
    {"xterm, xterm metaSendsEscape, mlterm, st, alacritty", "Down", "\033OB", 0x5000},
    {"rxvt-unicode, kitty", "Down", "\033[B", 0x5000},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "PgDn", "\033[6~", 0x5100},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "Ins", "\033[2~", 0x5200},
    {"xterm, xterm metaSendsEscape, rxvt-unicode, mlterm, st, kitty, alacritty", "Del", "\033[3~", 0x5300},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Shift-F10", "\033[21;2~", 0x5D00},
    {"rxvt-unicode", "Shift-F10", "\033[34~", 0x5D00},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Ctrl-F6", "\033[17;5~", 0x6300},
    {"rxvt-unicode", "Ctrl-F6", "\033[17^", 0x6300},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Alt-F6", "\033[17;3~", 0x6D00},
    {"rxvt-unicode", "Alt-F6", "\033\033[17~", 0x6D00},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Ctrl-Left", "\033[1;5D", 0x7300},
    {"rxvt-unicode", "Ctrl-Left", "\033Od", 0x7300},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Ctrl-Right", "\033[1;5C", 0x7400},
    {"rxvt-unicode", "Ctrl-Right", "\033Oc", 0x7400},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Ctrl-End", "\033[1;5F", 0x7500},
    {"rxvt-unicode", "Ctrl-End", "\033[8^", 0x7500},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Ctrl-PgDn", "\033[6;5~", 0x7600},
    {"rxvt-unicode", "Ctrl-PgDn", "\033[6^", 0x7600},
    {"xterm, xterm metaSendsEscape, mlterm, kitty, alacritty", "Ctrl-Home", "\033[1;5H", 0x7700},
    {"rxvt-unicode", "Ctrl-Home", "\033[7^", 0x7700},
    {"st", "Ctrl-Home", "\033[1~", 0x4700},  // sends Home
    {"xterm, xterm metaSendsEscape", "Alt-1", "\033[27;3;49~", 0x7800},
    {"rxvt-unicode, st, alacritty", "Alt-1", "\0331", 0x7800},
    {"mlterm, kitty", "Alt-1", "\033[49;3u", 0x7800},
    {"xterm, xterm metaSendsEscape", "Alt-2", "\033[27;3;50~", 0x7900},
    {"rxvt-unicode, st, alacritty", "Alt-2", "\0332", 0x7900},
    {"mlterm, kitty", "Alt-2", "\033[50;3u", 0x7900},
    {"xterm, xterm metaSendsEscape", "Alt-3", "\033[27;3;51~", 0x7A00},
    {"rxvt-unicode, st, alacritty", "Alt-3", "\0333", 0x7A00},
    {"mlterm, kitty", "Alt-3", "\033[51;3u", 0x7A00},
    {"xterm, xterm metaSendsEscape", "Alt-4", "\033[27;3;52~", 0x7B00},
    {"rxvt-unicode, st, alacritty", "Alt-4", "\0334", 0x7B00},
    {"mlterm, kitty", "Alt-4", "\033[52;3u", 0x7B00},
    {"xterm, xterm metaSendsEscape", "Alt-5", "\033[27;3;53~", 0x7C00},
    {"rxvt-unicode, st, alacritty", "Alt-5", "\0335", 0x7C00},
    {"mlterm, kitty", "Alt-5", "\033[53;3u", 0x7C00},
    {"xterm, xterm metaSendsEscape", "Alt-6", "\033[27;3;54~", 0x7D00},
    {"rxvt-unicode, st, alacritty", "Alt-6", "\0336", 0x7D00},
    {"mlterm, kitty", "Alt-6", "\033[54;3u", 0x7D00},
    {"xterm, xterm metaSendsEscape", "Alt-7", "\033[27;3;55~", 0x7E00},
    {"rxvt-unicode, st, alacritty", "Alt-7", "\0337", 0x7E00},
    {"mlterm, kitty", "Alt-7", "\033[55;3u", 0x7E00},
    {"xterm, xterm metaSendsEscape", "Alt-8", "\033[27;3;56~", 0x7F00},
    {"rxvt-unicode, st, alacritty", "Alt-8", "\0338", 0x7F00},
    {"mlterm, kitty", "Alt-8", "\033[56;3u", 0x7F00},
    {"xterm, xterm metaSendsEscape", "Alt-9", "\033[27;3;57~", 0x8000},
    {"rxvt-unicode, st, alacritty", "Alt-9", "\0339", 0x8000},
    {"mlterm, kitty", "Alt-9", "\033[57;3u", 0x8000},
    {"xterm, xterm metaSendsEscape", "Alt-0", "\033[27;3;48~", 0x8100},
    {"rxvt-unicode, st, alacritty", "Alt-0", "\0330", 0x8100},
    {"mlterm, kitty", "Alt-0", "\033[48;3u", 0x8100},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Ctrl-PgUp", "\033[5;5~", 0x8400},
    {"rxvt-unicode", "Ctrl-PgUp", "\033[5^", 0x8400},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Ctrl-F11", "\033[23;5~", 0x8900},
    {"rxvt-unicode", "Ctrl-F11", "\033[23^", 0x8900},
    {"xterm, xterm metaSendsEscape, mlterm, st, kitty, alacritty", "Ctrl-F12", "\033[24;5~", 0x8A00},
    {"rxvt-unicode", "Ctrl-F12", "\033[24^", 0x8A00},
    {"xterm, xterm metaSendsEscape", "Alt-S", "\033[27;3;115~", 0x1F00},
    {"rxvt-unicode, st, alacritty", "Alt-S", "\033s", 0x1F00},
    {"mlterm, kitty", "Alt-S", "\033[115;3u", 0x1F00},
};
// clang-format on

TEST(KeyDecoder, SequencesRecordedFromRealTerminals) {
  // Both tables share many byte strings, which ties names to numbers: "[17;5~" after ESC is
  // kCtrlF6 in the first table and 0x6300 here, so the constant must have that value for both
  // tests to pass.
  for (const Recorded& r : kRecorded) {
    // The comparison is with a list of exactly one key, so a sequence that gives the right code
    // and then leaks its tail as typed characters fails too.
    EXPECT_EQ(DecodeKeys(r.bytes), std::vector<KeyCode>{r.code}) << r.terminals << ": " << r.key;
  }
}

// Fed one byte at a time, as a slow link delivers them, every sequence asks for more until it is whole and
// then gives the same keys.
TEST(KeyDecoder, SequencesArrivingByteByByte) {
  // Each row starts with empty buffers, so bytes left over from one sequence cannot change the
  // reading of the next.
  for (const Sequence& s : kSequences) {
    std::vector<KeyCode> keys;
    // The bytes received but not yet used. They must stay here from one byte to the next, since
    // the decoder is handed the whole unfinished sequence again each time and this test passes it
    // no other state.
    std::string pending;
    for (char byte : s.bytes) {
      pending.push_back(byte);
      // One new byte can settle more than one item, so decoding repeats until the decoder asks for
      // more or the buffer is empty. In "\x1b[1;\x1b[A" the second ESC breaks off the first
      // sequence but must itself survive as the start of Up.
      for (;;) {
        // The false says that more bytes may still come. With true, the ESC that opens a sequence
        // would be reported as the Esc key as soon as it arrived.
        DecodedKey d = DecodeKey(pending, false);
        // Nothing is removed in this case; the next byte is added to the same pending bytes.
        if (d.status == DecodedKey::kNeedMore) break;
        // An item that used no bytes would leave the buffer as it was and make this loop run
        // forever, so the test stops here instead.
        ASSERT_GT(d.consumed, 0u) << s.terminal;
        // A swallowed item gives no key, but its bytes are still erased below; otherwise the same
        // bytes would be decoded again.
        if (d.status == DecodedKey::kKey) keys.push_back(d.key);
        pending.erase(0, d.consumed);
        // Leaves before the decoder is asked about an empty buffer.
        if (pending.empty()) break;
      }
    }
    // The input has ended, so what still waits is decoded as final. For "\x1bO" this gives Alt-O,
    // for "\x1b\x1b" two Esc keys, and for "\x1b[1;5" nothing. After a complete sequence there is
    // nothing left and the loop adds no key.
    for (KeyCode k : DecodeKeys(pending)) keys.push_back(k);
    EXPECT_EQ(keys, s.keys) << s.terminal;
  }
}

// The second argument of DecodeKey tells whether the quiet interval has passed. The same bytes are
// tried with false and with true, and only the answer to that question differs.
TEST(KeyDecoder, LoneEscWaitsForTheQuietInterval) {
  // A single ESC is ambiguous: it may be the Esc key, an Alt prefix or the first byte of a cursor
  // or function key.
  EXPECT_EQ(DecodeKey("\x1b", false).status, DecodedKey::kNeedMore);
  DecodedKey esc = DecodeKey("\x1b", true);
  EXPECT_EQ(esc.status, DecodedKey::kKey);
  EXPECT_EQ(esc.key, kEsc);
  // Callers erase this many bytes, so the ESC must be counted or it would be read as a second Esc.
  EXPECT_EQ(esc.consumed, 1u);
  // Unfinished sequences wait too, and are dropped whole when nothing more comes.
  for (std::string_view part : {"\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3", "\xe2\x82"}) {
    // The last two parts are the starts of UTF-8 characters: "\xe2\x82" is two of the three bytes
    // of the euro sign. They wait in the same way as escape sequences. The message shows the
    // length because the bytes themselves do not print.
    EXPECT_EQ(DecodeKey(part, false).status, DecodedKey::kNeedMore) << part.size();
    // Once the interval has passed, nothing may remain in the buffer, or the leftover would be
    // joined to the next key pressed.
    DecodedKey done = DecodeKey(part, true);
    // Only the length is compared here. "\x1bO" is used up as Alt-O, the others as fragments; the
    // first table checks the keys for "\x1bO" and "\x1b[1;5".
    EXPECT_EQ(done.consumed, part == "\x1bO" ? 2u : part.size());
  }
}

// Esc and a key pressed soon after it, as a multiplexer sends them at once. Before a cursor or function
// key the ESC is Alt in rxvt and Esc inside tmux and screen (whose own Alt keys come in modifier form).
TEST(KeyDecoder, EscJoinedToTheNextKey) {
  // The field that is not named keeps its default, so eight-bit meta plays no part in this test.
  const KeyRules multiplexer{.escJoinsNextKey = true};
  // Before a control byte the ESC is the Esc key even without the rule: ESC, 0x11, ESC, CR are
  // four keys, not Alt with Ctrl-Q and Alt with Enter.
  EXPECT_EQ(DecodeKeys("\x1b\x11\x1b\r"), (std::vector<KeyCode>{kEsc, kCtrlQ, kEsc, kEnter}));
  // By default the extra ESC before a function key sequence is taken as Alt, as rxvt sends it.
  EXPECT_EQ(DecodeKeys("\x1b\x1bOP\x1b\x1b[17~"), (std::vector<KeyCode>{kAltF1, kAltF6}));
  // With the rule the same bytes split into Esc and the plain key. The last part has three ESC
  // bytes: two are Esc presses and the third opens "[1;3B", whose modifier 3 still gives Alt-Down.
  EXPECT_EQ(DecodeKeys("\x1b\x1bOP\x1b\x1b[17~\x1b\x1b\x1b[1;3B", {}, multiplexer),
            (std::vector<KeyCode>{kEsc, kF1, kEsc, kF6, kEsc, kEsc, kAltDown}));
}

// Eight-bit meta: Alt with a letter or digit as the Latin-1 character with its top bit set. The decoder
// names the Alt key beside the character; the keyboard chooses which one a screen gets.
TEST(KeyDecoder, EightBitMetaNamesItsAltKey) {
  // The Alt key follows from clearing the top bit of the character: ó is 0xF3, less 0x80 is 0x73,
  // the letter s. £ is 0xA3, which gives 0x23, "#", neither letter nor digit, so it names no Alt
  // key.
  const struct {
    std::string_view bytes;
    DecodedKey::Status status;
    // A metaAlt of 0 means that no Alt key is named. The key is 0 in the swallowed rows only to
    // fill the field, as it is not compared there. A character without a CP437 code can still name
    // an Alt key.
    KeyCode key, metaAlt;
  } cases[] = {
      {"\xc3\xb3", DecodedKey::kKey, 0xA2, kAltS},     // ó
      {"\xc3\x8d", DecodedKey::kSwallowed, 0, kAltM},  // Í: Alt-Shift-M, no CP437 glyph
      {"\xc3\xb0", DecodedKey::kSwallowed, 0, kAltP},  // ð: no CP437 glyph
      {"\xc2\xb1", DecodedKey::kKey, 0xF1, kAlt1},     // ±
      {"\xc2\xb0", DecodedKey::kKey, 0xF8, kAlt0},     // °
      {"\xc2\xa3", DecodedKey::kKey, 0x9C, 0},         // £ is no Alt key
      {"\xc2\xac", DecodedKey::kKey, 0xAA, 0},         // ¬ neither
      {"\x1b\xc3\xb3", DecodedKey::kSwallowed, 0, 0},  // Alt with ó is not Alt-S
  };
  for (const auto& c : cases) {
    // True, so that each answer is final.
    DecodedKey d = DecodeKey(c.bytes, true);
    EXPECT_EQ(d.status, c.status) << c.bytes;
    // A swallowed item has no key to compare, but its metaAlt and length are checked all the same.
    if (c.status == DecodedKey::kKey) EXPECT_EQ(d.key, c.key) << c.bytes;
    EXPECT_EQ(d.metaAlt, c.metaAlt) << c.bytes;
    EXPECT_EQ(d.consumed, c.bytes.size()) << c.bytes;
  }
  // Where the rules say Alt may come so: the Alt key, until one Alt key has come as a sequence.
  const KeyRules eightBit{.altAsEighthBit = true};
  // The same two bytes for ó give Alt-S at first and the character 0xA2 at the end. The sequence
  // "\x1b[27;3;115~" between them is an Alt key in its own form, after which such characters are
  // no longer taken for Alt within this call.
  EXPECT_EQ(DecodeKeys("\xc3\xb3\xc3\xb0\x1b[27;3;115~\xc3\xb3", {}, eightBit),
            (std::vector<KeyCode>{kAltS, kAltP, kAltS, 0xA2}));
  // Without the rule metaAlt has no effect on the list: ó is typed as 0xA2, and ð, which has no
  // CP437 code, gives nothing.
  EXPECT_EQ(DecodeKeys("\xc3\xb3\xc3\xb0"), (std::vector<KeyCode>{0xA2}));
}

// A CSI sequence lasts until its final byte, so one that only goes on with digits could hold back
// every later key. The 202 bytes here must be past the limit, while the five bytes of "\x1b[1;5"
// above still wait.
TEST(KeyDecoder, EndlessSequenceIsDroppedNotAwaited) {
  std::string junk = "\x1b[" + std::string(200, '1');
  DecodedKey d = DecodeKey(junk, false);
  EXPECT_EQ(d.status, DecodedKey::kSwallowed);
  // All the bytes go at once, so the digits are not left behind to be read as typed characters.
  EXPECT_EQ(d.consumed, junk.size());
}

}  // namespace
