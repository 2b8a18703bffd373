#include <signal.h>

#include "platform/signal_hold.h"

namespace {

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF})
    sigaddset(&set, sig);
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

HoldEndingSignals::~HoldEndingSignals() { sigprocmask(SIG_SETMASK, &saved_->mask, nullptr); }

void IgnoreFileSizeLimitSignal() { signal(SIGXFSZ, SIG_IGN); }
