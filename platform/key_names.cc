/*
 * Builds one table that pairs key names with key codes and serves it both ways: whole, in listing
 * order, and as a lookup from a name to its code. The table is made on the first request and
 * shared from then on, so the lookup and the list can't disagree. Extra spellings are kept apart
 * from it: the lookup accepts them, but the list doesn't show them.
 */
#include "platform/key_names.h"

#include "platform/ascii.h"

namespace {

// The order of insertion is the order callers see. An entry keeps just a pointer to its name, so
// names must outlive the table, as string literals do. A name must not contain a blank, because
// key scripts split their items there and could never match it.
std::vector<KeyName> BuildNames() {
  // clang-format off
  std::vector<KeyName> names = {
      {"Enter", kEnter},         {"Esc", kEsc},           {"Tab", kTab},
      {"Backspace", kBackspace}, {"Space", ' '},          {"Ctrl-Enter", kCtrlEnter},
      {"Ctrl-Q", kCtrlQ},        {"Ctrl-Y", kCtrlY},      {"Up", kUp},
      {"Down", kDown},           {"Left", kLeft},         {"Right", kRight},
      {"Home", kHome},           {"End", kEnd},           {"PgUp", kPgUp},
      {"PgDn", kPgDn},           {"Ins", kIns},           {"Del", kDel},
      {"Ctrl-Left", kCtrlLeft},  {"Ctrl-Right", kCtrlRight}, {"Ctrl-Home", kCtrlHome},
      {"Ctrl-End", kCtrlEnd},    {"Ctrl-PgUp", kCtrlPgUp}, {"Ctrl-PgDn", kCtrlPgDn},
  };
  // clang-format on
  static const char* const kFNames[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                          "F7", "F8", "F9", "F10", "F11", "F12"};
  static const char* const kShiftFNames[12] = {"Shift-F1", "Shift-F2",  "Shift-F3",  "Shift-F4",
                                               "Shift-F5", "Shift-F6",  "Shift-F7",  "Shift-F8",
                                               "Shift-F9", "Shift-F10", "Shift-F11", "Shift-F12"};
  static const char* const kCtrlFNames[12] = {"Ctrl-F1", "Ctrl-F2",  "Ctrl-F3",  "Ctrl-F4",
                                              "Ctrl-F5", "Ctrl-F6",  "Ctrl-F7",  "Ctrl-F8",
                                              "Ctrl-F9", "Ctrl-F10", "Ctrl-F11", "Ctrl-F12"};
  static const char* const kAltFNames[12] = {"Alt-F1", "Alt-F2", "Alt-F3", "Alt-F4",  "Alt-F5",  "Alt-F6",
                                             "Alt-F7", "Alt-F8", "Alt-F9", "Alt-F10", "Alt-F11", "Alt-F12"};
  // The codes for F1 to F10 lie 0x100 apart in each of the four groups, so i = 9 gives kF1 + 0x900
  // for F10. F11 and F12 are outside that run and need their own constants. The four variants of a
  // key are added together: F1, Shift-F1, Ctrl-F1, Alt-F1, then F2.
  for (int i = 0; i < 12; ++i) {
    KeyCode f = i < 10 ? static_cast<KeyCode>(kF1 + i * 0x100) : (i == 10 ? kF11 : kF12);
    KeyCode sf = i < 10 ? static_cast<KeyCode>(kShiftF1 + i * 0x100) : (i == 10 ? kShiftF11 : kShiftF12);
    KeyCode cf = i < 10 ? static_cast<KeyCode>(kCtrlF1 + i * 0x100) : (i == 10 ? kCtrlF11 : kCtrlF12);
    KeyCode af = i < 10 ? static_cast<KeyCode>(kAltF1 + i * 0x100) : (i == 10 ? kAltF11 : kAltF12);
    names.push_back({kFNames[i], f});
    names.push_back({kShiftFNames[i], sf});
    names.push_back({kCtrlFNames[i], cf});
    names.push_back({kAltFNames[i], af});
  }
  static const char* const kAltDigit[10] = {"Alt-0", "Alt-1", "Alt-2", "Alt-3", "Alt-4",
                                            "Alt-5", "Alt-6", "Alt-7", "Alt-8", "Alt-9"};
  for (int d = 0; d < 10; ++d) names.push_back({kAltDigit[d], AltDigit(d)});
  // Alt-letters by the rows of the PC keyboard.
  static const struct {
    const char* name;
    KeyCode code;
  } kAltLetters[] = {
      {"Alt-Q", kAltQ}, {"Alt-W", kAltW}, {"Alt-E", kAltE}, {"Alt-R", kAltR}, {"Alt-T", kAltT},
      {"Alt-Y", kAltY}, {"Alt-U", kAltU}, {"Alt-I", kAltI}, {"Alt-O", kAltO}, {"Alt-P", kAltP},
      {"Alt-A", kAltA}, {"Alt-S", kAltS}, {"Alt-D", kAltD}, {"Alt-F", kAltF}, {"Alt-G", kAltG},
      {"Alt-H", kAltH}, {"Alt-J", kAltJ}, {"Alt-K", kAltK}, {"Alt-L", kAltL}, {"Alt-Z", kAltZ},
      {"Alt-X", kAltX}, {"Alt-C", kAltC}, {"Alt-V", kAltV}, {"Alt-B", kAltB}, {"Alt-N", kAltN},
      {"Alt-M", kAltM},
  };
  for (const auto& a : kAltLetters) names.push_back({a.name, a.code});
  return names;
}

}  // namespace

const std::vector<KeyName>& KeyNames() {
  // Initialized once, even with concurrent first calls, and not changed afterwards, so the
  // returned reference stays valid while the program runs.
  static const std::vector<KeyName> names = BuildNames();
  return names;
}

// The whole name must match: "pgup" is found in the main table, "pageup" only among the aliases,
// and "Page" nowhere.
std::optional<KeyCode> KeyFromName(std::string_view name) {
  for (const auto& k : KeyNames())
    if (EqualNoCase(k.name, name)) return k.code;
  // A few spellings people use; Ctrl-J is what a terminal sends for Ctrl-Enter where it has no key of its
  // own.
  static const KeyName kAliases[] = {
      {"Escape", kEsc},      {"Return", kEnter},         {"Delete", kDel},
      {"Insert", kIns},      {"PageUp", kPgUp},          {"PageDown", kPgDn},
      {"BS", kBackspace},    {"Ctrl-PageUp", kCtrlPgUp}, {"Ctrl-PageDown", kCtrlPgDn},
      {"Ctrl-J", kCtrlEnter}};
  for (const auto& k : kAliases)
    if (EqualNoCase(k.name, name)) return k.code;
  // An empty result is how a key script learns that a token is no key name; it then stops with an
  // error.
  return std::nullopt;
}
