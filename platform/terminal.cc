/*
 * Open throws instead of returning a terminal; ReadKey answers kEsc without waiting, and the
 * destructor goes through Restore, which sets a flag.
 */
#include "platform/terminal.h"

#include <stdexcept>

std::unique_ptr<Terminal> Terminal::Open() { throw std::runtime_error("the terminal is not available yet"); }
Terminal::Terminal() {}
Terminal::~Terminal() { Restore(); }
void Terminal::Restore() { restored_ = true; }
KeyCode Terminal::ReadKey() { return kEsc; }
void Terminal::Tone(int, int) {}
void Terminal::Present(ScreenMode, const TextScreen&, const GraphicsScreen&) {}
void Terminal::Pause(int) {}
