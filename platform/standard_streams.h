#pragma once
// The program's own text on stdout and stderr: messages, help, file names. It is UTF-8; a console that
// would read the bytes in another code page is handed the characters instead.
#include <string_view>

// Each writes and flushes; returns 0, or the errno of a write that failed or fell short (a full disk, a
// closed pipe or stream).
int PrintOut(std::string_view utf8);
int PrintError(std::string_view utf8);
