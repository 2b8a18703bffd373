#pragma once
// The command line's arguments as UTF-8, converted once from what the system hands over: on Windows its
// UTF-16 command line (the 8-bit one would have lost letters outside the console's code page).
#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int argc, char** argv);
