#pragma once
// The colour pairs every screen shares, as the program hands them to TextScreen::Color.
#include "platform/text_screen.h"

inline constexpr int kNormalFg = 15, kNormalBg = 1;        // white on blue: ordinary text
inline constexpr int kHighlightFg = 1, kHighlightBg = 15;  // blue on light grey: edited and highlighted text

inline void NormalColours(TextScreen& screen) { screen.Color(kNormalFg, kNormalBg); }
inline void HighlightColours(TextScreen& screen) { screen.Color(kHighlightFg, kHighlightBg); }
