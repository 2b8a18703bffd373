#pragma once
// Fixed-size records read and written whole. Fields are named descriptors (offset, width) with one generic
// get and set; bytes nobody names are carried untouched. Values are little-endian two's complement.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct Field {
  int offset;
  int width;  // 2 or 4 bytes
};

inline int32_t GetField(std::span<const uint8_t> bytes, Field f) {
  if (f.width == 4) {
    uint32_t v = uint32_t(bytes[f.offset]) | uint32_t(bytes[f.offset + 1]) << 8 |
                 uint32_t(bytes[f.offset + 2]) << 16 | uint32_t(bytes[f.offset + 3]) << 24;
    return static_cast<int32_t>(v);
  }
  return static_cast<int16_t>(uint16_t(bytes[f.offset]) | uint16_t(bytes[f.offset + 1]) << 8);
}

// Stores the low `width` bytes of the value (callers clamp to the field's range first).
inline void SetField(std::span<uint8_t> bytes, Field f, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < f.width; ++i) bytes[f.offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

template <size_t N>
using ByteRecord = std::array<uint8_t, N>;
