/*
 * Checks that a key script, made of key names, quoted text and comments, becomes the right key
 * codes or an error that quotes the faulty token. ParseKeyScript takes a script whole, while
 * KeyScriptReader takes it in pieces and must end with the same result. The last test checks the
 * name table behind the scripts through KeyFromName.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace {

TEST(KeyScript, NamesTextAndComments) {
  KeyScript s =
      ParseKeyScript("Enter down  \"p1\"\t# a comment \"x\"\nShift-F10 alt-0 Ctrl-PgUp F12 \"a\\\"b\"");
  ASSERT_EQ(s.error, "");
  // Names match in any case, as "down" and "alt-0" show; quoted text gives one key per character,
  // and the quoted "x" inside the comment gives none.
  std::vector<KeyCode> want = {kEnter, kDown, 'p', '1', kShiftF10, kAlt0, kCtrlPgUp, kF12, 'a', '"', 'b'};
  EXPECT_EQ(s.keys, want);
}

TEST(KeyScript, TextKeepsBlanksAndBecomesCp437) {
  KeyScript s = ParseKeyScript("\"1 2\" \"\xC2\xBB\"");  // "»" is 175
  ASSERT_EQ(s.error, "");
  // The blank inside the quotes is a key; the one between the two texts only separates them.
  EXPECT_EQ(s.keys, (std::vector<KeyCode>{'1', ' ', '2', 175}));
}

TEST(KeyScript, SyntaxCases) {
  struct Case {
    const char* script;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"", {}},
      {"  # only a comment, no line end", {}},
      {"\"a#b\" # a # inside text is typed", {'a', '#', 'b'}},
      {"\"\\\\\" \"x\\y\"", {'\\', 'x', '\\', 'y'}},  // \\ is one backslash; a lone one stays
      {"\"\"Tab", {kTab}},                            // empty text, then a name
      {"Return Escape PageDown ctrl-pageup BS Ctrl-J",
       {kEnter, kEsc, kPgDn, kCtrlPgUp, kBackspace, kCtrlEnter}},
      {"Enter\r\nEsc\t\"y\"", {kEnter, kEsc, 'y'}},
  };
  for (const auto& c : cases) {
    KeyScript s = ParseKeyScript(c.script);
    EXPECT_EQ(s.error, "") << c.script;
    // A closing quote ends a text at once, so a name may follow it directly, while a name runs on
    // to the next blank.
    EXPECT_EQ(s.keys, c.keys) << c.script;
  }
}

TEST(KeyScript, ErrorsNameTheToken) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"Enter Entr Esc", "unknown key name: Entr"},
      {"Enter \"abc", "unterminated text: \"abc"},
      {"\"\xE2\x82\xAC\"", "text with a character the PC character set does not have: \"\xE2\x82\xAC\""},
      {"Enter\"12\"", "unknown key name: Enter\"12\""},  // a name ends only at a blank
      {"Alt-", "unknown key name: Alt-"},
      {"F13", "unknown key name: F13"},
      // One character is most likely meant to be typed.
      {"Enter p", "unknown key name: p (typed characters go in double quotes: \"p\")"},
      {"\xC3\xA9", "unknown key name: \xC3\xA9 (typed characters go in double quotes: \"\xC3\xA9\")"},
      {"E\x85\x85\x85", "unknown key name: E\x85\x85\x85"},  // a letter and stray bytes are no one character
  };
  for (const auto& c : cases) {
    KeyScript s = ParseKeyScript(c.script);
    EXPECT_EQ(s.error, c.error) << c.script;
  }
}

// Read in pieces of any size, a script gives the keys and the error it gives whole: names, texts, escapes
// and comments cut anywhere.
TEST(KeyScript, ReadInPiecesAsWhole) {
  const std::string scripts[] = {
      "Enter down  \"p1\"\t# a comment \"x\"\nShift-F10 alt-0 Ctrl-PgUp F12 \"a\\\"b\"",
      "\"\\\\\" \"x\\y\" \"\xC2\xBB\" \"\"Tab Enter\r\nEsc",
      "Home # a comment longer than every piece, " + std::string(40, '-') + "\nEnd # and one at the end",
      "Enter Entr Esc",
      "Enter \"abc\\",
      "\"\xE2\x82\xAC\" Enter",
      "Enter p",
      "Enter\"12\"",
  };
  for (const std::string& script : scripts) {
    const KeyScript whole = ParseKeyScript(script);
    // Pieces of one byte cut every escape and UTF-8 character; 64 takes the short scripts whole.
    for (size_t piece : {1, 2, 3, 7, 64}) {
      KeyScriptReader reader(script.size());
      for (size_t at = 0; at < script.size(); at += piece)
        if (!reader.Read(std::string_view(script).substr(at, piece))) break;
      // Called even after Read has refused a piece, since the error is taken from this result.
      const KeyScript read = reader.Finish();
      EXPECT_EQ(read.keys, whole.keys) << script << " in pieces of " << piece;
      EXPECT_EQ(read.error, whole.error) << script << " in pieces of " << piece;
    }
  }
}

TEST(KeyScript, EveryListedNameRoundTrips) {
  for (const auto& k : KeyNames()) {
    auto code = KeyFromName(k.name);
    ASSERT_TRUE(code.has_value()) << k.name;
    EXPECT_EQ(*code, k.code) << k.name;
  }
  // Fixed numbers, because a wrong code in the table would still pass the loop above.
  EXPECT_EQ(*KeyFromName("Alt-9"), 0x8000);
  EXPECT_EQ(*KeyFromName("Ctrl-F6"), 0x6300);
  EXPECT_EQ(*KeyFromName("Alt-F6"), 0x6D00);
  EXPECT_EQ(*KeyFromName("Ctrl-F12"), 0x8A00);
}

}  // namespace
