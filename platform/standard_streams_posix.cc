#include <cstdio>

#include "platform/standard_streams.h"

void PrintOut(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stdout); }

void PrintError(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stderr); }
