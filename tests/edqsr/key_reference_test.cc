// The key reference against what the screens handle and what the manual page lists.
#include "edqsr/key_reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_names.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadSource(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Matches the title exactly and returns null when no screen has it, so callers assert on the
// result before they use it.
const ScreenKeys* FindScreen(std::string_view title) {
  for (const ScreenKeys& s : KeyReference())
    if (s.screen == title) return &s;
  return nullptr;
}

// "kCtrlPgDn" -> "Ctrl-PgDn": the names of key_codes.h, read as key names.
std::optional<KeyCode> CodeOfConstant(const std::string& constant, const std::string& source) {
  // A file's own named characters: constexpr KeyCode kLowerE = 'e';
  std::smatch m;
  // A constant defined in the file itself is looked for first, since its name is not a key name.
  // The group in the pattern holds the one character between the quotes.
  if (std::regex_search(source, m, std::regex("KeyCode " + constant + " = '(.)';")))
    return static_cast<KeyCode>(static_cast<unsigned char>(m[1].str()[0]));
  // Drops the leading k and puts a hyphen after the first modifier found, so kShiftF10 becomes
  // ShiftF10 and then Shift-F10. The size check leaves a name alone when it is nothing but the
  // modifier.
  std::string name = constant.substr(1);
  for (const char* modifier : {"Ctrl", "Alt", "Shift"}) {
    const std::string prefix = modifier;
    if (name.size() > prefix.size() && name.starts_with(prefix)) {
      name.insert(prefix.size(), "-");
      break;
    }
  }
  // No value here means the constant is neither a character of the file nor a known key name, and
  // HandledKeys reports it as unknown.
  return KeyFromName(name);
}

// Every key a source file's switches act on: "case kF12:" and "case 'p':".
std::set<KeyCode> HandledKeys(const fs::path& path, std::vector<std::string>& unknown) {
  const std::string source = ReadSource(path);
  std::set<KeyCode> keys;
  // The first alternative takes constants such as kF12, the second a quoted character with or
  // without a backslash. The search is over plain text, so nothing has to be compiled or run.
  static const std::regex kCase(R"(case (k[A-Z]\w*|'\\?.'):)");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), kCase); it != std::sregex_iterator();
       ++it) {
    const std::string label = (*it)[1];
    if (label.front() == '\'') {
      // The character is the last one before the closing quote: index 1 of the three in 'p', index
      // 2 of the four in an escaped quote.
      keys.insert(static_cast<KeyCode>(static_cast<unsigned char>(label[label.size() - 2])));
    } else if (std::optional<KeyCode> code = CodeOfConstant(label, source)) {
      keys.insert(*code);
    } else {
      unknown.push_back(label);
    }
  }
  return keys;
}

// Gives the key a readable form for failure messages: its name if it has one, else the character
// in quotes as the reference writes typed characters, else the bare number.
std::string NameOf(KeyCode key) {
  for (const KeyName& k : KeyNames())
    if (k.code == key) return k.name;
  return key < 256 ? "\"" + std::string(1, static_cast<char>(key)) + "\"" : "code " + std::to_string(key);
}

TEST(KeyReferenceTest, EveryEntryNamesRealKeys) {
  for (const ScreenKeys& s : KeyReference()) {
    EXPECT_FALSE(s.keys.empty()) << s.screen;
    for (const KeyHelp& k : s.keys) {
      // Text read as plain words still has a value, an empty list. No value means the entry could
      // not be read as keys, as with a misspelt name beside a real one.
      EXPECT_TRUE(KeyCodesOf(k.keys).has_value()) << s.screen << ": " << k.keys;
      EXPECT_FALSE(k.action.empty()) << s.screen << ": " << k.keys;
    }
  }
}

