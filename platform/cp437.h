#pragma once
// Code page 437 <-> Unicode. Codes 0-31 and 127 map to their PC glyphs (0 to a blank), so no byte of the
// program's text can reach a terminal as a control character.
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point shown for a CP437 byte.
char32_t Cp437ToUnicode(uint8_t byte);
// The UTF-8 form of a CP437 byte's glyph.
const std::string& Cp437ToUtf8(uint8_t byte);
// The nearest ASCII character for a CP437 byte's glyph, for terminals that show nothing else: frames as
// + - | =, shades and blocks as #, accented letters as their plain letter.
const std::string& Cp437ToAscii(uint8_t byte);
// A whole CP437 byte string as UTF-8.
std::string Cp437StringToUtf8(std::string_view bytes);
// The CP437 byte for a code point, or -1 when code page 437 has none. ASCII 32-126 map to themselves.
int UnicodeToCp437(char32_t codePoint);
// A UTF-8 string as CP437 bytes; characters with no CP437 form are dropped.
std::string Utf8ToCp437(std::string_view utf8);
// A UTF-8 text for the screen (a file name, a message naming one), one cell per character: its CP437 form
// where it has one (é, ü, ...), else kStandIn, which also stands for a byte that is not UTF-8. A control
// character stays its byte, shown as the PC's glyph for it.
inline constexpr char kStandIn = '?';
std::string Utf8ToCp437Shown(std::string_view utf8);
