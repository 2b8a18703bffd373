#pragma once
// The program's own text on stdout and stderr: messages, help, file names. It is UTF-8; a console that
// would read the bytes in another code page is handed the characters instead.
#include <string_view>

void PrintOut(std::string_view utf8);
void PrintError(std::string_view utf8);
