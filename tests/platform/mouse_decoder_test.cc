#include "platform/mouse_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MouseDecoder, ReportsFromRealTerminalsBecomeTheirKeys) {
  struct Case {
    const char* bytes;
    bool noMore;
    MouseReport::Status status;
    size_t consumed;
    KeyCode key;
  };
  const Case cases[] = {
      {"\x1b[<64;10;5M", false, MouseReport::kReport, 11, kUp},         // wheel up
      {"\x1b[<65;80;25Mrest", false, MouseReport::kReport, 12, kDown},  // wheel down, more input after it
      {"\x1b[<0;12;3M", false, MouseReport::kReport, 10, kClick},       // a left click
      {"\x1b[<0;12;3m", false, MouseReport::kReport, 10, 0},            // its release
      {"\x1b[<2;12;3M", false, MouseReport::kReport, 10, 0},            // the right button
      {"\x1b[<32;12;3M", false, MouseReport::kReport, 11, 0},           // a drag
      {"\x1b[<68;10;5M", false, MouseReport::kReport, 11, 0},  // Shift with the wheel: the terminal's
      {"\x1b[<4;10;5M", false, MouseReport::kReport, 10, 0},   // Shift with a click: the terminal's
      {"\x1b[<16;10;5M", false, MouseReport::kReport, 11, 0},  // Ctrl with a click
      {"\x1b[<64;10", false, MouseReport::kNeedMore, 0, 0},    // cut short: wait for the rest
      {"\x1b[<", false, MouseReport::kNeedMore, 0, 0},
      {"\x1b[<64;10", true, MouseReport::kReport, 8, 0},  // and never came: dropped
      {"\x1b[<6x", false, MouseReport::kReport, 5, 0},    // not a report: dropped whole
      {"\x1b[A", false, MouseReport::kNone, 0, 0},        // a key, for the key decoder
      {"\x1b", false, MouseReport::kNeedMore, 0, 0},      // maybe a report
      {"\x1b", true, MouseReport::kNone, 0, 0},           // but alone it is the Esc key
      {"\x1b[", true, MouseReport::kNone, 0, 0},
      {"x", false, MouseReport::kNone, 0, 0},
  };
  for (const Case& c : cases) {
    const MouseReport r = DecodeMouse(c.bytes, c.noMore);
    EXPECT_EQ(r.status, c.status) << c.bytes + 1;
    EXPECT_EQ(r.consumed, c.consumed) << c.bytes + 1;
    EXPECT_EQ(KeyOfMouse(r), c.key) << c.bytes + 1;
  }
  const MouseReport r = DecodeMouse("\x1b[<2;33;17M", false);
  EXPECT_EQ(r.button, 2);
  EXPECT_EQ(r.col, 33);
  EXPECT_EQ(r.row, 17);
}

// A click's cell on the screen: the terminal's row in a view of the rows shown, which a window of 24 or 23
// rows starts further down when the focus is low on the screen, or shows with a header row kept.
TEST(MouseDecoder, AClickFallsOnTheScreensCellThroughTheView) {
  auto from = [](int first, int last, std::vector<int> rows = {}) {
    for (int row = first; row <= last; ++row) rows.push_back(row);
    return ScreenView::Of(rows);
  };
  struct Case {
    const char* bytes;
    ScreenView view;
    ScreenCell cell;
  };
  const Case cases[] = {
      {"\x1b[<0;1;1M", ScreenView(), {1, 1}},
      {"\x1b[<0;80;25M", ScreenView(), {25, 80}},
      {"\x1b[<0;60;24M", from(2, 25), {25, 60}},  // the bottom rows in view: the window's last row is row 25
      {"\x1b[<0;60;1M", from(3, 25), {3, 60}},
      {"\x1b[<0;60;24M", ScreenView(24), {24, 60}},
      {"\x1b[<0;60;2M", from(3, 25, {1}), {3, 60}},  // row 1 kept above rows 3-25
      {"\x1b[<0;60;1M", from(3, 25, {1}), {1, 60}},
      {"\x1b[<0;81;5M", ScreenView(), {}},   // beside the screen in a wider window
      {"\x1b[<0;10;26M", ScreenView(), {}},  // below it in a taller one
      {"\x1b[<0;10;24M", from(3, 25), {}},   // the row below a view of 23
  };
  for (const Case& c : cases) {
    const MouseReport r = DecodeMouse(c.bytes, false);
    EXPECT_EQ(ScreenCellOf(r, c.view), c.cell) << c.bytes + 1 << " from " << c.view.ScreenRow(1);
  }
}

}  // namespace
