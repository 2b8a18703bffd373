/*
 * Fixed help text for POSIX systems; the views point at string literals, so they stay valid for
 * the whole run.
 */
#include "platform/system_help.h"

std::string_view ConsoleHelp() {
  // Adjacent literals join into one, so each line carries its own line end.
  return "The terminal must be at least 80 x 23 (80 x 25 shows every row at once).\n"
         "Where Ctrl-Enter arrives as Enter (rxvt-unicode, st, alacritty), press Ctrl-J.\n"
         "In rxvt-unicode, Alt-S (save) is taken by its scrollback search: set\n"
         "URxvt.perl-ext-common: default,-searchable-scrollback.\n"
         "st sends Ctrl-Home as Home: Up reaches the first design, Ctrl-Left lowers a\n"
         "count. NO_COLOR=1 draws without colour.\n";
}

std::string_view ManualName() { return "man edqsr"; }
