#pragma once
// How a run of the program ends, and the one form of its messages on standard error.
#include <string>
#include <string_view>

#include "samp04/text_util.h"

// What a run ends with: the exit status and what is printed on stdout and stderr afterwards.
struct RunOutcome {
  int status = 0;
  std::string out, err;
};

// "edqsr: MESSAGE" and a line end, the message's controls shown escaped: a file name or a saved game's
// text must not reach the terminal as commands.
inline std::string ErrorLine(std::string_view message) { return "edqsr: " + PrintableText(message) + "\n"; }
