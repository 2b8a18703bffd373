#pragma once
// The in-place field editor and the number <-> text conversions that every numeric edit uses.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

// How an edit ended.
inline constexpr int kEditExitUp = 1;
inline constexpr int kEditExitDown = -1;
inline constexpr int kEditExitEnter = 0;

// Edits `text` (its length never changes) at the cursor in the current colours until Enter, Up or Down.
// `insertMode` is the run-wide insert flag (kept by the caller between calls).
void FieldEditor(Console& console, std::string& text, int& editExit, bool& insertMode);

// Decimal digits with "-" for negative values and a leading blank for zero and positive ones.
std::string NumberToText(int64_t n);

// Reads a number the forgiving way: blanks ignored in decimals, sign, point, E/D exponent, &H hex,
// &O or & octal; stops at the first unfit character; no digits gives 0.
double TextToNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour, and clamps to [lo, hi].
int64_t RoundToRange(double value, int64_t lo, int64_t hi);
inline int16_t RoundToInt16(double value) { return static_cast<int16_t>(RoundToRange(value, -32768, 32767)); }
inline int32_t RoundToInt32(double value) {
  return static_cast<int32_t>(RoundToRange(value, INT32_MIN, INT32_MAX));
}
// Clamps an exact result (a product, a doubling, a step) to the 16-bit range.
inline int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(RoundToRange(double(value), -32768, 32767));
}

// The standard numeric edit: the value's trimmed NumberToText placed right- or left-aligned in `width`
// blanks, edited at (row, col) in 1 on 15 (then 15 on 1 again), read back with TextToNumber, rounded half
// to even and clamped to [lo, hi]. A value whose text is longer than the field is offered whole in a field
// widened to fit it when `widen` is set, otherwise cut to the field's width.
enum class Align { kLeft, kRight };
struct NumberField {
  int width;
  Align align;
  bool widen;
  int row;
  int col;
  int64_t lo;
  int64_t hi;
};
int64_t EditNumber(Console& console, bool& insertMode, int64_t value, const NumberField& field);
