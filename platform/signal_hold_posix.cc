/*
 * Blocks a set of signals in the constructor and puts the earlier mask back in the destructor; a
 * blocked signal stays pending in between.
 */
#include <signal.h>

#include "platform/signal_hold.h"

namespace {

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2, SIGALRM,
                  SIGVTALRM, SIGPROF, SIGPIPE})
    sigaddset(&set, sig);
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGIO
  sigaddset(&set, SIGIO);
#endif
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
  return set;
}

}  // namespace

struct HoldEndingSignals::Saved {
  sigset_t mask;
};

HoldEndingSignals::HoldEndingSignals() : saved_(std::make_unique<Saved>()) {
  sigset_t set = EndingSignals();
  sigprocmask(SIG_BLOCK, &set, &saved_->mask);
}

// Restoring the saved mask, rather than unblocking the set, lets holds nest: an inner one leaves
// the outer one's signals blocked.
HoldEndingSignals::~HoldEndingSignals() { sigprocmask(SIG_SETMASK, &saved_->mask, nullptr); }

void IgnoreFileSizeLimitSignal() { signal(SIGXFSZ, SIG_IGN); }

void IgnoreBrokenPipeSignal() { signal(SIGPIPE, SIG_IGN); }
