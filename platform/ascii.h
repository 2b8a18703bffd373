#pragma once
// ASCII letter case, digits and blanks, for bytes and for decoded characters alike. Bytes 128-255 are
// CP437 characters and are never changed or matched here.
#include <concepts>
#include <string>
#include <string_view>

template <std::integral C>
constexpr bool IsAsciiLetter(C c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
template <std::integral C>
constexpr bool IsAsciiLower(C c) {
  return c >= 'a' && c <= 'z';
}
template <std::integral C>
constexpr bool IsAsciiDigit(C c) {
  return c >= '0' && c <= '9';
}
template <std::integral C>
constexpr C AsciiUpper(C c) {
  return IsAsciiLower(c) ? static_cast<C>(c - 'a' + 'A') : c;
}
template <std::integral C>
constexpr C AsciiLower(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c - 'A' + 'a') : c;
}
// A blank between words of a typed text: space, tab or a line end.
constexpr bool IsAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::string AsciiUpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

inline std::string AsciiLowerCased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}
