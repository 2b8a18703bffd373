#pragma once
// The settings of a framed, scrolling list window.
#include <cstdint>

// Where a list window sits: its frame style and the frame's place on the screen.
struct WindowPlace {
  int16_t frameStyle, left, width, top, height;
};

struct ListWindow {
  void Place(const WindowPlace& place) {
    frameStyle = place.frameStyle;
    left = place.left;
    width = place.width;
    top = place.top;
    height = place.height;
  }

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
