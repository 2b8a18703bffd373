#pragma once
// File names matched the way the game's own system does: ASCII letters without regard to case.
#include <string>

// "*" any run of characters, "?" any one character.
bool MatchNoCase(const std::string& pattern, const std::string& name);
