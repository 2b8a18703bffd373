/*
 * Checks the choices made about a terminal: colours, glyphs, key rules, mouse, locale, console
 * drawing mode and the size of window needed. The tests fill in plain structures of facts by hand
 * and compare the answers, so neither the real environment nor a real terminal affects the
 * outcome. Most of the rules are about precedence, where one variable overrules another or a
 * terminal's name overrules its entry, and the tables set such facts against each other.
 */
#include "platform/terminal_decisions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every display and the environment facts that change its colours and glyphs.
TEST(TerminalDecisions, ColoursAndGlyphsFromTheEnvironmentAndTheDisplay) {
  struct Case {
    const char* what;
    Display display;
    TerminalEnvironment environment;
    // Needed beside the colour count, because 0 has two meanings: "vexterm" without an entry gets
    // 16 colours, while "vt100" with an entry of 0 gets none.
    bool entryFound;
    int entryColours;
    ColourDepth colours;
    GlyphSet glyphs;
  };
  // All the parameters are strings, so arguments in the wrong order would still compile. Their
  // position decides the variable: env("xterm", "", "24bit") sets colourTerm and leaves noColour
  // empty.
  auto env = [](std::string term, std::string noColour = "", std::string colourTerm = "",
                std::string lang = "", std::string wtSession = "") {
    TerminalEnvironment e;
    e.term = std::move(term);
    e.noColour = std::move(noColour);
    e.colourTerm = std::move(colourTerm);
    e.lang = std::move(lang);
    e.wtSession = std::move(wtSession);
    return e;
  };
  // The colour rules rank as follows: NO_COLOR beats everything, then COLORTERM of a true colour
  // kind beats the entry on a terminal, then the name may raise an entry of 8 to 16. An entry of
  // 256 still gives k16, the deepest choice made from a count here.
  const Case cases[] = {
      {"xterm, 256 colours", Display::kTerminal, env("xterm-256color"), true, 256, ColourDepth::k16,
       GlyphSet::kUnicode},
      {"no entry", Display::kTerminal, env("vexterm"), false, 0, ColourDepth::k16, GlyphSet::kUnicode},
      {"entry of 8", Display::kTerminal, env("vt220-8"), true, 8, ColourDepth::k8, GlyphSet::kUnicode},
      {"xterm's own entry says 8, xterm has 16", Display::kTerminal, env("xterm"), true, 8, ColourDepth::k16,
       GlyphSet::kUnicode},
      {"screen's entry says 8, passes 16 on", Display::kTerminal, env("screen"), true, 8, ColourDepth::k16,
       GlyphSet::kUnicode},
      {"screen in the Linux console", Display::kTerminal, env("screen.linux"), true, 8, ColourDepth::k8,
       GlyphSet::kUnicode},
      {"xterm-mono is no xterm of 16", Display::kTerminal, env("xterm-mono"), true, 0, ColourDepth::kNone,
       GlyphSet::kUnicode},
      {"a name beginning xterm is not xterm", Display::kTerminal, env("xtermish"), true, 8, ColourDepth::k8,
       GlyphSet::kUnicode},
      {"Linux console of 8", Display::kTerminal, env("linux"), true, 8, ColourDepth::k8,
       GlyphSet::kNoBraille},
      {"monochrome entry", Display::kTerminal, env("vt100"), true, 0, ColourDepth::kNone, GlyphSet::kUnicode},
      {"NO_COLOR over truecolor", Display::kTerminal, env("xterm", "1", "truecolor"), true, 256,
       ColourDepth::kNone, GlyphSet::kUnicode},
      {"COLORTERM=24bit", Display::kTerminal, env("xterm", "", "24bit"), true, 8, ColourDepth::kTrue,
       GlyphSet::kUnicode},
      {"COLORTERM=yes is not true colour", Display::kTerminal, env("xterm", "", "yes"), true, 256,
       ColourDepth::k16, GlyphSet::kUnicode},
      {"Linux console", Display::kTerminal, env("linux-16color"), true, 16, ColourDepth::k16,
       GlyphSet::kNoBraille},
      {"Latin-1 locale", Display::kTerminal, env("xterm", "", "", "de_DE.ISO-8859-1"), true, 256,
       ColourDepth::k16, GlyphSet::kAscii},
      {"UTF-8 in capitals", Display::kTerminal, env("xterm", "", "", "fr_FR.UTF8"), true, 256,
       ColourDepth::k16, GlyphSet::kUnicode},
      {"classic console, sequences", Display::kWindowsSequences, env(""), false, 0, ColourDepth::k16,
       GlyphSet::kNoBraille},
      {"Windows Terminal", Display::kWindowsSequences, env("", "", "", "", "{a1b2}"), false, 0,
       ColourDepth::kTrue, GlyphSet::kUnicode},
      {"Windows Terminal, NO_COLOR", Display::kWindowsSequences, env("", "1", "", "", "{a1b2}"), false, 0,
       ColourDepth::kNone, GlyphSet::kUnicode},
      {"console cells take no COLORTERM", Display::kWindowsCells, env("", "", "truecolor"), false, 0,
       ColourDepth::k16, GlyphSet::kNoBraille},
      {"console cells, NO_COLOR", Display::kWindowsCells, env("", "1"), false, 0, ColourDepth::kNone,
       GlyphSet::kNoBraille},
  };
  for (const Case& c : cases) {
    DisplayFacts facts;
    facts.display = c.display;
    facts.environment = c.environment;
    facts.entryFound = c.entryFound;
    facts.entryColours = c.entryColours;
    // Both answers come from the same facts but stay independent: NO_COLOR takes the colours from
    // Windows Terminal and leaves its glyphs at kUnicode.
    EXPECT_EQ(DecideColourDepth(facts), c.colours) << c.what;
    EXPECT_EQ(DecideGlyphSet(facts), c.glyphs) << c.what;
  }
}

