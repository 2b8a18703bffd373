// edqsr-keyprobe LOG: the editor's own terminal setup and key decoder in a window of its own, for the
// real-terminal kit. Shows a screen, then writes one line per key to LOG: the key code in hex and the
// bytes the terminal sent for it (a C string), with "joined" where they came in one read with the previous
// key's. "ready TERM" is the first line once the screen is up.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/terminal.h"

namespace {

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Three octal digits: unlike \x, an escape that cannot swallow the character after it.
      char oct[8];
      std::snprintf(oct, sizeof oct, "\\%03o", c);
      out += oct;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: edqsr-keyprobe LOG\n", stderr);
    return 2;
  }
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = Terminal::Open();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "edqsr-keyprobe: %s\n", e.what());
    return 1;
  }
  std::string pending;  // bytes since the last key
  bool joined = false;  // the key's bytes came with the previous key's
  terminal->SetInputTap([&](std::string_view bytes, bool withPrevious) {
    if (pending.empty()) joined = withPrevious;
    pending.append(bytes);
  });
  Console console(*terminal, *terminal, *terminal);
  TextScreen& s = console.Text();
  s.Color(15, 1);
  s.Cls();
  s.Print("Key probe: every key is logged");
  std::ofstream log(argv[1]);
  // Written just before the first frame goes out (it goes out inside WaitKey); the kit waits a moment.
  const char* term = std::getenv("TERM");
  log << "ready " << (term ? term : "") << "\n" << std::flush;
  for (;;) {
    KeyCode k = console.WaitKey();
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", k);
    log << hex << " \"" << Escaped(pending) << "\"" << (joined ? " joined" : "") << "\n" << std::flush;
    pending.clear();
    s.Locate(3, 1);
    s.Print(std::string("Last key ") + hex + "      ");
  }
}
