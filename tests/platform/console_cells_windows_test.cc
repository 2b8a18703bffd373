// The Windows console's cell records: the shared decisions and the shared star-map rule, as the console's
// attributes and characters.
#include "platform/console_cells_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/graphics_render.h"

namespace {

constexpr int kCols = TextScreen::kCols;

std::string RowText(const std::vector<CHAR_INFO>& cells, int row) {
  std::string text;
  for (int c = 0; c < kCols; ++c) text += char(cells[size_t(row) * kCols + c].Char.UnicodeChar);
  return text;
}

TEST(ConsoleCells, StarMapByTheSharedRuleWithThePointer) {
  GraphicsScreen g;
  g.Circle(100, 100, 3, 12);
  g.Fill(100, 100, 12, 12);
  for (int d = 4; d <= 7; ++d) {
    for (auto [sx, sy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
      g.SetPixel(300 + sx * d, 200 + sy * d, 14);
  }
  const std::vector<CHAR_INFO> cells = ConsoleMapCells(g, 25, ColourDepth::k16, GlyphSet::kNoBraille);
  const std::vector<GraphicsCell> rule = GraphicsCells(g, kCols, 25, GlyphSet::kNoBraille);
  ASSERT_EQ(cells.size(), rule.size());
  int withBackground = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].Char.UnicodeChar, WCHAR(rule[i].ch)) << i;
    if (cells[i].Attributes & 0xF0) ++withBackground;
  }
  EXPECT_EQ(withBackground, 1);
  EXPECT_EQ(cells[size_t(200 * 25 / 480) * kCols + 300 / 8].Attributes, 0xE0);  // black on yellow
  EXPECT_EQ(cells[size_t(100 * 25 / 480) * kCols + 100 / 8].Attributes, 12);    // the planet's own colour
  // Without colour the pointer still stands out, in reverse video.
  const std::vector<CHAR_INFO> plain = ConsoleMapCells(g, 25, ColourDepth::kNone, GlyphSet::kNoBraille);
  EXPECT_EQ(plain[size_t(200 * 25 / 480) * kCols + 300 / 8].Attributes, 0x70);
  EXPECT_EQ(plain[size_t(100 * 25 / 480) * kCols + 100 / 8].Attributes, 0x07);
}

TEST(ConsoleCells, TwentyFourRowViewAndTheNotice) {
  TextScreen text;
  text.Color(15, 1);
  text.Cls();
  text.Locate(1, 1);
  text.Print("Planet Quilonde");
  text.Color(0, 7);
  text.Locate(25, 1);
  text.Print("F1=Help");
  const std::vector<CHAR_INFO> all = ConsoleTextCells(text, ScreenView{}, ColourDepth::k16);
  EXPECT_EQ(RowText(all, 0).substr(0, 15), "Planet Quilonde");
  EXPECT_EQ(all[0].Attributes, 0x1F);
  // The highlighted bottom line is in a 24-row view: a blank row goes, the last is blank.
  const ScreenView shown = ChooseView(text, 24);
  ASSERT_EQ(shown.WindowRow(25), 24);
  const std::vector<CHAR_INFO> view = ConsoleTextCells(text, shown, ColourDepth::kNone);
  EXPECT_EQ(RowText(view, 23).substr(0, 7), "F1=Help");
  EXPECT_EQ(view[size_t(23) * kCols].Attributes, 0x70);
  EXPECT_EQ(view[0].Attributes, 0x07);
  EXPECT_EQ(RowText(view, 24), std::string(kCols, ' '));

  const std::vector<CHAR_INFO> notice = ConsoleNoticeCells(70, 20);
  EXPECT_EQ(RowText(notice, 0).substr(0, 59), "The terminal is 70 x 20; the editor needs at least 80 x 23.");
  EXPECT_EQ(RowText(notice, 0).substr(70), std::string(10, ' '));
}

}  // namespace