// tmux and screen by the entry's name, which a remote login keeps, or by their variables. No mouse inside
// GNU screen: with mouse reporting on it holds a lone Esc back until the next key.
TEST(TerminalDecisions, KeyRulesAndTheMouseInsideMultiplexers) {
  // The two expectations are separate because tmux changes the key rules but keeps the mouse,
  // while screen loses it. The tmux variable outweighs a TERM that begins with "screen".
  const struct {
    const char* term;
    const char* tmux;
    const char* sty;
    bool multiplexer;
    bool mouse;
  } cases[] = {
      {"xterm-256color", "", "", false, true},
      {"screen", "", "", true, false},
      {"screen.xterm-256color", "", "", true, false},
      {"screen-256color", "/tmp/tmux-0/default,1,0", "", true, true},  // an older tmux's entry
      {"tmux-256color", "", "", true, true},
      {"xterm-256color", "/tmp/tmux-0/default,1,0", "", true, true},
      {"xterm", "", "12.pts-0.host", true, false},
      {"rxvt-unicode-256color", "", "", false, true},
  };
  for (const auto& c : cases) {
    TerminalEnvironment e;
    e.term = c.term;
    e.tmux = c.tmux;
    e.sty = c.sty;
    KeyRules rules = DecideKeyRules(e);
    // Both key rules are held to one expected value, since they switch on together inside a
    // multiplexer and stay off outside it.
    EXPECT_EQ(rules.escJoinsNextKey, c.multiplexer) << c.term << c.tmux << c.sty;
    EXPECT_EQ(rules.altAsEighthBit, c.multiplexer) << c.term << c.tmux << c.sty;
    EXPECT_EQ(DecideMouse(e), c.mouse) << c.term << c.tmux << c.sty;
    // Set only after the first mouse check, so the same environment is tried both ways. In the
    // rows that expect a mouse, this shows that noMouse overrules the rest.
    e.noMouse = "1";
    EXPECT_FALSE(DecideMouse(e)) << c.term << c.tmux << c.sty;
  }
}

