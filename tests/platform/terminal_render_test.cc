#include "platform/terminal_render.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/palette.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/terminal_model.h"
#include "support/tmux_session.h"

namespace {

// A screen with the things that go wrong in a terminal: frame glyphs, control-code glyphs, bright and
// blinking foregrounds, a background above 7, a cell in the last column and one in the corner.
TextScreen SampleScreen() {
  TextScreen s;
  s.Color(15, 1);
  s.Cls();
  s.Locate(1, 1);
  s.Print(Cp("\u2554\u2550\u2550 Vexlar Prime \u2550\u2550\u2557"));
  s.Locate(2, 3);
  s.Color(1, 15);
  s.Print("Hull: Brakkan Mk II");
  s.Color(28, 1);
  s.Locate(3, 3);
  s.Print("Blinking alarm");
  s.Color(14, 3);
  s.Locate(4, 70);
  s.Print(std::string("\x01\x1b\x07\x7f\x00 end", 9));
  s.Color(0, 7);
  s.Locate(24, 80);
  s.Print("!");
  s.Color(10, 0);
  s.Locate(25, 1);
  s.Print(Cp("\u2591\u2502\u2500\u00b7 Ordu Reach 25"));
  s.Locate(25, 80);
  s.Print("#");
  return s;
}

struct ShownCell {
  std::string glyph;
  std::string fg, bg;  // "d" for default, "p<n>" for palette colour n, "r,g,b" for direct colour
  bool blink = false;
  bool operator==(const ShownCell&) const = default;
};

// Reads `capture-pane -p -e -N` output back into cells.
std::vector<std::vector<ShownCell>> ParseCapture(const std::string& text) {
  std::vector<std::vector<ShownCell>> rows(1);
  ShownCell pen{"", "d", "d", false};
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find('m', i);
      std::vector<int> p;
      std::string num;
      for (size_t k = i + 2; k <= end; ++k) {
        if (text[k] == ';' || k == end) {
          p.push_back(num.empty() ? 0 : std::stoi(num));
          num.clear();
        } else {
          num += text[k];
        }
      }
      for (size_t k = 0; k < p.size(); ++k) {
        int v = p[k];
        if (v == 0)
          pen = {"", "d", "d", false};
        else if (v == 5)
          pen.blink = true;
        else if (v == 25)
          pen.blink = false;
        else if (v >= 30 && v <= 37)
          pen.fg = "p" + std::to_string(v - 30);
        else if (v >= 90 && v <= 97)
          pen.fg = "p" + std::to_string(v - 90 + 8);
        else if (v == 39)
          pen.fg = "d";
        else if (v >= 40 && v <= 47)
          pen.bg = "p" + std::to_string(v - 40);
        else if (v >= 100 && v <= 107)
          pen.bg = "p" + std::to_string(v - 100 + 8);
        else if (v == 49)
          pen.bg = "d";
        else if ((v == 38 || v == 48) && k + 1 < p.size()) {
          std::string colour;
          if (p[k + 1] == 5 && k + 2 < p.size()) {
            colour = "p" + std::to_string(p[k + 2]);
            k += 2;
          } else if (p[k + 1] == 2 && k + 4 < p.size()) {
            colour =
                std::to_string(p[k + 2]) + "," + std::to_string(p[k + 3]) + "," + std::to_string(p[k + 4]);
            k += 4;
          }
          (v == 38 ? pen.fg : pen.bg) = colour;
        }
      }
      i = end + 1;
    } else {
      size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      ShownCell cell = pen;
      cell.glyph = text.substr(i, len);
      rows.back().push_back(cell);
      i += len;
    }
  }
  return rows;
}

std::string Expected16(int pc) {
  int ansi = ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
  return "p" + std::to_string((pc & 8) + ansi);
}

std::string ExpectedRgb(int pc) {
  static const char* const kVga[16] = {"0,0,0",     "0,0,170",    "0,170,0",    "0,170,170",
                                       "170,0,0",   "170,0,170",  "170,85,0",   "170,170,170",
                                       "85,85,85",  "85,85,255",  "85,255,85",  "85,255,255",
                                       "255,85,85", "255,85,255", "255,255,85", "255,255,255"};
  return kVga[pc];
}

