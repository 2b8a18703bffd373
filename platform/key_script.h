#pragma once
// Key scripts for headless runs: key names separated by blanks ("Enter Down Alt-S"), literal text in
// double quotes for typed characters ("\"123\"", with \" and \\ inside), and # comments to the line end.
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

struct KeyScript {
  std::vector<KeyCode> keys;
  std::string error;  // empty when the script is good; otherwise names the bad token
};

KeyScript ParseKeyScript(std::string_view text);

// The same parse for a script read in pieces of any size, so that a long script is never held whole:
// the keys and the error are those ParseKeyScript gives for all the pieces together.
class KeyScriptReader {
 public:
  // Room for at least this many keys is reserved at once (a script's length in bytes is a bound).
  explicit KeyScriptReader(size_t keysExpected = 0) { script_.keys.reserve(keysExpected); }
  // Takes the next piece; false once the script has an error (Finish then returns it).
  bool Read(std::string_view piece);
  KeyScript Finish();

 private:
  KeyScript script_;
  std::string pending_;     // the start of an item the pieces so far end inside
  bool inComment_ = false;  // the pieces so far end inside a comment
};
