#pragma once
// Every key of every screen and what it does: the one list behind --help, --help keys and the manual page,
// whose key tables are checked against it. The on-screen help boxes are shorter by design.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

struct KeyHelp {
  // Key names as a key script writes them, separated by ", ": "Alt-S", "\"p\"" for a typed character,
  // "Alt-1..Alt-9" for a run of keys. Text that starts with a lower-case letter ("a character") names
  // what no key name can.
  std::string_view keys;
  std::string_view action;
};

struct ScreenKeys {
  std::string_view screen;   // the title, also the heading of the screen's table in the manual page
  std::string_view summary;  // the screen's main keys in a line or two, for --help
  std::vector<KeyHelp> keys;
};

const std::vector<ScreenKeys>& KeyReference();

// The key codes a keys text names: empty for words, nullopt when a name is not a key name.
std::optional<std::vector<KeyCode>> KeyCodesOf(std::string_view keys);

// --help keys: every screen with every key.
std::string KeyReferenceText();
// --help: a few lines per screen.
std::string KeySummaryText();
