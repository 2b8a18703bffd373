/*
 * Draws the double-line frame, moves the marker along its track, and turns a click back into a row
 * of the page. The edges take rows top and top + height, so entries fill the rows between.
 * ScrollMarkerOffset counts from top, which its caller adds before MoveScrollMarker.
 */
#include "samp04/list_frame.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr char kTrack = '\xB3';   // │
constexpr char kMarker = '\xF0';  // ≡

}  // namespace

void DrawScrollFrame(TextScreen& screen, int left, int width, int top, int height) {
  const std::string inner(static_cast<size_t>(std::max(width - 1, 0)), '\xCD');
  screen.Locate(top, left);
  screen.Print("\xC9" + inner + "\xCB\xB8");
  for (int row = top + 1; row < top + height; ++row) {
    screen.Locate(row, left);
    screen.Print("\xBA" + std::string(static_cast<size_t>(std::max(width - 1, 0)), ' ') + "\xBA" + kTrack);
  }
  screen.Locate(top + height, left);
  screen.Print("\xC8" + inner + "\xCA\xBE");
}

int ScrollMarkerOffset(int cur, int count, int rows) {
  if (count <= 0) return 1;
  // Single precision, as the positions that land on a half (and so round to even) depend on it.
  float share = static_cast<float>(cur) / static_cast<float>(count);
  share = share * 100.0f;
  share = share / 100.0f;
  share = share * static_cast<float>(rows);
  float down = std::floor(share);
  int offset = static_cast<int>(down);
  float rest = share - down;
  // Position 5 of 10 over 5 rows gives 2.5 and stays at 2; over 7 rows it gives 3.5 and goes to 4.
  if (rest > 0.5f || (rest == 0.5f && offset % 2 != 0)) ++offset;
  return std::max(offset, 1);
}

void MoveScrollMarker(TextScreen& screen, int col, int& previousRow, int newRow) {
  // Restoring the track first lets a marker that keeps its row still show.
  screen.Locate(previousRow, col);
  screen.Print(std::string(1, kTrack));
  previousRow = newRow;
  screen.Locate(newRow, col);
  screen.Print(std::string(1, kMarker));
}

int ListRowAt(ScreenCell cell, int left, int width, int top, int rows) {
  if (cell.col <= left || cell.col >= left + width) return 0;
  if (cell.row <= top || cell.row > top + rows) return 0;
  return cell.row - top;
}
