#pragma once
// Terminal input bytes -> key codes. Pure and table driven: the terminal keyboard feeds it what it read,
// and says when no more bytes came within the short interval that tells a lone Esc from a sequence.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

struct DecodedKey {
  enum Status {
    kKey,        // `key` is one key press, made of the first `consumed` bytes
    kSwallowed,  // the first `consumed` bytes are a sequence no key code stands for
    kNeedMore,   // the bytes may be the start of a longer sequence: wait for more (or the quiet interval)
  };
  Status status = kNeedMore;
  size_t consumed = 0;
  KeyCode key = 0;
  // A Latin-1 character that is also what a terminal sending Alt as the eighth bit sends for Alt with a
  // letter or digit ("ó" for Alt-S): that Alt key, whatever `status` says of the character; otherwise 0.
  KeyCode metaAlt = 0;
};

// Sequences that a particular terminal sends for keys, from its own description. They are looked at
// before the built-in tables, and win where the two disagree.
struct KeyString {
  std::string bytes;
  KeyCode key;
};
using KeyStrings = std::vector<KeyString>;

// What differs between the terminals in front of the decoder beyond their key strings.
struct KeyRules {
  // A multiplexer (tmux, screen) joins Esc and a key pressed soon after into one ESC-prefixed sequence,
  // while it sends Alt with a cursor or function key in the modifier form: there ESC before such a
  // sequence is Esc and then the key. Elsewhere (rxvt) that ESC is Alt.
  bool escJoinsNextKey = false;
  // Alt may come as the eighth bit (a stock xterm behind a multiplexer): outside a text field a Latin-1
  // letter or digit is its Alt key, until an Alt key comes as a sequence.
  bool altAsEighthBit = false;
};

// Whether Latin-1 letters are still read as Alt keys: starts as the rules say and ends for good once
// an Alt key arrives as a sequence.
struct KeyState {
  bool altAsEighthBit = false;
};

// What a screen gets for a decoded key: `text` when a field editor asks, where a character is always
// the character.
DecodedKey ForScreen(DecodedKey d, bool text, KeyState& state);

// Decodes the first key of `bytes` (which must not be empty). With `noMoreBytes`, an incomplete sequence
// is decided now: a lone Esc is Esc, a cut-off sequence is swallowed.
DecodedKey DecodeKey(std::string_view bytes, bool noMoreBytes, const KeyStrings& terminalKeys = {},
                     const KeyRules& rules = {});

// Alt with a letter or digit.
bool IsAltCharacterKey(KeyCode key);

// Every key in `bytes` as a screen outside a text field gets them, as if no more bytes followed them.
std::vector<KeyCode> DecodeKeys(std::string_view bytes, const KeyStrings& terminalKeys = {},
                                const KeyRules& rules = {});
