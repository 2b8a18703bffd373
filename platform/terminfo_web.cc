#include "platform/terminfo.h"

// The page's terminal is always the same one, so its description is built in rather than looked up: it
// places the cursor and takes 256 colours (and every colour, which COLORTERM tells). Its keys are the
// xterm sequences the decoder's own tables know. Erasing is left to spaces: the frames come out the same
// wherever the terminal's erase takes the background colour or not.
TerminalDescription LoadTerminalDescription(const std::string&) {
  TerminalDescription d;
  d.found = true;
  d.cursorAddressing = true;
  d.colours = 256;
  return d;
}