// Plays the bytes in a real terminal emulator and returns what it shows, with the cursor.
struct Shown {
  std::vector<std::vector<ShownCell>> cells;
  std::string cursor;  // "x y visible"
};

Shown PlayInTmux(const std::string& bytes) {
  TempDir dir;
  std::string path = dir.Path() + "/frame.bin";
  std::ofstream(path, std::ios::binary) << bytes;
  TmuxSession session("cat frame.bin; touch played; sleep 30", dir.Path());
  for (int i = 0; i < 100 && !std::ifstream(dir.Path() + "/played"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Shown shown;
  shown.cells = ParseCapture(session.Tmux("capture-pane -p -e -N"));
  shown.cursor = session.Tmux("display-message -p '#{cursor_x} #{cursor_y} #{cursor_flag}'");
  return shown;
}

void ExpectShowsModel(const Shown& shown, const TextScreen& model, bool trueColour) {
  ASSERT_GE(shown.cells.size(), 25u);
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    ASSERT_EQ(shown.cells[row - 1].size(), 80u) << "row " << row;
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell& m = model.At(row, col);
      // White goes out as entry 231 of the 256 colours, which is that white.
      const std::string fg = !trueColour ? Expected16(m.fg) : m.fg == 15 ? "p231" : ExpectedRgb(m.fg);
      ShownCell want{Cp437ToUtf8(m.ch), fg, trueColour ? ExpectedRgb(m.bg) : Expected16(m.bg), m.blink};
      ShownCell got = shown.cells[row - 1][col - 1];
      if (m.ch == ' ' || m.ch == 0 || m.ch == 255) {
        // A blank's foreground and blink cannot be seen, so the renderer need not send them.
        got.fg = want.fg;
        got.blink = want.blink;
      }
      EXPECT_EQ(got, want) << "row " << row << " col " << col << ": '" << got.glyph << "' " << got.fg << "/"
                           << got.bg << " blink " << got.blink << " wanted '" << want.glyph << "' " << want.fg
                           << "/" << want.bg;
    }
  }
}

TEST(TerminalRender, FrameInARealTerminalShowsTheModel) {
  for (bool trueColour : {false, true}) {
    TextScreen model = SampleScreen();
    model.Locate(2, 7, true, 6, 7);
    TextFrameRenderer renderer(trueColour);
    std::string bytes = renderer.Render(model);
    // Nothing the program wrote reaches the terminal as a control byte: the only ones are the renderer's
    // own escape sequences and its line feeds and carriage returns for moving the cursor.
    for (size_t i = 0; i < bytes.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        EXPECT_EQ(bytes[i + 1], '[') << i;
      } else if (c != '\n' && c != '\r') {
        EXPECT_GE(c, 0x20) << i;
      }
    }
    Shown shown = PlayInTmux(bytes);
    ExpectShowsModel(shown, model, trueColour);
    EXPECT_EQ(shown.cursor, "6 1 1\n");
  }
}

TEST(TerminalRender, ChangesSentAfterAFrameLeaveTheTerminalShowingTheNewModel) {
  TextScreen model = SampleScreen();
  TextFrameRenderer renderer;
  std::string bytes = renderer.Render(model);
  // A scroll changes every row; a highlight moves; the cursor goes away.
  model.Color(15, 1);
  model.Locate(24, 1);
  model.LineEnd();
  model.Locate(10, 20);
  model.Color(1, 15);
  model.Print("Drive: Sunfold 3");
  model.Locate(1, 1, false);
  bytes += renderer.Render(model);
  Shown shown = PlayInTmux(bytes);
  ExpectShowsModel(shown, model, false);
  EXPECT_EQ(shown.cursor.substr(shown.cursor.size() - 2), "0\n");
}

