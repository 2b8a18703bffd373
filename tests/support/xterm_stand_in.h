#pragma once
// The far end of a pseudo-terminal as xterm (VT420 mode, its window operations off as they are by default)
// answers the questions a program asks: primary device attributes, the cursor's shape (DECRQSS) and the
// graphics geometry, the text area in pixels (XTSMGRAPHICS). The window reports (CSI 14t, 16t, 18t) go
// unanswered. Everything else it reads as drawing. Other terminals' answers can be chosen instead.
#include <string>
#include <string_view>

class XtermStandIn {
 public:
  // Which terminal answers: xterm as above; xterm as a VT340 (with sixel pictures); mlterm (sixel, and
  // the cell and text area as window reports, no graphics geometry); Windows Terminal (sixel, the cell
  // as a window report only).
  enum class Flavour { kXterm, kXtermSixel, kMlterm, kWindowsTerminal };

  // A terminal of `cols` x `rows` cells, each `cellWidth` x `cellHeight` pixels.
  XtermStandIn(int cols = 80, int rows = 25, int cellWidth = 9, int cellHeight = 18,
               Flavour flavour = Flavour::kXterm)
      : cols_(cols), rows_(rows), cellWidth_(cellWidth), cellHeight_(cellHeight), flavour_(flavour) {}

  // Reads what the program sent (any split) and returns the answers to the questions completed in it.
  std::string Read(std::string_view bytes) {
    pending_.append(bytes);
    std::string answers;
    for (;;) {
      const size_t at = pending_.find('\x1b');
      if (at == std::string::npos) {
        pending_.clear();
        break;
      }
      pending_.erase(0, at);
      const size_t end = SequenceEnd();
      if (end == 0) break;  // incomplete: wait for the rest
      answers += AnswerTo(std::string_view(pending_).substr(0, end));
      pending_.erase(0, end);
    }
    return answers;
  }

 private:
  // The length of the escape sequence at the start of pending_, 0 while it is incomplete.
  size_t SequenceEnd() const {
    if (pending_.size() < 2) return 0;
    if (pending_[1] == 'P') {  // DCS ... ST
      const size_t st = pending_.find("\x1b\\", 2);
      return st == std::string::npos ? 0 : st + 2;
    }
    if (pending_[1] != '[') return 2;
    for (size_t i = 2; i < pending_.size(); ++i)
      if (pending_[i] >= 0x40 && pending_[i] <= 0x7e) return i + 1;
    return 0;
  }

  std::string AnswerTo(std::string_view s) const {
    auto n = [](int v) { return std::to_string(v); };
    const bool xterm = flavour_ == Flavour::kXterm || flavour_ == Flavour::kXtermSixel;
    if (s == "\x1b[c" || s == "\x1b[0c") {
      switch (flavour_) {
        case Flavour::kXterm:
          return "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
        case Flavour::kXtermSixel:
          return "\x1b[?63;1;2;4;6;9;15;16;17;18;21;22;28c";
        case Flavour::kMlterm:
          return "\x1b[?63;1;2;3;4;7;29c";
        case Flavour::kWindowsTerminal:
          return "\x1b[?61;4;6;7;14;21;22;23;24;28;32;42c";
      }
    }
    if (s == "\x1bP$q q\x1b\\") return "\x1bP1$r2 q\x1b\\";
    // The graphics geometry: the text area in pixels, width first.
    if (s == "\x1b[?2;1;0S" && xterm)
      return "\x1b[?2;0;" + n(cols_ * cellWidth_) + ";" + n(rows_ * cellHeight_) + "S";
    const bool mlterm = flavour_ == Flavour::kMlterm;
    if (s == "\x1b[16t" && (mlterm || flavour_ == Flavour::kWindowsTerminal))
      return "\x1b[6;" + n(cellHeight_) + ";" + n(cellWidth_) + "t";
    if (s == "\x1b[14t" && mlterm)
      return "\x1b[4;" + n(rows_ * cellHeight_) + ";" + n(cols_ * cellWidth_) + "t";
    if (s == "\x1b[18t" && mlterm) return "\x1b[8;" + n(rows_) + ";" + n(cols_) + "t";
    return "";
  }

  int cols_, rows_, cellWidth_, cellHeight_;
  Flavour flavour_;
  std::string pending_;
};
