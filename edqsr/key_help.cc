#include "edqsr/key_help.h"

#include <algorithm>
#include <string>

#include "edqsr/key_reference.h"
#include "platform/key_codes.h"
#include "samp04/colours.h"
#include "samp04/text_util.h"

namespace {

constexpr KeyCode kHelpKey = kAltH;
constexpr int kBoxLeft = 1, kBoxRight = TextScreen::kCols, kBoxTop = 1, kBoxBottom = TextScreen::kRows;
// Two rows inside the box stay empty: a window of 23 rows leaves them out and shows every line.
constexpr int kRowsInside = kBoxBottom - kBoxTop - 3;
constexpr size_t kWidth = kBoxRight - kBoxLeft - 1;  // 78
constexpr size_t kKeysWidth = 22;
constexpr int kKeysFg = 14;  // yellow on the normal blue, as the screens' own key lines
constexpr char kTitle[] = " Keys (Alt-H) ";
constexpr char kCloses[] = " any key closes this ";
constexpr char kPages[] = " PgDn/PgUp: more, any other key closes this ";

}  // namespace

std::vector<std::string> KeyHelpLines(const std::vector<std::string_view>& screens) {
  std::vector<std::string> lines;
  for (std::string_view title : screens) {
    for (const ScreenKeys& s : KeyReference()) {
      if (s.screen != title) continue;
      if (!lines.empty()) lines.emplace_back();
      lines.emplace_back(" " + std::string(s.screen));
      for (const KeyHelp& k : s.keys) {
        std::string keys = "  " + std::string(k.keys);
        if (keys.size() + 1 >= kKeysWidth) {
          lines.push_back(keys);
          keys.clear();
        }
        keys.resize(kKeysWidth, ' ');
        const std::vector<std::string> action =
            WrapWords(k.action, kWidth - kKeysWidth - 1, kWidth - kKeysWidth - 1);
        for (size_t i = 0; i < action.size(); ++i)
          lines.push_back((i == 0 ? keys : std::string(kKeysWidth, ' ')) + action[i]);
      }
    }
  }
  return lines;
}

void ShowKeyHelp(Editor& ed) {
  TextScreen& s = ed.Screen();
  const TextScreen saved = s;
  const ScreenMode mode = ed.console.Mode();
  ed.console.SetMode(ScreenMode::kText);  // over the star map too: its picture comes back after
  const std::vector<std::string> lines = KeyHelpLines(ed.helpScreens);
  const int pages = std::max(1, static_cast<int>((lines.size() + kRowsInside - 1) / kRowsInside));
  int page = 0;
  ed.helpShown = true;
  for (;;) {
    NormalColours(s);
    s.ShowCursor(false);
    DrawDoubleBox(s, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight);
    s.Locate(kBoxTop, kBoxLeft + 2);
    s.Print(kTitle);
    s.Locate(kBoxBottom, kBoxLeft + 2);
    s.Print(pages > 1 ? kPages : kCloses);
    for (int r = 0; r < kBoxBottom - kBoxTop - 1; ++r) {
      const size_t i = static_cast<size_t>(page * kRowsInside + r);
      std::string line = r < kRowsInside && i < lines.size() ? lines[i].substr(0, kWidth) : "";
      line.resize(kWidth, ' ');
      s.Locate(kBoxTop + 1 + r, kBoxLeft + 1);
      // Headings and key names in the screens' key colour, what they do in the normal one.
      const bool heading = !line.empty() && line[0] == ' ' && line.size() > 1 && line[1] != ' ';
      s.Color(kKeysFg, kNormalBg);
      s.Print(heading ? line : line.substr(0, kKeysWidth));
      NormalColours(s);
      if (!heading) s.Print(line.substr(kKeysWidth));
    }
    // PgDn and PgUp page, and close nothing: a page too many is no reason to lose the keys.
    const KeyCode key = ed.console.WaitKey();
    if (key == kPgDn) {
      page = std::min(page + 1, pages - 1);
    } else if (key == kPgUp) {
      page = std::max(page - 1, 0);
    } else {
      break;
    }
  }
  ed.helpShown = false;
  s = saved;
  ed.console.SetMode(mode);
}

void InstallKeyHelp(Editor& ed) {
  ed.console.SetKeyHook([&ed](KeyCode key) {
    if (key != kHelpKey || ed.helpShown || ed.helpScreens.empty()) return false;
    ShowKeyHelp(ed);
    return true;
  });
}
