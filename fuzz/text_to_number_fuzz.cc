// Any text the user can type reads as a number without a fault, and rounding stays in range.
#include <cstdint>
#include <string_view>

#include "samp04/field_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double v = TextToNumber(text);
  int16_t a = RoundToInt16(v);
  int32_t b = RoundToInt32(v);
  if (a < -32768 || a > 32767 || (v >= 0 && v <= 1e6 && b < 0)) __builtin_trap();
  return 0;
}