TEST(TerminalRender, OnlyChangedCellsAreSent) {
  TextScreen model = SampleScreen();
  TextFrameRenderer renderer;
  EXPECT_GT(renderer.Render(model).size(), 2000u);
  EXPECT_EQ(renderer.Render(model), "") << "an unchanged frame sends nothing";

  model.At(12, 40).ch = 'X';  // same colours as around it
  std::string one = renderer.Render(model);
  EXPECT_LE(one.size(), 24u) << one;
  EXPECT_NE(one.find("\x1b[12;40H"), std::string::npos) << one;
  EXPECT_EQ(renderer.Render(model), "");

  // Neighbouring changes go out as one run, without a move between them.
  model.Locate(12, 41);
  model.Color(15, 1);
  model.Print("abc");
  EXPECT_EQ(renderer.Render(model), "abc") << "the cursor is already there";

  // Two changes a short run apart: the unchanged cells between them are written again instead of a move.
  model.At(12, 41).ch = 'x';
  model.At(12, 44).ch = 'y';
  EXPECT_EQ(renderer.Render(model), "\x1b[41Gxbcy");

  // A blank whose only change is its foreground looks the same: nothing is sent.
  model.At(20, 5).ch = ' ';
  renderer.Render(model);
  model.At(20, 5).fg = static_cast<uint8_t>((model.At(20, 5).fg + 1) % 16);
  model.At(20, 5).blink = !model.At(20, 5).blink;
  EXPECT_EQ(renderer.Render(model), "");

  // After Invalidate everything is sent again.
  renderer.Invalidate();
  EXPECT_GT(renderer.Render(model).size(), 2000u);
}

// Where the terminal told its cursor shape, both shapes are sent and the told one is put back on the
// way out; where it did not, only the insert shape is sent, and leaving it asks for the terminal's default.
TEST(TerminalRender, CursorBytesOnlyWhenTheCursorChanges) {
  struct Step {
    const char* what;
    int row, col;
    bool visible;
    int start, stop;
    std::string bytes, keepingShape;
  };
  const Step steps[] = {
      {"shown for overtype", 5, 10, true, 6, 7, "\x1b[4 q\x1b[5;10H\x1b[?25h", "\x1b[5;10H\x1b[?25h"},
      {"unchanged", 5, 10, true, 6, 7, "", ""},
      {"moved", 5, 11, true, 6, 7, "\x1b[C", "\x1b[C"},
      {"insert shape", 5, 11, true, 1, 7, "\x1b[2 q", "\x1b[2 q"},
      {"overtype again", 5, 11, true, 6, 7, "\x1b[4 q", "\x1b[0 q"},
      {"insert again", 5, 11, true, 1, 7, "\x1b[2 q", "\x1b[2 q"},
      {"hidden", 5, 11, false, 1, 7, "\x1b[?25l", "\x1b[?25l"},
      {"moved while hidden", 9, 1, false, 1, 7, "", ""},
      {"shown again as a block", 9, 1, true, 1, 7, "\x1b[2 q\x1b[9H\x1b[?25h", "\x1b[2 q\x1b[9H\x1b[?25h"},
  };
  for (bool keeps : {false, true}) {
    TextScreen model;
    TextFrameRenderer renderer;
    renderer.SetKeepsCursorShape(keeps);
    std::string first = renderer.Render(model);
    EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
    for (const Step& s : steps) {
      model.Locate(s.row, s.col, s.visible, s.start, s.stop);
      EXPECT_EQ(renderer.Render(model), keeps ? s.keepingShape : s.bytes)
          << s.what << (keeps ? ", keeping" : "");
    }
  }
  TextScreen model;
  TextFrameRenderer renderer;
  renderer.Render(model);
  model.Locate(9, 1, true, 1, 7);
  renderer.Render(model);
  // Drawing moves the terminal's cursor, so a visible cursor is put back after it.
  model.At(1, 1).ch = 'q';
  EXPECT_EQ(renderer.Render(model), "\x1b[H\x1b[97mq\x1b[9H");
}

