#pragma once
// The lines of --help that differ by system: what the terminal or console needs, and where the manual is.
#include <string_view>

// Whole lines, each ending in a line end, within 80 columns.
std::string_view ConsoleHelp();

// How a player opens the manual on this system: "man edqsr", or the text file beside the program.
std::string_view ManualName();
