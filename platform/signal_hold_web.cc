#include "platform/signal_hold.h"

// A page has no signals: nothing can end the program between the writes of a save but the tab's closing,
// which no program can hold back.
struct HoldEndingSignals::Saved {};

HoldEndingSignals::HoldEndingSignals() {}

HoldEndingSignals::~HoldEndingSignals() {}

void IgnoreFileSizeLimitSignal() {}

// The page has no such signal: a write to a closed stream fails with an error.
void IgnoreBrokenPipeSignal() {}
