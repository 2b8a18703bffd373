// The bench's terminal stand-in answers the start-up questions as xterm does, however the bytes are split.
#include "support/xterm_stand_in.h"

#include <gtest/gtest.h>

namespace {

TEST(XtermStandIn, AnswersTheStartUpQuestionsAndNothingElse) {
  XtermStandIn xterm(80, 25, 9, 18);
  // The cursor-shape question split across two reads, then the attributes among drawing.
  EXPECT_EQ(xterm.Read("\x1b[?1049h\x1bP$q"), "");
  EXPECT_EQ(xterm.Read(" q\x1b\\\x1b[2J\x1b[c"), "\x1bP1$r2 q\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c");
  EXPECT_EQ(xterm.Read("\x1b[?2;1;0S"), "\x1b[?2;0;720;450S");
  // Window reports are off in xterm by default; drawing, colours and a lone Esc get no answer.
  EXPECT_EQ(xterm.Read("\x1b[16t\x1b[14t\x1b[18t\x1b[1;4H\x1b[92;44mHolovar\x1b"), "");
  EXPECT_EQ(xterm.Read("[c"), "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c");
}

}  // namespace
