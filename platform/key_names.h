#pragma once
// Key names as a person writes them ("Enter", "Shift-F10", "Alt-S", "Ctrl-PgUp"), for key scripts and help.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

struct KeyName {
  const char* name;
  KeyCode code;
};

// Every named key, in the order help lists them.
const std::vector<KeyName>& KeyNames();
// The code of a name, matched without regard to letter case.
std::optional<KeyCode> KeyFromName(std::string_view name);
