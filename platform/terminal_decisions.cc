#include "platform/terminal_decisions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ascii.h"
#include "platform/text_screen.h"

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The light grey that marks the highlighted line.
constexpr int kHighlightBackground = 7;
constexpr int kNormalBackground = 1;  // the screens' blue

// Entries that say 8 colours for terminals that have shown the bright eight as colours of their own for
// decades: xterm's own entry, rxvt's and PuTTY's, and screen's and tmux's, which pass the colours on to
// the terminal they run in.
bool EntryUndercountsColours(std::string_view term) {
  for (std::string_view name : {"xterm", "rxvt", "putty", "screen", "tmux"})
    if (term == name) return true;
  return false;
}

}  // namespace

TerminalEnvironment TerminalEnvironment::FromProcess() {
  TerminalEnvironment e;
  e.term = Variable("TERM");
  e.noColour = Variable("NO_COLOR");
  e.noMouse = Variable("NO_MOUSE");
  e.colourTerm = Variable("COLORTERM");
  e.lcAll = Variable("LC_ALL");
  e.lcCtype = Variable("LC_CTYPE");
  e.lang = Variable("LANG");
  e.wtSession = Variable("WT_SESSION");
  e.console = Variable("EDQSR_CONSOLE");
  e.tmux = Variable("TMUX");
  e.sty = Variable("STY");
  return e;
}

bool ColourTermIsTrueColour(std::string_view colourTerm) {
  return colourTerm == "truecolor" || colourTerm == "24bit";
}

bool LocaleIsUtf8(const TerminalEnvironment& environment) {
  for (const std::string* value : {&environment.lcAll, &environment.lcCtype, &environment.lang}) {
    if (value->empty()) continue;
    std::string v = AsciiLowerCased(*value);
    return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
  }
  return true;
}

bool DecideMouse(const TerminalEnvironment& environment) {
  // GNU screen with mouse reporting on holds a lone Esc back until the next key arrives: Esc, which
  // leaves every screen, matters more than the wheel. Its entry's name tells it where tmux is not there.
  const bool gnuScreen =
      !environment.sty.empty() || (environment.tmux.empty() && environment.term.rfind("screen", 0) == 0);
  return environment.noMouse.empty() && !gnuScreen;
}

bool DecideWindowTitle(const DisplayFacts& facts) {
  return facts.display != Display::kTerminal || !IsLinuxConsole(facts.environment.term);
}

bool IsLinuxConsole(std::string_view term) { return term == "linux" || term.substr(0, 6) == "linux-"; }

ColourDepth DecideColourDepth(const DisplayFacts& facts) {
  const TerminalEnvironment& e = facts.environment;
  if (!e.noColour.empty()) return ColourDepth::kNone;
  switch (facts.display) {
    case Display::kWindowsCells:
      return ColourDepth::k16;  // the console's own attributes: the PC's sixteen colours
    case Display::kWindowsSequences:
      // Windows Terminal takes every colour exactly; the classic console the sixteen.
      return !e.wtSession.empty() || ColourTermIsTrueColour(e.colourTerm) ? ColourDepth::kTrue
                                                                          : ColourDepth::k16;
    case Display::kTerminal:
      break;
  }
  if (ColourTermIsTrueColour(e.colourTerm)) return ColourDepth::kTrue;
  // No entry: the sixteen colours nearly every terminal has.
  if (!facts.entryFound || facts.entryColours >= 16) return ColourDepth::k16;
  if (facts.entryColours >= 8) return EntryUndercountsColours(e.term) ? ColourDepth::k16 : ColourDepth::k8;
  return ColourDepth::kNone;
}

GlyphSet DecideGlyphSet(const DisplayFacts& facts) {
  const TerminalEnvironment& e = facts.environment;
  switch (facts.display) {
    case Display::kWindowsCells:
      return GlyphSet::kNoBraille;
    case Display::kWindowsSequences:
      // Windows Terminal's font has the braille dots; the classic console's fonts have the blocks only.
      return e.wtSession.empty() ? GlyphSet::kNoBraille : GlyphSet::kUnicode;
    case Display::kTerminal:
      break;
  }
  if (!LocaleIsUtf8(e)) return GlyphSet::kAscii;
  if (IsLinuxConsole(e.term)) return GlyphSet::kNoBraille;
  return GlyphSet::kUnicode;
}

ConsoleModeChoice ParseConsoleMode(std::string_view value) {
  ConsoleModeChoice choice;
  const std::string v = AsciiLowerCased(value);
  if (v.empty()) {
    choice.mode = ConsoleMode::kChoose;
  } else if (v == "cells") {
    choice.mode = ConsoleMode::kCells;
  } else if (v == "vt") {
    choice.mode = ConsoleMode::kSequences;
  } else {
    choice.error = "EDQSR_CONSOLE=" + std::string(value) +
                   " is not a drawing mode: use EDQSR_CONSOLE=cells, EDQSR_CONSOLE=vt, or leave it unset";
  }
  return choice;
}

