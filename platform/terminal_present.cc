// Presenting through escape sequences, the same wherever the terminal or console takes them.
#include <string>

#include "platform/mouse_decoder.h"
#include "platform/terminal.h"
#include "platform/terminfo.h"

void Terminal::SetSize(int cols, int rows) {
  caps_.cols = cols;
  caps_.rows = rows;
  tooSmall_ = !ScreenFits(cols, rows);
  renderer_.SetViewRows(ViewRows(rows));
  renderer_.SetTerminalSize(cols, rows);
}

KeyCode Terminal::MouseKey(const MouseReport& report) {
  const KeyCode key = KeyOfMouse(report);
  if (key == kClick) {
    clicked_ = ScreenCellOf(report, renderer_.View());
    if (mode_ != ScreenMode::kText || clicked_.row == 0) return 0;
  }
  return tooSmall_ ? 0 : key;
}

bool Terminal::NoteFrame(ScreenMode mode, const TextScreen& text) {
  bool modeChanged = mode != mode_ || !havePicture_;
  mode_ = mode;
  havePicture_ = true;
  text_ = text;
  return modeChanged;
}

void Terminal::RepaintSequences() {
  renderer_.Invalidate();
  graphicsRenderer_.Invalidate();
  noticeShown_ = tooSmall_;
  if (tooSmall_) {
    std::string notice = "\x1b[0m\x1b[?25l\x1b[2J";
    int row = 1;
    for (const std::string& line : SizeNoticeLines(caps_.cols, caps_.rows))
      notice += "\x1b[" + std::to_string(row++) + ";1H" + line;
    WriteAll(notice);
    return;
  }
  if (!havePicture_) return;
  if (mode_ == ScreenMode::kText) {
    WriteAll(renderer_.Render(text_));
  } else {
    WriteAll("\x1b[?25l" + graphicsRenderer_.RenderAgain(caps_));
  }
}

bool Terminal::PresentSequences(ScreenMode mode, bool modeChanged, const TextScreen& text,
                                const GraphicsScreen& graphics) {
  if (tooSmall_) {
    if (mode == ScreenMode::kGraphics) graphicsRenderer_.Keep(graphics);
    if (!noticeShown_) Repaint();
    return false;
  }
  if (mode == ScreenMode::kText) {
    // Back from graphics the terminal shows none of the text screen.
    if (modeChanged) renderer_.Invalidate();
    std::string frame = renderer_.Render(text);
    if (!frame.empty()) WriteAll(frame);
    return true;
  }
  // Into graphics the terminal shows none of the picture; after that only what changed is sent.
  if (modeChanged) graphicsRenderer_.Invalidate();
  std::string frame = graphicsRenderer_.Render(graphics, caps_);
  // The cursor is hidden on the way in and stays hidden while the picture shows.
  if (!frame.empty()) WriteAll(modeChanged ? "\x1b[?25l" + frame : frame);
  return false;
}

// What the terminal's entry and the environment decide, the same for every terminal the program draws on.
void Terminal::Describe(const TerminalEnvironment& environment, const TerminalDescription& description) {
  keys_ = description.keys;
  keyRules_ = DecideKeyRules(environment);
  keyState_.altAsEighthBit = keyRules_.altAsEighthBit;
  caps_.erasesInBackground = description.erasesInBackground;
  DisplayFacts facts;
  facts.display = Display::kTerminal;
  facts.environment = environment;
  facts.entryFound = description.found;
  facts.entryColours = description.colours;
  caps_.colours = DecideColourDepth(facts);
  caps_.trueColour = caps_.colours == ColourDepth::kTrue;
  caps_.glyphs = DecideGlyphSet(facts);
  titles_ = DecideWindowTitle(facts);
  renderer_.SetOutput(caps_.colours, caps_.glyphs);
  renderer_.SetErasesInBackground(caps_.erasesInBackground);
  UpdateSize();
}
