#pragma once
// What a terminal or console can show, and whether the screen fits it: decided once for every system, as
// pure functions of what the environment, the terminal's description and the window say. Each system reads
// its facts and asks here; none decides on its own.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

class TextScreen;

// How many colours the terminal shows: none (NO_COLOR, monochrome entries), eight (bright foregrounds as
// bold), sixteen, or any (the VGA palette exactly).
enum class ColourDepth { kNone, k8, k16, kTrue };

// Which glyphs the terminal can show: all of Unicode's, all but braille (the Linux console's fonts and the
// Windows console's, whose block elements are all code page 437's own), or ASCII only (a locale that is not
// UTF-8).
enum class GlyphSet { kUnicode, kNoBraille, kAscii };

// The environment variables the decisions read; unset and empty are both "".
struct TerminalEnvironment {
  std::string term;        // TERM
  std::string noColour;    // NO_COLOR
  std::string noMouse;     // NO_MOUSE: no mouse reporting, as NO_COLOR is no colour
  std::string colourTerm;  // COLORTERM
  std::string lcAll;       // LC_ALL
  std::string lcCtype;     // LC_CTYPE
  std::string lang;        // LANG
  std::string wtSession;   // WT_SESSION: set by Windows Terminal
  std::string console;     // EDQSR_CONSOLE: the Windows console's drawing mode
  std::string tmux;        // TMUX: set inside tmux
  std::string sty;         // STY: set inside GNU screen

  // The process's own environment.
  static TerminalEnvironment FromProcess();
};

// What presents the screens: a terminal known by its terminfo entry, or the Windows console drawn with
// escape sequences or with cells of its own.
enum class Display { kTerminal, kWindowsSequences, kWindowsCells };

struct DisplayFacts {
  Display display = Display::kTerminal;
  TerminalEnvironment environment;
  bool entryFound = false;  // a terminfo entry describes TERM
  int entryColours = 0;     // the colours it claims
};

ColourDepth DecideColourDepth(const DisplayFacts& facts);
GlyphSet DecideGlyphSet(const DisplayFacts& facts);
// Whether the mouse is reported: not under NO_MOUSE (set and not empty), nor inside GNU screen.
bool DecideMouse(const TerminalEnvironment& environment);
// Whether the window's title is set: not on the Linux console, which would print it as text.
bool DecideWindowTitle(const DisplayFacts& facts);

// COLORTERM says the terminal takes every colour exactly.
bool ColourTermIsTrueColour(std::string_view colourTerm);
// The C library's rule: the first of LC_ALL, LC_CTYPE and LANG that is set decides; none set counts as
// UTF-8, as the terminals of today are.
bool LocaleIsUtf8(const TerminalEnvironment& environment);
// The Linux console: no braille in its font, and it prints questions it does not know.
bool IsLinuxConsole(std::string_view term);

// How the Windows console draws: EDQSR_CONSOLE=cells or =vt in any letter case; unset or empty leaves the
// choice to the program. Anything else is refused: the message says what is taken.
enum class ConsoleMode { kChoose, kCells, kSequences };
struct ConsoleModeChoice {
  ConsoleMode mode = ConsoleMode::kChoose;
  std::string error;  // not empty: the value is refused
};
ConsoleModeChoice ParseConsoleMode(std::string_view value);

// The smallest window the screens can be used in: a window of 24 or 23 rows (an 80 x 24 window less a
// multiplexer's status line) shows a view of that many of the screen's 25 rows.
inline constexpr int kMinCols = 80;
inline constexpr int kMinRows = 23;
bool ScreenFits(int cols, int rows);
// The rows of the 25-row screen a window of `rows` rows shows at once.
int ViewRows(int rows);
// Which of the 25 rows a window of fewer rows shows, top to bottom.
class ScreenView {
 public:
  // All 25 rows, or the first `rows` of them.
  explicit ScreenView(int rows = 25);
  // The rows shown, in screen order; at most 25.
  static ScreenView Of(const std::vector<int>& shownRows);
  int Rows() const { return rows_; }
  // The screen row on window row `row` (1 to Rows()).
  int ScreenRow(int row) const { return screenRow_[size_t(row)]; }
  // The screen rows shown, top to bottom.
  std::span<const int8_t> ShownRows() const { return {screenRow_.data() + 1, size_t(rows_)}; }
  // The window row that shows screen row `row`; 0 where it is left out.
  int WindowRow(int row) const { return windowRow_[size_t(row)]; }
  bool operator==(const ScreenView&) const = default;

 private:
  int rows_ = 0;
  std::array<int8_t, 26> screenRow_{};
  std::array<int8_t, 26> windowRow_{};
};
// A window of fewer rows first leaves out the rows that show nothing new (blank, or one of a run of equal
// rows: the empty inside of a frame), from the bottom up, so that nothing is hidden while such rows can go.
// Where there are too few, the view follows the screen's focus: the row the screen names, else the cursor
// when it is shown, else the highlighted line (a light grey background). Until the focus passes the middle
// the top rows are in view, with the footer rows the screen names kept below them; below it the bottom rows
// down to row 25, with the header rows the screen names kept above them.
ScreenView ChooseView(const TextScreen& screen, int viewRows);

// How keys are read beyond the terminal's strings: tmux and GNU screen, known by the entry's name (which
// survives a remote login) or by their own variables, join Esc to a key pressed soon after and pass a stock
// xterm's eight-bit Alt on.
KeyRules DecideKeyRules(const TerminalEnvironment& environment);

// What a window too small for the screen shows instead, in lines of at most `cols` characters, no more
// than `rows` of them.
std::vector<std::string> SizeNoticeLines(int cols, int rows);
