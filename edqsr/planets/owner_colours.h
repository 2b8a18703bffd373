#pragma once
#include <cstdint>

// The colour pair of a planet's name by its owner: -1 (8, 0), 0 (9, 0), 1 (10, 0), 2 (13, 0), 3 (12, 0),
// 4 (15, 0), 5 (14, 0). Any other owner has no pair of its own: returns false and leaves fg, bg as they are
// (the pair of the name written before it).
inline bool OwnerColours(int owner, int& fg, int& bg) {
  static constexpr int kFg[7] = {8, 9, 10, 13, 12, 15, 14};
  if (owner < -1 || owner > 5) return false;
  fg = kFg[owner + 1];
  bg = 0;
  return true;
}
