#include "samp04/number_text.h"

#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips the digits at `i`, saying whether there was at least one.
bool SkipDigits(std::string_view text, size_t& i) {
  const size_t from = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > from;
}

bool IsSign(std::string_view text, size_t i) { return i < text.size() && (text[i] == '+' || text[i] == '-'); }

}  // namespace

std::optional<double> DecimalTextToNumber(std::string_view text) {
  size_t i = 0;
  if (IsSign(text, i)) ++i;
  bool anyDigit = SkipDigits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    anyDigit = SkipDigits(text, i) || anyDigit;
  }
  if (!anyDigit) return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (IsSign(text, i)) ++i;
    if (!SkipDigits(text, i)) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  // The grammar above is a subset of strtod's in the C locale, which the program never leaves, so strtod
  // converts it exactly (rounded to nearest); from_chars would serve too but some standard libraries
  // have no floating-point form of it yet.
  char small[64];
  std::string large;
  const char* number = small;
  if (text.size() < sizeof small) {
    text.copy(small, text.size());
    small[text.size()] = '\0';
  } else {
    large.assign(text);
    number = large.c_str();
  }
  return std::strtod(number, nullptr);
}