bool ScreenFits(int cols, int rows) { return cols >= kMinCols && rows >= kMinRows; }

int ViewRows(int rows) { return std::clamp(rows, 1, TextScreen::kRows); }

ScreenView::ScreenView(int rows) : rows_(std::clamp(rows, 0, TextScreen::kRows)) {
  for (int row = 1; row <= rows_; ++row) {
    screenRow_[size_t(row)] = int8_t(row);
    windowRow_[size_t(row)] = int8_t(row);
  }
}

ScreenView ScreenView::Of(const std::vector<int>& shownRows) {
  ScreenView view(0);
  for (int row : shownRows) {
    if (row < 1 || row > TextScreen::kRows || view.rows_ == TextScreen::kRows) continue;
    ++view.rows_;
    view.screenRow_[size_t(view.rows_)] = int8_t(row);
    view.windowRow_[size_t(row)] = int8_t(view.rows_);
  }
  return view;
}

namespace {

// A row that shows nothing of its own: blanks on the screens' blue, or one of a run of rows the same cell
// for cell (the empty inside of a frame).
bool ShowsNothingNew(const TextScreen& screen, int row) {
  auto same = [&](int other) {
    return other >= 1 && other <= TextScreen::kRows &&
           std::memcmp(screen.Row(row), screen.Row(other), sizeof(Cell) * TextScreen::kCols) == 0;
  };
  if (same(row - 1) || same(row + 1)) return true;
  for (const Cell* c = screen.Row(row); c != screen.Row(row) + TextScreen::kCols; ++c)
    if ((c->ch != ' ' && c->ch != 0) || c->bg != kNormalBackground) return false;
  return true;
}

}  // namespace

ScreenView ChooseView(const TextScreen& screen, int viewRows) {
  const int rows = ViewRows(viewRows);
  const int hidden = TextScreen::kRows - rows;
  if (hidden == 0) return ScreenView();
  int focus = screen.ViewFocus();
  if (focus == 0 && screen.CursorVisible()) focus = screen.CursorRow();
  for (int row = 1; focus == 0 && row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      if (screen.At(row, col).bg == kHighlightBackground) {
        focus = row;
        break;
      }
    }
  }
  std::vector<bool> leftOut(TextScreen::kRows + 1, false);
  int blanks = 0;
  for (int row = TextScreen::kRows; row >= 1 && blanks < hidden; --row) {
    if (row != focus && ShowsNothingNew(screen, row)) {
      leftOut[size_t(row)] = true;
      ++blanks;
    }
  }
  std::vector<int> shown;
  if (blanks == hidden) {
    for (int row = 1; row <= TextScreen::kRows; ++row)
      if (!leftOut[size_t(row)]) shown.push_back(row);
    return ScreenView::Of(shown);
  }
  // The rows left out: the top of the rows between header and footer while the focus is below the
  // middle, else their bottom. A focus that would be left out keeps neither header nor footer.
  const bool low = focus > TextScreen::kRows / 2 + 1;
  int header = low ? std::clamp(screen.ViewHeader(), 0, rows - 1) : 0;
  int footer = low ? 0 : std::clamp(screen.ViewFooter(), 0, rows - 1);
  auto firstLeftOut = [&] { return low ? header + 1 : TextScreen::kRows - footer - hidden + 1; };
  if (focus >= firstLeftOut() && focus < firstLeftOut() + hidden) header = footer = 0;
  const int first = firstLeftOut();
  for (int row = 1; row <= TextScreen::kRows; ++row)
    if (row < first || row >= first + hidden) shown.push_back(row);
  return ScreenView::Of(shown);
}

std::vector<std::string> SizeNoticeLines(int cols, int rows) {
  std::string text = "The terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
                     "; the editor needs at least " + std::to_string(kMinCols) + " x " +
                     std::to_string(kMinRows) + ". Make the window larger, or press Ctrl-C to leave.";
  std::vector<std::string> lines;
  if (cols < 1) return lines;
  while (!text.empty() && static_cast<int>(lines.size()) < rows) {
    size_t take = text.size();
    if (static_cast<int>(take) > cols) {
      take = text.rfind(' ', static_cast<size_t>(cols));
      if (take == std::string::npos || take == 0) take = static_cast<size_t>(cols);
    }
    lines.push_back(text.substr(0, take));
    text.erase(0, take);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  }
  return lines;
}

KeyRules DecideKeyRules(const TerminalEnvironment& environment) {
  const std::string& term = environment.term;
  const bool multiplexer = !environment.tmux.empty() || !environment.sty.empty() ||
                           term.rfind("tmux", 0) == 0 || term.rfind("screen", 0) == 0;
  return KeyRules{.escJoinsNextKey = multiplexer, .altAsEighthBit = multiplexer};
}
