/*
 * Reads a terminal's replies out of a raw byte string: whether the device attributes list sixel,
 * and how many pixels a character cell has. The second job also edits the string, cutting out the
 * size replies it recognizes. It scans everything before choosing a size, so it does not matter
 * which kind of reply comes first.
 */
#include "platform/device_attributes.h"

#include <utility>

bool DeviceAttributesHaveSixel(const std::string& answer) {
  size_t start = answer.find("\x1b[?");
  if (start == std::string::npos) return false;
  int value = 0;
  bool digits = false;
  for (size_t i = start + 3; i < answer.size(); ++i) {
    char ch = answer[i];
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      digits = true;
    } else {
      // A number is tested when a non-digit ends it, so only a whole 4 counts: 62;4;22 matches at
      // its second separator, while 14 or 42 does not.
      if (digits && value == 4) return true;
      value = 0;
      digits = false;
      if (ch == 'c') break;
    }
  }
  return false;
}

namespace {

// Where an answer's numbers are believable: a cell of a few pixels up to a large font, an area of
// a window's worth of them.
constexpr int kMostCellPixels = 512;

bool Believable(int width, int height) {
  return width > 0 && height > 0 && width <= kMostCellPixels && height <= kMostCellPixels;
}

}  // namespace

CellPixels TakeCellSizeAnswers(std::string& bytes, int cols, int rows) {
  CellPixels cell, graphics, text;
  std::string kept;
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t start = bytes.find("\x1b[", i);
    if (start == std::string::npos) break;
    kept.append(bytes, i, start - i);
    // ESC [ ?(optional) numbers separated by ";" and one final byte.
    size_t at = start + 2;
    const bool privateMarker = at < bytes.size() && bytes[at] == '?';
    if (privateMarker) ++at;
    int values[5] = {};
    int count = 0;
    bool digits = false, tooLong = false;
    for (; at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';'); ++at) {
      if (bytes[at] == ';') {
        if (++count >= 5) tooLong = true;
        digits = false;
        continue;
      }
      // No digit is added once the value reaches 100000, so it stays below 1000000 and cannot
      // overflow.
      if (count < 5 && values[count] < 100000) values[count] = values[count] * 10 + (bytes[at] - '0');
      digits = true;
    }
    const int params = count + (digits || count > 0 ? 1 : 0);
    const char final = at < bytes.size() ? bytes[at] : '\0';
    bool answer = false;
    if (!tooLong && !privateMarker && final == 't' && params == 3 && (values[0] == 6 || values[0] == 4)) {
      answer = true;
      (values[0] == 6 ? cell : text) = CellPixels{values[2], values[1]};
    } else if (!tooLong && privateMarker && final == 'S' && (params == 3 || params == 4) && values[0] == 2) {
      answer = true;  // also a refusal (status not 0), which says nothing of the size
      if (values[1] == 0) graphics = CellPixels{values[2], values[3]};
    }
    if (answer) {
      i = at + 1;
    } else {
      // Only the two introducer bytes are kept here. The scan resumes right behind them, so a
      // reply that starts inside this sequence is still found.
      kept.append(bytes, start, 2);
      i = start + 2;
    }
  }
  if (i < bytes.size()) kept.append(bytes, i, std::string::npos);
  bytes = std::move(kept);

  if (Believable(cell.width, cell.height)) return cell;
  for (const CellPixels& area : {graphics, text}) {
    if (cols <= 0 || rows <= 0) break;
    // 640 x 400 on 80 x 25 gives 8 x 16. An area that was not reported stays 0 x 0 and fails the
    // check.
    const CellPixels divided{area.width / cols, area.height / rows};
    if (Believable(divided.width, divided.height)) return divided;
  }
  return {};
}
