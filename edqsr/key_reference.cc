/*
 * Holds a constant table of screens, their keys and what each key does, renders it as two plain
 * texts and translates its key names into key codes. The two text functions walk the table in its
 * own order and pass the long wording through AppendWrapped, which keeps the continuation lines
 * aligned. KeyCodesOf goes the other way: it cuts a keys text into items and resolves each through
 * OneKey or AddRun against the platform's key name list. The rows are plain text with no link to
 * the code that acts on the keys, so a key that changes its effect needs its row edited too.
 */
#include "edqsr/key_reference.h"

#include "platform/ascii.h"
#include "platform/key_names.h"
#include "platform/system_help.h"
#include "samp04/text_util.h"

namespace {

// The count includes the two blanks before the key names. The Alt-H box has a column of its own,
// 22 in key_help.cc, so a change here moves only the printed list.
constexpr size_t kKeysColumn = 20;  // where the actions start in --help keys
// The full width of a printed line, with its indent or title counted in: an action that starts in
// column 20 has 79 - 20 = 59 characters.
constexpr size_t kLineWidth = 79;

// Built when first asked for (help texts, tests), not at every start.
const std::vector<ScreenKeys>& Screens() {
  // clang-format off
  static const std::vector<ScreenKeys> screens = {
    {"Saved-game picker",
     "Up/Down/PgUp/PgDn/Home/End choose, Enter opens, Esc leaves",
     {
         {"Up, Down", "the previous or the next saved game"},
         {"PgUp, PgDn", "the previous or the next page; with more than ten saved games, shown ten at a time, the "
                        "previous or the next ten (the frame's bottom edge says which of how many)"},
         {"Home, End", "the first or the last saved game"},
         {"Left, Right", "a third or two thirds of the way down the page"},
         {"Enter", "open the highlighted saved game; one that cannot be written is refused, with the reason "
                   "beside the list"},
         {"Esc", "at the start: end the program; from Load Game: keep the saved game that is open"},
         {"a click", "on a saved game: highlight it (Enter opens it)"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Main menu",
     "Enter planets, F1 ship designs, F2 treasury and research, F12 load another saved game, Esc quit",
     {
         {"Enter", "edit the planets"},
         {"F1", "edit the six ship designs"},
         {"F2", "edit the treasury and research"},
         {"F12", "load another saved game (unsaved changes are dropped)"},
         {"Esc", "quit: \"Y\" at the question ends the program, any other key returns to the menu"},
         {"a click", "on an entry's text: as the entry's key"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Planet list",
     "arrows and PgUp/PgDn move, Alt-F find, Alt-0..Alt-9 sort, Alt-M star map, Esc back to the menu",
     {
         {"Up, Down", "the previous or the next planet"},
         {"PgUp, PgDn", "the previous or the next page"},
         {"Home, End", "the first or the last planet"},
         {"Left, Right", "a third or two thirds of the way down the page"},
         {"Tab", "the next planet of player 0 below the highlighted one; if there is none, the first planet"},
         {"Ctrl-PgUp, Ctrl-PgDn", "set mark 1 or mark 2 on the highlighted planet"},
         {"Ctrl-Left, Ctrl-Right", "go to mark 1 or mark 2"},
         {"Alt-0", "sort by planet number (the order of the file)"},
         {"Alt-1", "sort by name"},
         {"Alt-2", "sort by owner, then name"},
         {"Alt-3", "sort by owner, then the third maximum population"},
         {"Alt-4..Alt-9", "sort by other record values; the list's top edge names the order"},
         {"Alt-M", "the star map"},
         {"Alt-F", "find a planet by the start of its name or by its number (a prompt on the bottom row)"},
         {"Esc", "back to the main menu; changes stay in memory until saved with Alt-S"},
         {"Ctrl-Q", "end the program at once, without saving and without a question"},
         {"a click", "on a planet's row: highlight it"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Planet commands",
     "P , . / edit the populations, F9 F10 the defences, F1 to F6 type, notes, growth and star gate, the "
     "digits the factories, Alt-S saves, Alt-U and Alt-R undo and redo; Ctrl and shifted keys act on every planet "
     "of the owner",
     {
         {"Ctrl-Enter", "edit the name, which must begin with a letter (Ctrl-J does the same)"},
         {"\",\", \".\", \"/\"", "edit the first, second or third maximum population"},
         {"\"p\", \"P\"", "edit the population"},
         {"F9", "edit the shields"},
         {"F10", "edit the missile bases"},
         {"Shift-F10", "double the missile bases"},
         {"F1, F2", "the planet type one down or one up (0 to 13)"},
         {"F3, F4", "the notes one down or one up (0 to 6)"},
         {"F5", "the next growth class (1, 2, 3, then 1 again)"},
         {"F6", "star gate on or off"},
         {"Ctrl-F6, Alt-F6", "star gates off or on, on every planet of the owner"},
         {"F11", "population = the third maximum population"},
         {"Ctrl-F11", "the same on every planet of the owner"},
         {"F12", "population and the three maximum populations = 300"},
         {"Ctrl-F12", "the same on every planet of the owner"},
         {"Del", "population = 0"},
         {"\"0\"", "factories = 0"},
         {"\"1\"..\"9\"", "factories = the digit times the third maximum population"},
         {"\"!\", \"@\", \"#\", \"$\"",
          "(shifted 1 to 4) on every planet of the owner: factories = 1 to 4 times its own third maximum "
          "population"},
         {"\"%\", \"^\", \"&\"", "(shifted 5 to 7) the same, 5 to 7 times"},
         {"\")\"", "(shifted 0) factories = 0 on every planet of the owner"},
         {"Alt-C", "copy the type, notes, growth, the two unnamed values and the three maximum populations"},
         {"Alt-V", "paste them into the highlighted planet"},
         {"Alt-S", "save the planets to the file"},
         {"Alt-D", "the record's raw bytes instead of the key help, or back"},
         {"Alt-Q", "the byte-mask overlay on or off"},
         {"Alt-U", "undo the last change to the planets, one step at a time back to the load of the saved game "
                   "(a save does not end the steps; undoing past it leaves the planets unsaved)"},
         {"Alt-R", "redo the change last undone"},
     }},
    {"Find a planet",
     "type the start of a name or #number, Enter goes there, Esc goes back",
     {
         {"a character", "added to the text: the list goes to the first planet, in its order, whose name starts "
                         "with the text (letter case ignored), or to planet N for #N; none found: a beep, and the "
                         "character is not taken"},
         {"Backspace", "take back the last character"},
         {"Enter", "stay on the planet found; the prompt goes"},
         {"Esc", "back to the planet and the screen as before"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Key help",
     "PgDn/PgUp page where the keys are more than fit, any other key closes",
     {
         {"PgUp, PgDn", "the previous or the next page of keys, where they are more than fit"},
         {"any other key", "close the keys; the screen is as it was"},
     }},
    {"Field editing",
     "type over the value (Ins inserts), Enter/Up/Down finish, Esc undoes, Ctrl-Y clears",
     {
         {"a character", "typed over the character at the cursor, or inserted in insert mode"},
         {"Ins", "insert mode on or off (a taller cursor when inserting)"},
         {"Backspace", "delete the character left of the cursor"},
         {"Del", "delete the character at the cursor"},
         {"Left, Right", "one character left or right"},
         {"Home", "the first character"},
         {"End", "behind the last character that is not blank"},
         {"Ctrl-End", "the last position of the field"},
         {"Ctrl-Left, Ctrl-Right", "the start of the word to the left or to the right"},
         {"Ctrl-Y", "clear the field"},
         {"Ctrl-PgDn", "clear from the character left of the cursor to the end"},
         {"Esc", "undo every change to the field and switch insert mode off; editing goes on"},
         {"Enter, Up, Down", "finish editing; all three keep the text"},
         {"Ctrl-Q", "nothing (it does not end the program from a field)"},
         {"any other key", "a beep"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Star map",
     "Up/Down move the pointer, ? shows the extremes, Enter keeps the planet, Esc goes back",
     {
         {"Up, Down", "the pointer to the previous or the next planet of the list"},
         {"\"?\"", "show the lowest and highest coordinates"},
         {"Enter", "back to the list, on the planet pointed at"},
         {"Esc", "back to the list, on the planet it was opened on"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Ship designs",
     "Up/Down choose a design, Alt-1..Alt-4 hull, Alt-P picture, Alt-E hits (each written at once), "
     "Enter edits the record, Esc back",
     {
         {"Up, Down", "the previous or the next design (1 to 6)"},
         {"Ctrl-Home", "design 1"},
         {"Alt-1..Alt-4", "hull size 0 to 3, written at once"},
         {"Alt-P", "edit the picture number, written when the edit ends"},
         {"Alt-E, \"e\", \"E\"", "edit the hit points, written when the edit ends"},
         {"Enter", "edit the record: components, weapons and specials"},
         {"Alt-U", "undo the last design written: its bytes before are written back at once, one step at a "
                   "time back to the load of the saved game"},
         {"Alt-R", "redo the design write last undone, written at once"},
         {"Esc", "back to the main menu"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Ship design record editing",
     "arrows choose a line and step its value, Ctrl-Enter a pick list, Enter writes, Esc drops",
     {
         {"Up, Down", "the line above or below (armour to weapon 4, or specials 1 to 3)"},
         {"Tab", "from a weapon to its special, or back"},
         {"Home, End", "the armour line or the weapon 4 line"},
         {"PgUp, PgDn", "the weapon 1 line or the special 1 line"},
         {"Left, Right", "the value one down or one up, within its range"},
         {"Del", "the value 0"},
         {"Ctrl-Enter", "choose the value from a pick list (Ctrl-J does the same)"},
         {"Ctrl-Home, Ctrl-End", "on a weapon line: its count 0 or 99"},
         {"Ctrl-Left, Ctrl-Right", "on a weapon line: its count one down or one up"},
         {"Enter", "write the design to the file and go back to the designs"},
         {"Esc", "drop the changes and go back to the designs"},
         {"a click", "on a component's, a weapon's or a special's line: go there"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Pick lists",
     "Up/Down/PgUp/PgDn/Home/End choose, Enter takes the entry, Esc changes nothing",
     {
         {"Up, Down", "the previous or the next entry"},
         {"PgUp, PgDn", "the previous or the next page"},
         {"Home, End", "the first or the last entry"},
         {"Left, Right", "a third or two thirds of the way down the page"},
         {"Enter", "take the highlighted entry"},
         {"Esc", "leave the list; nothing changes"},
         {"a click", "on an entry: take it, as going there and pressing Enter does"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
    {"Treasury and research",
     "Up/Down/Home/End choose a line, Enter edits it, Del sets points to 10, Alt-S saves, Alt-U/Alt-R undo and "
     "redo, Esc back",
     {
         {"Up, Down", "the line above or below"},
         {"Home, End", "the treasury line or the last research line"},
         {"Enter", "on the treasury: edit it; on a research line: choose the technology from a pick list"},
         {"Del", "on a research line: the points still needed = 10"},
         {"Alt-S", "save the treasury and research to the file"},
         {"Alt-U", "undo the last change to the treasury or research, one step at a time back to the load of "
                   "the saved game"},
         {"Alt-R", "redo the change last undone"},
         {"Esc", "back to the main menu; changes stay in memory until saved with Alt-S"},
         {"a click", "on the treasury's text or a research line: go there"},
         {"Alt-H", "this screen's keys, as listed here, over the screen; any key takes them away"},
     }},
  };
  // clang-format on
  return screens;
}

// One key: a key name, or a typed character in double quotes.
std::optional<KeyCode> OneKey(std::string_view item) {
  // Exactly three characters, so the middle one may be anything, even a comma or a double quote.
  // Going through unsigned char keeps a byte above 127 from turning into a negative code.
  if (item.size() == 3 && item.front() == '"' && item.back() == '"')
    return static_cast<KeyCode>(static_cast<unsigned char>(item[1]));
  // The comparison is exact, letter case included, and the first entry with that name decides the
  // code.
  for (const KeyName& k : KeyNames())
    if (item == k.name) return k.code;  // as spelt in the list, so the manual page matches
  // No value means a spelling that is not known; the callers pass that on as a failure of the
  // whole keys text.
  return std::nullopt;
}

// "A..B": every key from A to B, characters by code, names in the order of the key name list.
bool AddRun(std::string_view from, std::string_view to, std::vector<KeyCode>& codes) {
  // Both ends are resolved before either code is used, so a run with one unknown end adds nothing
  // to the codes.
  std::optional<KeyCode> a = OneKey(from), b = OneKey(to);
  if (!a || !b) return false;
  // The first character of the start decides how the run is counted: a quoted character by its
  // code, a key name by its place in the list.
  if (from.front() == '"') {
    // A run from a character to a key name has no common order to count in, and one that goes
    // backwards would be empty; both are refused.
    if (to.front() != '"' || *b < *a) return false;
    // Both ends belong to the run: "1".."9" goes from code 49 to 57 and adds nine codes. The
    // counter is an int, cast back to a key code for each step.
    for (int c = *a; c <= *b; ++c) codes.push_back(static_cast<KeyCode>(c));
    return true;
  }
  // Names have no order of their own, so the order of this list defines what lies between two of
  // them. Moving or inserting an entry there changes which keys a run such as Alt-1..Alt-4 covers.
  const std::vector<KeyName>& names = KeyNames();
  size_t i = 0;
  while (i < names.size() && names[i].code != *a) ++i;
  // If the start was not met, i is already at the end and the loop adds nothing.
  for (; i < names.size(); ++i) {
    // Added before the comparison with the end, so the last key is part of the run and a run from
    // a key to itself gives one code.
    codes.push_back(names[i].code);
    if (names[i].code == *b) return true;
  }
  // The end does not come at or after the start in the list. By now codes may hold everything from
  // the start to the list's last entry; KeyCodesOf, the one caller, throws the vector away on
  // false.
  return false;
}

// Appends text from `column` on, wrapped at the line width, with `indent` blanks before each further line.
void AppendWrapped(std::string& out, std::string_view text, size_t indent, size_t column) {
  // The first line has only what is left after `column`, the further ones what is left after
  // `indent`. Both must stay below 79, because the subtraction is unsigned and would wrap round to
  // a huge width.
  const std::vector<std::string> lines = WrapWords(text, kLineWidth - column, kLineWidth - indent);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first line gets no blanks, since the caller has already filled it up to `column`.
    if (i > 0) out.append(indent, ' ');
    out += lines[i];
    // The line break comes from this loop alone, the one after the last line included, so callers
    // add none after the text.
    out += '\n';
  }
}

}  // namespace

// Every call returns the same table, which lives until the program ends. Its string views point at
// string literals, so a caller may keep them. KeyHelpLines finds a screen by comparing its title
// exactly, so a title reworded in the table must be reworded wherever it is passed as well.
const std::vector<ScreenKeys>& KeyReference() { return Screens(); }

// Takes one item after another off the front of `keys` and collects the codes in the order
// written, repeats included. The quoted text "%", "^", "&" gives 37, 94, 38. One item that cannot
// be resolved fails the whole text, and the codes found before it are dropped.
std::optional<std::vector<KeyCode>> KeyCodesOf(std::string_view keys) {
  std::vector<KeyCode> codes;
  // Only the first letter of the whole text is looked at, so "any other key" ends here with an
  // empty list, which callers can tell from a failure. A key name that began with a lower-case
  // letter would never be looked up.
  if (!keys.empty() && IsAsciiLower(keys.front())) return codes;
  while (!keys.empty()) {
    // A quoted character may itself be a comma, so an item ends at ", " after its closing quote.
    size_t end = keys.find(", ", keys.front() == '"' ? 3 : 0);
    // With ",", ".", "/" the separator is found at position 3, the item is the quoted comma, and
    // the rest starts at position 5. For the last item `end` is npos and substr takes all that is
    // left.
    std::string_view item = keys.substr(0, end);
    // The test for npos has to come first: npos + 2 wraps round to 1, and the loop would go on
    // with the last item less its first character.
    keys = end == std::string_view::npos ? std::string_view() : keys.substr(end + 2);
    // A quoted full stop has its closing quote right behind it, so on its own it is not taken for
    // a run.
    const size_t run = item.find("..");
    if (run != std::string_view::npos) {
      // "Alt-4..Alt-9" has the dots at position 5, so the ends are the five characters before them
      // and the text from position 7 on.
      if (!AddRun(item.substr(0, run), item.substr(run + 2), codes)) return std::nullopt;
    } else if (std::optional<KeyCode> code = OneKey(item)) {
      codes.push_back(*code);
    } else {
      return std::nullopt;
    }
  }
  // Each item has either added a code or returned already, so only an empty keys text gets here
  // with no codes. It counts as a failure, which keeps the empty list for words alone.
  if (codes.empty()) return std::nullopt;
  return codes;
}

// Gives each screen a blank line, its title and one row per key, with the names indented by two
// blanks and the actions in their own column.
std::string KeyReferenceText() {
  // These lines are broken by hand and do not go through AppendWrapped; the length of the first
  // depends on what ManualName() returns.
  std::string out = "Every key of every screen (the manual page, " + std::string(ManualName()) +
                    ", has the same tables).\n"
                    "Typed characters are shown in double quotes, as a key script writes them.\n"
                    "Where the terminal reports the mouse (not with --no-mouse), the wheel is Up and\n"
                    "Down on every screen, and a left click acts where the screens below say.\n";
  for (const ScreenKeys& s : Screens()) {
    out += '\n';
    out += s.screen;
    out += '\n';
    for (const KeyHelp& k : s.keys) {
      std::string line = "  " + std::string(k.keys);
      // At least two blanks must part the names from the action, so names of up to 16 characters
      // share its line. "Left, Right" makes 2 + 11 + 2 = 15 and fits; "Ctrl-PgUp, Ctrl-PgDn" makes
      // 24 and gets a line to itself.
      if (line.size() + 2 > kKeysColumn) {
        out += line;
        out += '\n';
        // Emptied so that the resize below yields 20 blanks and the action starts in its usual
        // column, one line down. Left as it was, the names would be printed a second time.
        line.clear();
      }
      line.resize(kKeysColumn, ' ');
      out += line;
      // Indent and column are equal here, so the first line of an action and its further lines are
      // all 59 characters wide and start under each other.
      AppendWrapped(out, k.action, kKeysColumn, kKeysColumn);
    }
  }
  return out;
}

// Uses each screen's summary and leaves its key rows out, with no blank line between screens. main
// puts the result in the middle of the --help text.
std::string KeySummaryText() {
  std::string out = "Keys (edqsr --help keys: every key of every screen):\n";
  for (const ScreenKeys& s : Screens()) {
    const std::string title = "  " + std::string(s.screen) + ": ";
    out += title;
    // The summary goes on right behind the title, so the title's length is the starting column.
    // "Main menu" makes a title of 13 characters, which leaves 66 for the first line and 75 for
    // the further ones, indented by 4.
    AppendWrapped(out, s.summary, 4, title.size());
  }
  return out;
}
