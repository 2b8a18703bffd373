#pragma once
// What the terminal's own description (its terminfo entry) says about it: the strings its keys send, how
// to switch its keypad into transmit mode, and the capabilities that decide how the screen is drawn.
#include <string>

#include "platform/key_decoder.h"

struct TerminalDescription {
  bool found = false;               // the entry was read; everything else is empty or false when not
  KeyStrings keys;                  // the entry's key strings, each with the key code it stands for
  std::string keypadOn;             // smkx
  std::string keypadOff;            // rmkx
  bool cursorAddressing = false;    // cup: without it no full-screen picture can be drawn
  bool erasesInBackground = false;  // bce: erasing fills with the current background colour
  int colours = -1;                 // colors; -1 when the entry does not say
};

// The entry for `term` (the value of TERM) from the system's terminfo database; found is false when
// there is no such entry or it cannot be read. TERMINFO and TERMINFO_DIRS are honoured as usual.
TerminalDescription LoadTerminalDescription(const std::string& term);
