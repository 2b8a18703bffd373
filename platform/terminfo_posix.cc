#include "platform/terminfo.h"

// term.h defines short macros (lines, columns, ...); nothing else in the program may see it.
#include <curses.h>
#include <term.h>

namespace {

struct NamedKey {
  const char* capability;
  KeyCode key;
};

// clang-format off
// Unmodified keys by their standard names, and the modified cursor and editing keys by the extended
// names (suffix 2 Shift, 3 Alt, 5 Ctrl) that xterm-like entries carry. kf13 and above are left out: their
// meaning differs from one family of terminals to the next, and the built-in tables read them right.
constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", kUp},    {"kcud1", kDown},  {"kcub1", kLeft},   {"kcuf1", kRight},
    {"khome", kHome},  {"kend", kEnd},    {"kpp", kPgUp},     {"knp", kPgDn},
    {"kich1", kIns},   {"kdch1", kDel},   {"kcbt", kShiftTab},
    {"kf1", kF1},      {"kf2", kF2},      {"kf3", kF3},       {"kf4", kF4},
    {"kf5", kF5},      {"kf6", kF6},      {"kf7", kF7},       {"kf8", kF8},
    {"kf9", kF9},      {"kf10", kF10},    {"kf11", kF11},     {"kf12", kF12},
    {"kUP5", kCtrlUp}, {"kDN5", kCtrlDown}, {"kLFT5", kCtrlLeft}, {"kRIT5", kCtrlRight},
    {"kHOM5", kCtrlHome}, {"kEND5", kCtrlEnd}, {"kPRV5", kCtrlPgUp}, {"kNXT5", kCtrlPgDn},
    {"kIC5", kCtrlIns}, {"kDC5", kCtrlDel},
    {"kUP3", kAltUp},  {"kDN3", kAltDown}, {"kLFT3", kAltLeft}, {"kRIT3", kAltRight},
    {"kHOM3", kAltHome}, {"kEND3", kAltEnd}, {"kPRV3", kAltPgUp}, {"kNXT3", kAltPgDn},
    {"kIC3", kAltIns}, {"kDC3", kAltDel},
};
// clang-format on

// A string capability, or "" where the entry has none (tigetstr answers -1 for a name that is not a
// string and 0 for one that is absent).
std::string StringCap(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

}  // namespace

TerminalDescription LoadTerminalDescription(const std::string& term) {
  TerminalDescription d;
  if (term.empty()) return d;
  int error = 0;
  // -1 as the descriptor: the size is ours to ask, setupterm must not print or touch the terminal.
  if (setupterm(term.c_str(), -1, &error) != OK) return d;
  d.found = true;
  for (const NamedKey& k : kNamedKeys) {
    std::string bytes = StringCap(k.capability);
    // Only escape sequences: a single control byte (a Backspace of ^H, say) is a key the tables know.
    if (bytes.size() >= 2 && bytes[0] == '\x1b') d.keys.push_back({bytes, k.key});
  }
  d.keypadOn = StringCap("smkx");
  d.keypadOff = StringCap("rmkx");
  d.cursorAddressing = !StringCap("cup").empty();
  d.erasesInBackground = tigetflag(const_cast<char*>("bce")) > 0;
  d.colours = tigetnum(const_cast<char*>("colors"));
  if (d.colours < 0) d.colours = -1;
  del_curterm(cur_term);
  return d;
}
