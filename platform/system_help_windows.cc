/*
 * Fixed help text for the Windows console, returned as views of string literals, so the caller has
 * nothing to free.
 */
#include "platform/system_help.h"

std::string_view ConsoleHelp() {
  return "The console must be at least 80 x 23 (80 x 25 shows every row at once), in a\n"
         "font with the box-drawing characters (Consolas, Cascadia Mono, Lucida Console).\n"
         "EDQSR_CONSOLE=vt or EDQSR_CONSOLE=cells chooses escape sequences or the\n"
         "console's own cells. NO_COLOR=1 draws without colour.\n";
}

std::string_view ManualName() { return "edqsr.txt"; }
