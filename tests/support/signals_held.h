#pragma once
// Whether the signals that end the program are held back right now, as they must be during a save.
#ifdef _WIN32
#include "platform/signal_hold_windows.h"

// Windows: the console's control events wait for the hold instead.
inline bool EndingSignalsHeld() { return EndingEventsHeld(); }
#else
#include <signal.h>

inline bool EndingSignalsHeld() {
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, SIGINT) && sigismember(&now, SIGTERM) && sigismember(&now, SIGHUP);
}
#endif
