#pragma once
// The settings of a framed, scrolling list window.
#include <cstdint>

struct ListWindow {
  int16_t frameStyle = 2;  // 2: double-line frame with a scroll-bar column
  int16_t left = 1;
  int16_t width = 1;
  int16_t top = 1;
  int16_t height = 1;
  int16_t itemCount = 0;
  int16_t currentItem = 1;
  int16_t chosenItem = 0;  // output: the entry chosen with Enter
  int16_t accepted = 0;    // output: 1 when left with Enter, 0 when left with Esc
};
