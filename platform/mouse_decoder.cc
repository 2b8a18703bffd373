#include "platform/mouse_decoder.h"

#include "platform/text_screen.h"

namespace {

constexpr std::string_view kIntroducer = "\x1b[<";
constexpr int kModifierBits = 4 | 8 | 16;

struct MouseKey {
  int button;
  KeyCode key;
};
// What each report stands for; the terminal keeps the rest (Shift with a button selects text there).
constexpr MouseKey kMouseKeys[] = {
    {0, kClick},  // left button pressed
    {64, kUp},    // wheel up
    {65, kDown},  // wheel down
};

}  // namespace

MouseReport DecodeMouse(std::string_view bytes, bool noMoreBytes) {
  MouseReport r;
  const size_t known = bytes.size() < kIntroducer.size() ? bytes.size() : kIntroducer.size();
  if (bytes.substr(0, known) != kIntroducer.substr(0, known)) return r;
  // A lone Esc (or Esc [) that stays alone is a key, not the start of a report.
  if (bytes.size() < kIntroducer.size()) {
    if (!noMoreBytes) r.status = MouseReport::kNeedMore;
    return r;
  }
  int values[3] = {0, 0, 0};
  int n = 0;
  bool digits = false;
  for (size_t i = kIntroducer.size(); i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9' && n < 3) {
      if (values[n] < 100000) values[n] = values[n] * 10 + (c - '0');
      digits = true;
    } else if (c == ';' && digits && n < 2) {
      ++n;
      digits = false;
    } else if ((c == 'M' || c == 'm') && digits && n == 2) {
      r.status = MouseReport::kReport;
      r.consumed = i + 1;
      r.button = values[0];
      r.col = values[1];
      r.row = values[2];
      r.release = c == 'm';
      return r;
    } else {
      // Not a report after all: the introducer and what came are dropped as one unknown sequence.
      r.status = MouseReport::kReport;
      r.consumed = i + 1;
      r.button = -1;
      return r;
    }
  }
  if (noMoreBytes) {
    r.status = MouseReport::kReport;
    r.consumed = bytes.size();
    r.button = -1;
    return r;
  }
  r.status = MouseReport::kNeedMore;
  return r;
}

KeyCode KeyOfMouse(const MouseReport& report) {
  if (report.status != MouseReport::kReport || report.release || report.button < 0) return 0;
  if (report.button & kModifierBits) return 0;
  for (const MouseKey& m : kMouseKeys)
    if (m.button == report.button) return m.key;
  return 0;
}

ScreenCell ScreenCellOf(const MouseReport& report, const ScreenView& view) {
  if (report.row < 1 || report.row > view.Rows() || report.col < 1 || report.col > TextScreen::kCols)
    return {};
  return {view.ScreenRow(report.row), report.col};
}