// Two results without keys are kept apart. An empty list is text taken as words, such as "a
// character"; no value is a bad name in a list, a run that goes backwards, or empty text.
TEST(KeyReferenceTest, ReadsNamesTypedCharactersAndRuns) {
  struct Case {
    const char* keys;
    std::optional<std::vector<KeyCode>> codes;
  };
  const Case cases[] = {
      {"Alt-S", std::vector<KeyCode>{kAltS}},
      {"Up, Down", std::vector<KeyCode>{kUp, kDown}},
      {"\",\", \".\", \"/\"", std::vector<KeyCode>{',', '.', '/'}},
      {"\"1\"..\"3\"", std::vector<KeyCode>{'1', '2', '3'}},
      {"Alt-0..Alt-2", std::vector<KeyCode>{kAlt0, kAlt1, kAlt2}},
      {"a character", std::vector<KeyCode>{}},
      {"Alt-S, Entre", std::nullopt},
      {"alt-s", std::vector<KeyCode>{}},  // lower case reads as words, so a test of the page catches it
      {"Alt-9..Alt-0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodesOf(c.keys), c.codes) << c.keys;
}

// A key means one thing on a screen: no key in two rows of the screens that one key wait serves. So the
// keys added to the screens' own (undo, redo, find, help) are keys none of them used.
TEST(KeyReferenceTest, NoKeyHasTwoMeaningsOnOneScreen) {
  // Each inner list holds screens whose keys are read by the same wait, so their tables have to be
  // free of clashes with one another. The first title stands for the whole group.
  const std::vector<std::vector<std::string>> waits = {{"Planet list", "Planet commands"}};
  for (const ScreenKeys& s : KeyReference()) {
    std::vector<std::string> titles = {std::string(s.screen)};
    for (const auto& w : waits)
      if (w.front() == s.screen) titles = w;
    // The later members of a group are skipped, because they were checked together with its first
    // title. The index starts at 1 so that the first is not skipped as well.
    bool inAWait = false;
    for (const auto& w : waits)
      for (size_t i = 1; i < w.size(); ++i) inAWait = inAWait || w[i] == s.screen;
    if (inAWait) continue;
    std::map<KeyCode, std::string> meaning;
    for (const std::string& title : titles) {
      const ScreenKeys* screen = FindScreen(title);
      ASSERT_NE(screen, nullptr) << title;
      for (const KeyHelp& k : screen->keys)
        for (KeyCode code : KeyCodesOf(k.keys).value_or(std::vector<KeyCode>{})) {
          // emplace leaves an existing entry alone and returns it, so on a clash the message can
          // name both the earlier row and this one.
          auto [at, fresh] = meaning.emplace(code, std::string(k.keys));
          EXPECT_TRUE(fresh) << title << ": " << NameOf(code) << " in \"" << at->second << "\" and \""
                             << k.keys << "\"";
        }
    }
  }
}

// Each source file with key switches and the screens whose tables must hold its keys.
const std::map<std::string, std::vector<std::string>> kScreenSources = {
    {"edqsr/save_picker.cc", {"Saved-game picker"}},
    {"edqsr/start_up.cc", {"Main menu"}},
    {"edqsr/planets/planet_editor.cc", {"Planet list", "Planet commands"}},
    {"edqsr/planets/planet_commands.cc", {"Planet commands"}},
    {"edqsr/planets/planet_find.cc", {"Find a planet"}},
    {"edqsr/planets/star_map.cc", {"Star map"}},
    {"samp04/field_editor.cc", {"Field editing"}},
    {"samp04/pick_list.cc", {"Pick lists"}},
    {"edqsr/ships/ship_editor.cc", {"Ship designs", "Ship design record editing"}},
    {"edqsr/empire/main_data_editor.cc", {"Treasury and research"}},
};

// Goes one way only: a key found in a source file must be in the tables of its screens. A listed
// key without a case label is not reported.
TEST(KeyReferenceTest, EveryKeyTheScreensHandleIsListedForItsScreen) {
  const fs::path root = EDQSR_SOURCE_DIR;
  for (const char* folder : {"edqsr", "samp04", "qsr_b_01"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".cc") continue;
      // The generic form has forward slashes on every platform, as the keys of kScreenSources do.
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      std::vector<std::string> unknown;
      const std::set<KeyCode> handled = HandledKeys(entry.path(), unknown);
      auto screens = kScreenSources.find(relative);
      if (screens == kScreenSources.end()) {
        // A new screen's file needs its place in the reference.
        EXPECT_TRUE(handled.empty() && unknown.empty()) << relative << " handles keys but has no screen here";
        continue;
      }
      // The streamed part is evaluated only when the expectation fails, so front() is not called
      // on an empty list.
      EXPECT_TRUE(unknown.empty()) << relative << ": not a key name: " << unknown.front();
      // The tables of all the file's screens are joined, since one file can serve several: a key
      // in planet_editor.cc may be listed under "Planet list" or "Planet commands".
      std::set<KeyCode> listed;
      for (const std::string& title : screens->second) {
        const ScreenKeys* s = FindScreen(title);
        ASSERT_NE(s, nullptr) << title;
        for (const KeyHelp& k : s->keys)
          if (auto codes = KeyCodesOf(k.keys)) listed.insert(codes->begin(), codes->end());
      }
      // Without this, a pattern that no longer matched the file's switches would let the loop
      // below pass with nothing to check.
      EXPECT_FALSE(handled.empty()) << relative;
      for (KeyCode key : handled) EXPECT_TRUE(listed.count(key)) << relative << " handles " << NameOf(key);
    }
  }
}

// The manual page's text with its escapes read: \- is "-", \(dq is '"'.
std::string Unescape(const std::string& line) {
  // The escape for the backslash itself comes last, so the backslash it leaves is not taken for
  // the start of another escape: \e- ends as \- and not as a bare hyphen.
  static const std::pair<const char*, const char*> kEscapes[] = {
      {"\\-", "-"}, {"\\(dq", "\""}, {"\\(aq", "'"}, {"\\&", ""},   {"\\fB", ""},
      {"\\fI", ""}, {"\\fR", ""},    {"\\fP", ""},   {"\\e", "\\"},
  };
  std::string out = line;
  // Each replacement is shorter than the text it replaces, so the inner loop comes to an end.
  for (const auto& [from, to] : kEscapes)
    for (size_t at; (at = out.find(from)) != std::string::npos;)
      out.replace(at, std::string(from).size(), to);
  return out;
}

// The manual page's key tables: subsection title -> its rows, "keys<TAB>action", from the tagged
// paragraphs (.TP, the keys, then the action on one or more lines) of the KEYS section.
std::map<std::string, std::vector<std::string>> ManualKeyTables(const std::string& page) {
  std::map<std::string, std::vector<std::string>> tables;
  std::vector<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string section, subsection;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with(".SH ")) section = line.substr(4);
    if (line.starts_with(".SS ")) {
      subsection = line.substr(4);
      // A title of several words is quoted in the source, and the quotes must go for it to equal
      // the reference's title: "Planet list" with its quotes becomes Planet list.
      if (subsection.size() > 1 && subsection.front() == '"')
        subsection = subsection.substr(1, subsection.size() - 2);
    }
    // Tagged paragraphs outside KEYS are passed over, and so is a .TP on the last line, which has
    // no keys after it.
    if (section != "KEYS" || !(line == ".TP" || line.starts_with(".TP ")) || i + 1 >= lines.size()) continue;
    // Takes the line after .TP as the keys, then joins the following lines with blanks until one
    // starts with a dot. So .TP, Alt\-S, "save the" and "game" give Alt-S, a tab and "save the
    // game". Moving i forward here keeps the outer loop from reading those lines again.
    std::string row = Unescape(lines[++i]) + "\t", sep;
    while (i + 1 < lines.size() && !lines[i + 1].starts_with(".")) {
      row += sep + Unescape(lines[++i]);
      sep = " ";
    }
    tables[subsection].push_back(row);
  }
  return tables;
}

TEST(KeyReferenceTest, ManualPageHasEveryScreensTableAsTheReference) {
  const std::string page = ReadSource(fs::path(EDQSR_SOURCE_DIR) / "man" / "edqsr.1.in");
  ASSERT_FALSE(page.empty());
  std::map<std::string, std::vector<std::string>> tables = ManualKeyTables(page);
  for (const ScreenKeys& s : KeyReference()) {
    std::vector<std::string> rows;
    for (const KeyHelp& k : s.keys) rows.push_back(std::string(k.keys) + "\t" + std::string(k.action));
    // Rows are compared in order and word for word. The index operator makes an empty list for a
    // title the page lacks, so a missing table shows up as a difference.
    EXPECT_EQ(tables[std::string(s.screen)], rows) << s.screen;
    // What has been compared is taken out, which leaves only the tables that the reference does
    // not know.
    tables.erase(std::string(s.screen));
  }
  for (const auto& [title, rows] : tables) ADD_FAILURE() << "the manual page has keys for " << title;
}

}  // namespace
