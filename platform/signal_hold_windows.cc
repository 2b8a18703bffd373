#include "platform/signal_hold_windows.h"

#include <windows.h>

#include "platform/signal_hold.h"

namespace {

// Plain statics with static initialisers: ready before any constructor runs, on any thread.
SRWLOCK gLock = SRWLOCK_INIT;
CONDITION_VARIABLE gChanged = CONDITION_VARIABLE_INIT;
int gDepth = 0;
bool gEnding = false;

}  // namespace

struct HoldEndingSignals::Saved {};

HoldEndingSignals::HoldEndingSignals() {
  AcquireSRWLockExclusive(&gLock);
  while (gEnding) SleepConditionVariableSRW(&gChanged, &gLock, INFINITE, 0);
  ++gDepth;
  ReleaseSRWLockExclusive(&gLock);
}

HoldEndingSignals::~HoldEndingSignals() {
  AcquireSRWLockExclusive(&gLock);
  --gDepth;
  ReleaseSRWLockExclusive(&gLock);
  WakeAllConditionVariable(&gChanged);
}

bool EndingEventsHeld() {
  AcquireSRWLockShared(&gLock);
  bool held = gDepth > 0;
  ReleaseSRWLockShared(&gLock);
  return held;
}

void WaitUntilNoSaveRuns() {
  AcquireSRWLockExclusive(&gLock);
  gEnding = true;
  while (gDepth > 0) SleepConditionVariableSRW(&gChanged, &gLock, INFINITE, 0);
  ReleaseSRWLockExclusive(&gLock);
}

// Windows has no such signal: a write past a limit fails with an error of its own.
void IgnoreFileSizeLimitSignal() {}

// Windows has no such signal: a write to a closed pipe fails with an error.
void IgnoreBrokenPipeSignal() {}
