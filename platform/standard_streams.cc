#include "platform/standard_streams.h"

bool WaitBeforeClosing(const ClosingFacts& facts) {
  return facts.printed && facts.inputIsConsole && facts.consoleProcesses == 1 && !facts.underWine;
}
