#include "platform/standard_streams.h"

#include <gtest/gtest.h>

namespace {

// Only a window made for this run alone, holding a message, waits for a key before it closes.
TEST(ClosingWait, OnlyAWindowOfItsOwnWithAMessageWaits) {
  struct Case {
    const char* what;
    ClosingFacts facts;
    bool waits;
  };
  const Case cases[] = {
      {"double-clicked, a message", {true, true, 1, false}, true},
      {"double-clicked, nothing printed", {false, true, 1, false}, false},
      {"started from a shell in the console", {true, true, 2, false}, false},
      {"input redirected", {true, false, 1, false}, false},
      {"no console list", {true, true, 0, false}, false},
      {"under wine in a terminal", {true, true, 1, true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(WaitBeforeClosing(c.facts), c.waits) << c.what;
}

}  // namespace
