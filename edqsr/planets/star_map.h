#pragma once
#include <cstdint>
#include <span>

#include "edqsr/editor.h"

// The star map on the graphics screen. planetOrder[1..planetCount] maps list positions to planet numbers.
// Returns the position of the mark (Enter) or `position` unchanged (Esc); leaves a cleared text screen.
int ShowStarMap(Editor& ed, std::span<const int16_t> planetOrder, int position);
