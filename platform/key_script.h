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