TEST(TerminalRender, PcColoursAsAnsiAndVga) {
  struct Case {
    int pc;
    std::string fg16, bg16, fgRgb;
  };
  const Case cases[] = {
      {0, "30", "40", "38;2;0;0;0"},   {1, "34", "44", "38;2;0;0;170"},  {3, "36", "46", "38;2;0;170;170"},
      {4, "31", "41", "38;2;170;0;0"}, {6, "33", "43", "38;2;170;85;0"}, {7, "37", "47", "38;2;170;170;170"},
      {9, "94", "", "38;2;85;85;255"}, {12, "91", "", "38;2;255;85;85"}, {14, "93", "", "38;2;255;255;85"},
      {15, "97", "", "38;5;231"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SgrForeground(c.pc, false), c.fg16) << c.pc;
    EXPECT_EQ(SgrForeground(c.pc, true), c.fgRgb) << c.pc;
    if (!c.bg16.empty()) {
      EXPECT_EQ(SgrBackground(c.pc, false), c.bg16) << c.pc;
    }
  }
  EXPECT_EQ(SgrBackground(6, true), "48;2;170;85;0");
}

// What the model terminal shows against the screen model: glyph, background, and foreground and blink
// where a glyph shows them.
void ExpectTerminalShows(const TerminalModel& t, const TextScreen& model, bool trueColour, const char* what) {
  auto colour = [trueColour](int pc) {
    if (!trueColour) return pc;
    const Rgb& c = kVgaPalette[pc];
    return 0x1000000 | (c.r << 16) | (c.g << 8) | c.b;
  };
  EXPECT_EQ(t.Unknown(), "") << what;
  int wrong = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell& m = model.At(row, col);
      const ModelCell& got = t.At(row, col);
      const bool blank = m.ch == ' ' || m.ch == 0 || m.ch == 255;
      const bool shownBlank =
          got.glyph == " " || got.glyph == Cp437ToUtf8(0) || got.glyph == Cp437ToUtf8(255);
      const bool same = (blank ? shownBlank : got.glyph == Cp437ToUtf8(m.ch)) && got.bg == colour(m.bg) &&
                        (blank || (got.fg == colour(m.fg) && got.blink == m.blink));
      if (!same && ++wrong <= 3) {
        ADD_FAILURE() << what << ": row " << row << " col " << col << " shows '" << got.glyph << "' "
                      << got.fg << "/" << got.bg << " wanted '" << Cp437ToUtf8(m.ch) << "' " << colour(m.fg)
                      << "/" << colour(m.bg);
      }
    }
  }
  if (model.CursorVisible()) {
    EXPECT_TRUE(t.CursorVisible()) << what;
    EXPECT_EQ(t.CursorRow(), model.CursorRow()) << what;
    EXPECT_EQ(t.CursorCol(), model.CursorCol()) << what;
  } else {
    EXPECT_FALSE(t.CursorVisible()) << what;
  }
}

// A big frame may go out as a clear in the screen's background and the cells that differ from it, but
// only where the terminal is exactly the screen's size: a larger terminal's margin keeps its own colours.
TEST(TerminalRender, ClearInTheBackgroundOnlyWhereTheTerminalIsTheScreensSize) {
  for (auto [cols, rows] : {std::pair{80, 25}, {100, 30}}) {
    for (bool trueColour : {false, true}) {
      TextFrameRenderer renderer(trueColour);
      renderer.SetErasesInBackground(true);
      renderer.SetTerminalSize(cols, rows);
      TerminalModel terminal(cols, rows, true);
      TextScreen model;
      std::string sizes;
      for (int frame = 0; frame < 3; ++frame) {
        // A menu of a few lines on blue, then most of it on black, then back.
        model.Color(15, frame == 1 ? 0 : 1);
        model.Cls();
        for (int row = 3; row <= 20; row += 3) {
          model.Locate(row, 10 + frame);
          model.Print("Vessel Kestrel of the Outer Reach");
        }
        const std::string out = renderer.Render(model);
        sizes += std::to_string(out.size()) + " ";
        terminal.Play(out);
        const std::string what = std::to_string(cols) + "x" + std::to_string(rows) + " frame " +
                                 std::to_string(frame) + (trueColour ? " true colour" : "");
        ExpectTerminalShows(terminal, model, trueColour, what.c_str());
        for (int row = 1; row <= rows; ++row)
          for (int col = 1; col <= cols; ++col)
            if (row > TextScreen::kRows || col > TextScreen::kCols)
              ASSERT_EQ(terminal.At(row, col).bg, -1) << what << ": margin coloured at " << row << "," << col;
      }
      // Exactly the screen's size, a frame of blue and text costs the text, not the blue.
      if (cols == 80) EXPECT_LT(std::stoul(sizes), 400u) << sizes;
    }
  }
}

