#pragma once
// The one place text becomes a number: the field editor and the command line's assignments both read
// decimals here, so both agree on every digit.
#include <optional>
#include <string_view>

// All of `text` as a decimal number: an optional sign, digits with an optional point and fraction (at
// least one digit in all), an optional E or e exponent with its own optional sign and digits. Nothing
// else is taken: no blanks, no hexadecimal, no "inf" or "nan". The point is always "." whatever the
// locale. A value beyond the range of double gives +-HUGE_VAL, one too small for it gives 0.
std::optional<double> DecimalTextToNumber(std::string_view text);