// Each step adds a stronger variable and leaves the weaker ones set, so the order of the
// assignments is the test: lcCtype "C" overrules a UTF-8 lang, then lcAll overrules both. The last
// value also shows that "utf8" counts without capitals or hyphen.
TEST(TerminalDecisions, LocaleFromTheFirstVariableSet) {
  TerminalEnvironment e;
  EXPECT_TRUE(LocaleIsUtf8(e));  // nothing set
  e.lang = "en_GB.UTF-8";
  e.lcCtype = "C";
  EXPECT_FALSE(LocaleIsUtf8(e));
  e.lcAll = "en_GB.utf8";
  EXPECT_TRUE(LocaleIsUtf8(e));
}

TEST(TerminalDecisions, ConsoleModeInAnyCaseAndNothingElse) {
  struct Case {
    const char* value;
    ConsoleMode mode;
    // The mode alone cannot show a refusal, as an empty value and a misspelt one both give
    // kChoose; only the error text tells them apart. "vt " is refused because blanks are not
    // trimmed.
    bool refused;
  };
  const Case cases[] = {
      {"", ConsoleMode::kChoose, false},     {"cells", ConsoleMode::kCells, false},
      {"Cells", ConsoleMode::kCells, false}, {"VT", ConsoleMode::kSequences, false},
      {"cell", ConsoleMode::kChoose, true},  {"vt ", ConsoleMode::kChoose, true},
  };
  for (const Case& c : cases) {
    const ConsoleModeChoice choice = ParseConsoleMode(c.value);
    EXPECT_EQ(choice.mode, c.mode) << c.value;
    EXPECT_EQ(!choice.error.empty(), c.refused) << c.value;
  }
  // The message repeats the value as it was given, so the user can see the misspelling.
  EXPECT_EQ(
      ParseConsoleMode("cels").error,
      "EDQSR_CONSOLE=cels is not a drawing mode: use EDQSR_CONSOLE=cells, EDQSR_CONSOLE=vt, or leave it "
      "unset");
}

// 80 x 23: an 80 x 24 window with a multiplexer's status line.
TEST(TerminalDecisions, TheScreenFitsFrom80By23) {
  EXPECT_TRUE(ScreenFits(80, 25));
  EXPECT_TRUE(ScreenFits(80, 23));
  EXPECT_TRUE(ScreenFits(200, 60));
  // Each limit fails by itself here: 22 rows is one too few at a good width, and 79 columns one
  // too few at a good height.
  EXPECT_FALSE(ScreenFits(80, 22));
  EXPECT_FALSE(ScreenFits(79, 25));
  EXPECT_EQ(ViewRows(24), 24);
  EXPECT_EQ(ViewRows(23), 23);
  // The view never grows past the screen's own 25 rows, however tall the window.
  EXPECT_EQ(ViewRows(60), 25);
}

// One wording on every system, broken between words to the window's width and cut at its height.
TEST(TerminalDecisions, SizeNoticeFitsTheWindow) {
  EXPECT_EQ(SizeNoticeLines(200, 5),
            (std::vector<std::string>{"The terminal is 200 x 5; the editor needs at least 80 x 23. Make the "
                                      "window larger, or press Ctrl-C to leave."}));
  // A line may fill the width exactly: "editor needs at least 80 x 23." is 30 characters long. The
  // first line stops at 28, because the next word would take it to 35.
  EXPECT_EQ(SizeNoticeLines(30, 20),
            (std::vector<std::string>{"The terminal is 30 x 20; the", "editor needs at least 80 x 23.",
                                      "Make the window larger, or", "press Ctrl-C to leave."}));
  // The same text takes four lines at this width, and a height of 2 keeps just two of them.
  EXPECT_EQ(SizeNoticeLines(30, 2).size(), 2u);
  // Narrower than a word: the word is cut.
  EXPECT_EQ(SizeNoticeLines(5, 3), (std::vector<std::string>{"The", "termi", "nal"}));
  // With no columns there is no room for even a cut word, so the result is empty despite the 10
  // rows.
  EXPECT_TRUE(SizeNoticeLines(0, 10).empty());
}

}  // namespace