TEST(TerminalRender, BlankRunsAreErasedOnlyWhereTheTerminalErasesInTheBackground) {
  TextScreen model;
  model.Color(15, 1);
  model.Cls();
  model.Locate(3, 10);
  model.Color(14, 4);
  model.Print(std::string(30, ' ') + "Kessan Drift" + std::string(20, ' '));
  model.Locate(10, 1);
  model.Color(0, 7);
  model.Print(std::string(80, ' '));
  model.Locate(25, 70);
  model.Color(7, 0);
  model.Print("  \xFF\x00  end", 9);
  model.Locate(25, 80, true);
  for (bool trueColour : {false, true}) {
    std::string bytes[2];
    for (bool erases : {false, true}) {
      TextFrameRenderer renderer(trueColour);
      renderer.SetErasesInBackground(erases);
      bytes[erases] = renderer.Render(model);
      TerminalModel terminal(80, 25, erases);
      terminal.Play(bytes[erases]);
      ExpectTerminalShows(terminal, model, trueColour, erases ? "erasing" : "writing blanks");
    }
    EXPECT_EQ(bytes[0].find('X'), std::string::npos) << "no erase where it would show the wrong colour";
    EXPECT_NE(bytes[1].find("\x1b[30X"), std::string::npos) << "the run inside a row";
    EXPECT_LT(bytes[1].size() * 3, bytes[0].size()) << "a mostly blank screen is mostly erases";
  }
  // A short blank run is cheaper written than erased and moved past.
  TextFrameRenderer renderer;
  renderer.SetErasesInBackground(true);
  renderer.Render(model);
  model.Locate(12, 5, false);
  model.Color(15, 1);
  model.Print("ab");
  model.At(12, 6).ch = 'c';
  model.Locate(12, 6);
  model.Print("   ");  // overwrites 'c' and two blanks that were there already
  model.Locate(12, 9);
  model.Print("d");
  EXPECT_EQ(renderer.Render(model), "\x1b[12;5H\x1b[97ma   d\x1b[?25l");
}

// A blank needs only its background; before text in that background it takes the text's colour too, so
// that one sequence serves both (a field given back its normal colours after editing).
TEST(TerminalRender, ABlankBeforeTextInItsBackgroundSetsTheTextsColourWithIt) {
  TextScreen model;
  TextFrameRenderer renderer;
  renderer.Render(model);
  model.Locate(3, 10);
  model.Color(1, 7);
  model.Print("  250");
  renderer.Render(model);
  model.Locate(3, 10);
  model.Color(15, 1);
  model.Print("  250");
  EXPECT_EQ(renderer.Render(model), "\x1b[10G\x1b[97;44m  250");
  // Text in another background after the blanks: the blank keeps the foreground it found.
  model.Locate(3, 10);
  model.Color(14, 7);
  model.Print("  ");
  model.Color(14, 2);
  model.Print("250");
  EXPECT_EQ(renderer.Render(model), "\x1b[10G\x1b[47m  \x1b[93;42m250");
}

