#pragma once
// UTF-8 inside the program, UTF-16 at the Windows system calls.
#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
