#include "platform/graphics_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Four bit planes: a colour number keeps its low four bits.
uint8_t PlaneColour(int colour) { return static_cast<uint8_t>(colour & 15); }

// The minor-axis offset of step i on a line of `major` steps and `minor` offset (both >= 0): the nearest
// pixel, halves rounded up, so both end points are exact. Exact in integers for any line of screen size;
// only lines billions of pixels long fall back to long double.
int64_t MinorAt(int64_t i, int64_t major, int64_t minor) {
  if (major == 0) return 0;
  constexpr int64_t kExact = int64_t(1) << 30;
  if (i < kExact && minor < kExact) return (2 * i * minor + major) / (2 * major);
  return static_cast<int64_t>(std::floor(static_cast<long double>(i) * minor / major + 0.5L));
}

// The range of steps i in [0, steps] for which start + dir * i lies in [0, limit).
bool StepRange(int64_t start, int dir, int64_t steps, int64_t limit, int64_t& first, int64_t& last) {
  int64_t lo, hi;
  if (dir > 0) {
    lo = -start;
    hi = limit - 1 - start;
  } else {
    lo = start - (limit - 1);
    hi = start;
  }
  first = std::max<int64_t>(lo, 0);
  last = std::min<int64_t>(hi, steps);
  return first <= last;
}

}  // namespace

void GraphicsScreen::WroteAll() {
  ++writes_;
  rowWrites_.fill(writes_);
}

void GraphicsScreen::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  WroteAll();
  std::fill(text_.begin(), text_.end(), ' ');
  std::fill(written_.begin(), written_.end(), 0);
  textRow_ = 1;
  textCol_ = 1;
}

void GraphicsScreen::CopyPixelRow(const GraphicsScreen& from, int y) {
  if (y < 0 || y >= kHeight) return;
  std::copy_n(from.pixels_.begin() + y * kWidth, kWidth, pixels_.begin() + y * kWidth);
  Wrote(y);
}

void GraphicsScreen::CopyTextLayer(const GraphicsScreen& from) {
  text_ = from.text_;
  written_ = from.written_;
  textRow_ = from.textRow_;
  textCol_ = from.textCol_;
}

void GraphicsScreen::SetPixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  pixels_[y * kWidth + x] = PlaneColour(colour);
  Wrote(y);
}

void GraphicsScreen::Line(int x1, int y1, int x2, int y2, int colour) {
  const int64_t dx = std::llabs(int64_t(x2) - x1);
  const int64_t dy = std::llabs(int64_t(y2) - y1);
  const int sx = x2 >= x1 ? 1 : -1;
  const int sy = y2 >= y1 ? 1 : -1;
  // Walk only the steps whose major coordinate is on the screen, so far-off end points cost nothing.
  int64_t first, last;
  if (dx >= dy) {
    if (!StepRange(x1, sx, dx, kWidth, first, last)) return;
    for (int64_t i = first; i <= last; ++i) {
      int64_t y = y1 + sy * MinorAt(i, dx, dy);
      if (y >= 0 && y < kHeight) {
        pixels_[y * kWidth + (x1 + sx * i)] = PlaneColour(colour);
        Wrote(y);
      }
    }
  } else {
    if (!StepRange(y1, sy, dy, kHeight, first, last)) return;
    for (int64_t i = first; i <= last; ++i) {
      int64_t x = x1 + sx * MinorAt(i, dy, dx);
      if (x >= 0 && x < kWidth) {
        pixels_[(y1 + sy * i) * kWidth + x] = PlaneColour(colour);
        Wrote(y1 + sy * i);
      }
    }
  }
}

void GraphicsScreen::Circle(int cx, int cy, int radius, int colour) {
  if (radius < 0) return;
  // Far off the screen nothing can show; this also keeps the arithmetic below in range.
  if (int64_t(cx) + radius < 0 || int64_t(cx) - radius >= kWidth || int64_t(cy) + radius < 0 ||
      int64_t(cy) - radius >= kHeight) {
    return;
  }
  auto plot8 = [&](int64_t x, int64_t y) {
    const int64_t px[8] = {cx + x, cx - x, cx + x, cx - x, cx + y, cx - y, cx + y, cx - y};
    const int64_t py[8] = {cy + y, cy + y, cy - y, cy - y, cy + x, cy + x, cy - x, cy - x};
    for (int k = 0; k < 8; ++k) {
      if (px[k] >= 0 && py[k] >= 0 && px[k] < kWidth && py[k] < kHeight) {
        pixels_[py[k] * kWidth + px[k]] = PlaneColour(colour);
        Wrote(py[k]);
      }
    }
  };
  // Midpoint algorithm over one octant, mirrored into the other seven.
  int64_t x = radius, y = 0, err = 1 - int64_t(radius);
  while (x >= y) {
    plot8(x, y);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void GraphicsScreen::Fill(int x, int y, int colour, int boundary) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  const uint8_t paint = PlaneColour(colour);
  const uint8_t border = PlaneColour(boundary);
  if (pixels_[y * kWidth + x] == border) return;
  // Scanline fill with an explicit stack. Painted pixels take the boundary colour when the two are the
  // same; otherwise `done` keeps painted area from being taken for unfilled area.
  std::vector<uint8_t> done;
  if (paint != border) done.assign(pixels_.size(), 0);
  auto open = [&](int px, int py) {
    size_t i = size_t(py) * kWidth + px;
    return pixels_[i] != border && (done.empty() || !done[i]);
  };
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < kWidth - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      pixels_[sy * kWidth + px] = paint;
      if (!done.empty()) done[sy * kWidth + px] = 1;
    }
    Wrote(sy);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kHeight) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        bool o = open(px, ny);
        if (o && !inRun) stack.emplace_back(px, ny);
        inRun = o;
      }
    }
  }
}

void GraphicsScreen::Locate(int row, int col) {
  textRow_ = std::clamp(row, 1, kTextRows);
  textCol_ = std::clamp(col, 1, kTextCols);
}

void GraphicsScreen::TextLineEnd() {
  textCol_ = 1;
  if (textRow_ < kTextRows) {
    ++textRow_;
    return;
  }
  // A line end on the last row scrolls the whole screen up by one text row, pixels included.
  std::copy(pixels_.begin() + 16 * kWidth, pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - 16 * kWidth, pixels_.end(), 0);
  WroteAll();
  std::copy(text_.begin() + kTextCols, text_.end(), text_.begin());
  std::fill(text_.end() - kTextCols, text_.end(), ' ');
  std::copy(written_.begin() + kTextCols, written_.end(), written_.begin());
  std::fill(written_.end() - kTextCols, written_.end(), 0);
}

void GraphicsScreen::Print(std::string_view text, bool lineEnd) {
  for (char ch : text) {
    if (textCol_ > kTextCols) TextLineEnd();
    size_t i = size_t(textRow_ - 1) * kTextCols + (textCol_ - 1);
    text_[i] = static_cast<uint8_t>(ch);
    written_[i] = 1;
    ++textCol_;
  }
  if (lineEnd) TextLineEnd();
}