// Random frames of prints in random colours, clears, scrolls and cursor moves: after every frame the
// model terminal shows exactly the screen, in each colour form, with and without erasing.
TEST(TerminalRender, EveryFrameOfARandomSequenceShowsTheScreen) {
  for (auto [trueColour, erases] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    std::minstd_rand random(7 + trueColour + 2 * erases);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    TextScreen model;
    TextFrameRenderer renderer(trueColour);
    renderer.SetErasesInBackground(erases);
    TerminalModel terminal(80, 25, erases);
    for (int frame = 0; frame < 300; ++frame) {
      const int changes = pick(4) == 0 ? 40 : 1 + pick(4);
      for (int k = 0; k < changes; ++k) {
        model.Color(pick(32), pick(8));
        switch (pick(12)) {
          case 0:
            if (pick(10) == 0) model.Cls();
            break;
          case 1:
            model.Locate(24, 1 + pick(80));
            model.LineEnd();
            break;
          case 2:
          case 3:
            model.Locate(1 + pick(25), 1 + pick(80));
            model.Print(std::string(size_t(1 + pick(70)), pick(2) ? ' ' : '\xFF'));
            break;
          default: {
            model.Locate(1 + pick(25), 1 + pick(80));
            std::string text;
            for (int n = 1 + pick(12); n > 0; --n) text += char(pick(4) == 0 ? ' ' : 1 + pick(255));
            model.Print(text);
          }
        }
      }
      model.Locate(1 + pick(25), 1 + pick(80), pick(3) != 0, pick(2) ? 6 : 0, 7);
      if (pick(40) == 0) renderer.Invalidate();
      terminal.Play(renderer.Render(model));
      std::string what =
          "frame " + std::to_string(frame) + (trueColour ? " true colour" : "") + (erases ? " erasing" : "");
      ExpectTerminalShows(terminal, model, trueColour, what.c_str());
      if (HasFailure()) return;
    }
  }
}

}  // namespace

// Fewer colours keep every cell readable: eight colours show bright foregrounds as bold, no colours show
// the highlighted (non-blue, non-black) backgrounds as reverse video and send no colour at all; an ASCII
// terminal gets the nearest ASCII glyphs.
TEST(TerminalRender, EightColoursMonochromeAndAsciiFramesCellByCell) {
  struct Case {
    const char* what;
    ColourDepth colours;
    GlyphSet glyphs;
  };
  const Case cases[] = {
      {"8 colours", ColourDepth::k8, GlyphSet::kUnicode},
      {"no colour", ColourDepth::kNone, GlyphSet::kUnicode},
      {"8 colours, ASCII", ColourDepth::k8, GlyphSet::kAscii},
  };
  for (const Case& c : cases) {
    TextScreen model = SampleScreen();
    TextFrameRenderer renderer;
    renderer.SetOutput(c.colours, c.glyphs);
    TerminalModel t(80, 25, false);
    t.Play(renderer.Render(model));
    // A change afterwards: a highlight moves onto normal text.
    model.Locate(10, 20);
    model.Color(1, 15);
    model.Print("Drive: Sunfold 3");
    model.Locate(2, 3);
    model.Color(15, 1);
    model.Print("Hull");
    t.Play(renderer.Render(model));
    EXPECT_EQ(t.Unknown(), "") << c.what;
    int wrong = 0;
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      for (int col = 1; col <= TextScreen::kCols; ++col) {
        const Cell& m = model.At(row, col);
        const bool blank = m.ch == ' ' || m.ch == 0 || m.ch == 255;
        ModelCell want;
        want.glyph = c.glyphs == GlyphSet::kAscii ? Cp437ToAscii(m.ch) : Cp437ToUtf8(m.ch);
        if (c.colours == ColourDepth::k8) {
          want.fg = m.fg & 7;
          want.bg = m.bg;
          want.bold = m.fg >= 8;
        } else {
          want.reverse = m.bg != 0 && m.bg != 1;
        }
        want.blink = m.blink;
        ModelCell got = t.At(row, col);
        if (blank) {
          // A blank's glyph, foreground, boldness and blink cannot be seen.
          if (got.glyph == Cp437ToUtf8(0) || got.glyph == Cp437ToUtf8(255)) got.glyph = " ";
          want.glyph = " ";
          got.fg = want.fg;
          got.bold = want.bold;
          got.blink = want.blink;
        }
        if (!(got == want) && ++wrong <= 3) {
          ADD_FAILURE() << c.what << ": row " << row << " col " << col << " shows '" << got.glyph << "' "
                        << got.fg << "/" << got.bg << " bold " << got.bold << " reverse " << got.reverse
                        << " wanted '" << want.glyph << "' " << want.fg << "/" << want.bg << " bold "
                        << want.bold << " reverse " << want.reverse;
        }
      }
    }
  }
}

