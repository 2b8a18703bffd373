#pragma once
// What the terminal's own description (its terminfo entry) says about it: the strings its keys send, how
// to switch its keypad into transmit mode, and the capabilities that decide how the screen is drawn; read
// from one compiled entry (the bytes of its file).
#include <string>
#include <string_view>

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

// The entry in `bytes`: 16-bit numbers (magic 0432) or 32-bit (01036), with or without the extended
// section that carries the modified keys' names. Every count, offset and size is checked against the
// bytes: a short, damaged or hostile entry is not found. So are hard-copy and generic entries, which no
// screen can be drawn on.
TerminalDescription ReadCompiledEntry(std::string_view bytes);
