#pragma once
// The terminal's own description (its terminfo entry), looked up by the name TERM gives.
#include <string>

#include "platform/terminfo_entry.h"

// The entry for `term` (the value of TERM) from the system's terminfo database; found is false when
// there is no such entry or it cannot be read. TERMINFO and TERMINFO_DIRS are honoured as the system's
// terminfo library honours them.
TerminalDescription LoadTerminalDescription(const std::string& term);