// One row short, the terminal shows rows 1-24 until the focus (the row the screen names, else the cursor,
// else the highlighted line) is below the middle, and rows 2-25 from then on, or row 1 and rows 3-25 where
// the screen keeps a header row; the cursor is placed on the row that shows its cell, and hidden where no
// row shows it.
TEST(TerminalRender, TwentyFourRowViewFollowsTheFocus) {
  struct Case {
    const char* what;
    int cursorRow;     // 0: hidden
    int highlightRow;  // 0: none
    int focusRow;      // 0: none named
    int header;
    int firstBelowHeader;  // the screen row on the terminal's first row below the header
  };
  const Case cases[] = {
      {"nothing to follow", 0, 0, 0, 0, 1},
      {"cursor on row 3", 3, 0, 0, 0, 1},
      {"cursor on row 25", 25, 0, 0, 0, 2},
      {"highlight on row 20", 0, 20, 0, 0, 2},
      {"highlight on row 13", 0, 13, 0, 0, 1},
      {"cursor wins over highlight", 4, 20, 0, 0, 1},
      {"a named focus wins over the cursor", 4, 0, 17, 0, 2},
      {"a named focus low, the highlight high", 0, 3, 17, 0, 2},
      {"header kept with the focus low", 0, 20, 0, 1, 3},
      {"header with the focus high", 0, 5, 0, 1, 1},
      {"header and the cursor on row 25", 25, 0, 0, 1, 3},
      {"a header that would hide the focus goes", 14, 0, 0, 13, 2},
  };
  for (const Case& c : cases) {
    TextScreen model;
    model.Color(15, 1);
    model.Cls();
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      model.Locate(row, 1);
      model.Print("Row " + std::to_string(row));
    }
    if (c.highlightRow) {
      model.Locate(c.highlightRow, 10);
      model.Color(1, 15);
      model.Print("Vexlar Prime");
    }
    model.SetViewFocus(c.focusRow);
    model.SetViewHeader(c.header);
    model.Locate(c.cursorRow ? c.cursorRow : 1, 5, c.cursorRow != 0, 6, 7);
    TextFrameRenderer renderer;
    renderer.SetViewRows(24);
    TerminalModel t(80, 24, false);
    // The view starts at the top, so a later frame also shows a change of view.
    TextScreen top;
    t.Play(renderer.Render(top));
    t.Play(renderer.Render(model));
    const int keptRows = c.firstBelowHeader > c.header + 1 ? c.header : 0;
    for (int tr = 1; tr <= 24; ++tr) {
      const int shown = tr <= keptRows ? tr : c.firstBelowHeader + tr - keptRows - 1;
      EXPECT_EQ(renderer.View().ScreenRow(tr), shown) << c.what << ", terminal row " << tr;
      const std::string want = "Row " + std::to_string(shown);
      std::string got;
      for (int col = 1; col <= static_cast<int>(want.size()); ++col) got += t.At(tr, col).glyph;
      EXPECT_EQ(got, want) << c.what << ", terminal row " << tr;
    }
    if (c.cursorRow) {
      EXPECT_EQ(t.CursorRow(), renderer.View().WindowRow(c.cursorRow)) << c.what;
      EXPECT_TRUE(t.CursorVisible()) << c.what;
    }
  }
}

TEST(TerminalTitle, OscTwoWithoutTheControlsANameCouldCarry) {
  struct Case {
    std::string_view title, sequence;
  };
  const Case cases[] = {
      {"edqsr - SAVE1.GAM (unsaved: planets)", "\x1b]2;edqsr - SAVE1.GAM (unsaved: planets)\x07"},
      {"Caf\xC3\xA9", "\x1b]2;Caf\xC3\xA9\x07"},                // letters beyond ASCII stay
      {"A\x07\x1b]2;pwned\x1b\\B", "\x1b]2;A]2;pwned\\B\x07"},  // BEL and ESC cannot end it early
      {"A\xC2\x9C"
       "B\x7F",
       "\x1b]2;AB\x07"},  // nor the C1 string terminator
  };
  for (const Case& c : cases) EXPECT_EQ(TitleSequence(c.title), c.sequence) << c.title;
}
