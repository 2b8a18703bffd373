#pragma once
// Between the console's control handler and the saves (Windows): the handler runs on a thread of its own.

// Marks the program as ending and returns once no save is under way; a save that would start later waits
// for ever, so the caller can restore the console and end the process without cutting one off.
void WaitUntilNoSaveRuns();

// True while a HoldEndingSignals lives (for tests).
bool EndingEventsHeld();
