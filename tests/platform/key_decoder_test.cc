#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Ctrl-F3 and Ctrl-F5 have no constant of their own; the codes follow Ctrl-F1.
constexpr KeyCode kCtrlF3 = kCtrlF1 + 0x200;
constexpr KeyCode kCtrlF5 = kCtrlF1 + 0x400;

struct Sequence {
  const char* terminal;
  std::string_view bytes;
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
    {"xterm keypad", "\x1bOM\x1bOk\x1bOp\x1bOy", {kEnter, '+', '0', '9'}},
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

TEST(KeyDecoder, RealTerminalSequences) {
  for (const Sequence& s : kSequences) {
    EXPECT_EQ(DecodeKeys(s.bytes), s.keys) << s.terminal;
  }
}

// Fed one byte at a time, as a slow link delivers them, every sequence asks for more until it is whole and
// then gives the same keys.
TEST(KeyDecoder, SequencesArrivingByteByByte) {
  for (const Sequence& s : kSequences) {
    std::vector<KeyCode> keys;
    std::string pending;
    for (char byte : s.bytes) {
      pending.push_back(byte);
      for (;;) {
        DecodedKey d = DecodeKey(pending, false);
        if (d.status == DecodedKey::kNeedMore) break;
        ASSERT_GT(d.consumed, 0u) << s.terminal;
        if (d.status == DecodedKey::kKey) keys.push_back(d.key);
        pending.erase(0, d.consumed);
        if (pending.empty()) break;
      }
    }
    for (KeyCode k : DecodeKeys(pending)) keys.push_back(k);
    EXPECT_EQ(keys, s.keys) << s.terminal;
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheQuietInterval) {
  EXPECT_EQ(DecodeKey("\x1b", false).status, DecodedKey::kNeedMore);
  DecodedKey esc = DecodeKey("\x1b", true);
  EXPECT_EQ(esc.status, DecodedKey::kKey);
  EXPECT_EQ(esc.key, kEsc);
  EXPECT_EQ(esc.consumed, 1u);
  // Unfinished sequences wait too, and are dropped whole when nothing more comes.
  for (std::string_view part : {"\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3", "\xe2\x82"}) {
    EXPECT_EQ(DecodeKey(part, false).status, DecodedKey::kNeedMore) << part.size();
    DecodedKey done = DecodeKey(part, true);
    EXPECT_EQ(done.consumed, part == "\x1bO" ? 2u : part.size());
  }
}

TEST(KeyDecoder, EndlessSequenceIsDroppedNotAwaited) {
  std::string junk = "\x1b[" + std::string(200, '1');
  DecodedKey d = DecodeKey(junk, false);
  EXPECT_EQ(d.status, DecodedKey::kSwallowed);
  EXPECT_EQ(d.consumed, junk.size());
}

}  // namespace
