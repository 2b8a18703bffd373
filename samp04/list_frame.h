#pragma once
// The frame of a scrolling list window and its scroll-bar marker, shared by the saved-game picker, the
// planet list and the pick list: a double line from column left to left + width, the scroll-bar track in
// column left + width + 1, rows top to top + height.
#include "platform/devices.h"
#include "platform/text_screen.h"

// Draws the frame with its track, the inside blanked, in the current colours.
void DrawScrollFrame(TextScreen& screen, int left, int width, int top, int height);

// The marker's row below the top edge for position cur of count in a window of `rows` rows:
// cur / count * 100 / 100 * rows in single precision, rounded half to even, at least 1.
int ScrollMarkerOffset(int cur, int count, int rows);

// Puts the track back at the marker's previous row and the marker ("≡") at newRow, in column col.
void MoveScrollMarker(TextScreen& screen, int col, int& previousRow, int newRow);

// The row of the window's page (1 to `rows`) a click on `cell` falls on, 0 for none: the rows are top + 1 to
// top + rows, their texts in columns left + 1 to left + width - 1.
int ListRowAt(ScreenCell cell, int left, int width, int top, int rows);
