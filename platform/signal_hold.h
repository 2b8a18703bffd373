#pragma once
// Holds back the signals that end or stop the program (interrupt, terminate, hang-up, quit, suspend, the
// user and timer signals) for as long as the object lives, so a save is never cut off between its writes;
// a signal that came meanwhile is delivered when the object goes.
#include <memory>

class HoldEndingSignals {
 public:
  HoldEndingSignals();
  ~HoldEndingSignals();
  HoldEndingSignals(const HoldEndingSignals&) = delete;
  HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// A write past the process's file size limit then fails with an error ("File too large") instead of
// ending the program in the middle of a save. Nothing to do where the system has no such signal.
void IgnoreFileSizeLimitSignal();

// A write to a closed pipe then fails with an error (EPIPE), which the program reports, instead of ending
// it without a word. The terminal, once open, takes the signal back (see terminal.h). Nothing to do where
// the system has no such signal.
void IgnoreBrokenPipeSignal();
