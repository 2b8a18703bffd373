#pragma once
// Whether the signals that end the program are held back right now, as they must be during a save.
#include <signal.h>

inline bool EndingSignalsHeld() {
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, SIGINT) && sigismember(&now, SIGTERM) && sigismember(&now, SIGHUP);
}
