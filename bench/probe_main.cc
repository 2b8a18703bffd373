// edqsr_probe: the whole-program measurements that bench/run prints.
//   script N                   a key script: Enter, then N keys of moves, edits and sorts in the planet list
//   sink DIR SAVE              the program in this process, its frames sent to a counting sink
//   spawn RUNS DIR BIN ARGS..  wall time from exec to exit of a program, median and best of RUNS
//   frames DIR SAVE [show]     full repaints, typing and the star map's pointer, each against its limit
//                              (show: the frames over their limit and the worst, with their bytes and
//                              the limit's own)
//   map DIR SAVE MODE DOWNS    the star map with DOWNS pointer moves, rendered (for callgrind)
//   game DIR PLANETS           a demo game directory whose SAVE1.GAM has that many planets
//   ptybytes DIR BIN SAVE COLS ROWS TC   bytes per frame in a terminal of that size, key to last byte
//   ptysixel DIR BIN SAVE TERMINAL   star-map pointer moves in a pty answering as xterm, mlterm or
//                              windows-terminal does, with sixel pictures
//   ptykeys DIR PREFIX REPEAT N COMMAND...   COMMAND in a pty: the PREFIX keys, then N of REPEAT (cycled)
//   pty DIR BIN SAVE RUNS      the real program in a pseudo-terminal: first frame (RUNS starts), bytes per
//                              key, idle wake-ups, peak memory
// Figures are printed as name=value lines for bench/run to lay out.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/editor.h"
#include "edqsr/program_exit.h"
#include "edqsr/start_up.h"
#include "platform/files.h"
#include "platform/graphics_render.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/terminal_render.h"
#include "support/terminal_model.h"
#include "support/xterm_stand_in.h"
#include "tools/demo_content.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// ---- the replay script ----

struct Step {
  const char* text;  // script text
  int keys;          // keys it stands for
  int weight;
};

// Moves, edits and sorts in the planet list; no save (the disk is not what is measured), no star map.
const Step kSteps[] = {
    {"Down", 1, 200},
    {"Up", 1, 120},
    {"PgDn", 1, 30},
    {"PgUp", 1, 30},
    {"Home", 1, 10},
    {"End", 1, 10},
    {"Left", 1, 15},
    {"Right", 1, 15},
    {"Tab", 1, 30},
    {"Ctrl-PgUp", 1, 5},
    {"Ctrl-PgDn", 1, 5},
    {"Ctrl-Left", 1, 5},
    {"Ctrl-Right", 1, 5},
    {"Alt-0", 1, 6},
    {"Alt-1", 1, 6},
    {"Alt-2", 1, 6},
    {"Alt-3", 1, 6},
    {"Alt-4", 1, 4},
    {"Alt-5", 1, 4},
    {"Alt-6", 1, 4},
    {"Alt-7", 1, 4},
    {"Alt-8", 1, 4},
    {"Alt-9", 1, 4},
    {"F1", 1, 20},
    {"F2", 1, 20},
    {"F3", 1, 15},
    {"F4", 1, 15},
    {"F5", 1, 15},
    {"F6", 1, 10},
    {"F11", 1, 10},
    {"F12", 1, 10},
    {"Del", 1, 10},
    {"Shift-F10", 1, 5},
    {"\"3\"", 1, 10},
    {"\"0\"", 1, 5},
    {"Alt-C", 1, 8},
    {"Alt-V", 1, 8},
    {"Alt-D", 1, 4},
    {"Alt-Q", 1, 4},
    {"Ctrl-F11", 1, 3},
    {"Ctrl-F6", 1, 2},
    {"Alt-F6", 1, 2},
    {"\"!\"", 1, 3},
    {"\"*\"", 1, 5},
    {"\"p\" Ctrl-Y \"250\" Enter", 6, 20},
    {"F9 Ctrl-Y \"12\" Enter", 5, 8},
    {"Ctrl-Enter Ctrl-Y \"Vastrel\" Enter", 10, 5},
};

std::string ReplayScript(int keys) {
  std::vector<int> weights;
  for (const Step& s : kSteps) weights.push_back(s.weight);
  std::minstd_rand random(20261222);
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::string script = "Enter  # into the planet list\n";
  int made = 0, onLine = 0;
  while (made < keys) {
    const Step& s = kSteps[pick(random)];
    if (made + s.keys > keys) continue;
    script += s.text;
    made += s.keys;
    script += ++onLine % 12 == 0 ? '\n' : ' ';
  }
  return script + "\n";
}

// ---- the program in this process ----

// Renders every frame as the terminal would and counts the bytes: bytes[0] is the first frame, bytes[k]
// what the terminal receives after key k (1-based).
class CountingSink : public Presenter {
 public:
  CountingSink(const ScriptedKeyboard& keys, bool trueColour) : keys_(keys), renderer_(trueColour) {}
  void Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen&) override {
    if (mode != ScreenMode::kText) return;
    size_t n = renderer_.Render(text).size();
    size_t key = keys_.Read();  // keys read so far: this frame answers the last of them
    if (bytes.size() <= key) bytes.resize(key + 1, 0);
    bytes[key] += n;
  }
  std::vector<size_t> bytes;  // [0]: the first frame; [k]: after key k

 private:
  const ScriptedKeyboard& keys_;
  TextFrameRenderer renderer_;
};

void RunProgram(Console& console, const std::string& save) {
  Editor ed(console, SystemFileSystem());
  const MenuActions actions = EditorMenu();
  try {
    StartUp(ed, save, actions);
  } catch (const KeysExhausted&) {
  } catch (const ProgramExit&) {
  }
}

std::vector<size_t> SinkBytes(const std::vector<KeyCode>& keys, const std::string& save, bool trueColour) {
  ScriptedKeyboard keyboard(keys);
  CountingSpeaker speaker;
  CountingSink sink(keyboard, trueColour);
  Console console(keyboard, speaker, sink);
  RunProgram(console, save);
  sink.bytes.resize(keys.size() + 1, 0);
  return sink.bytes;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Spread {
  double mean = 0;
  size_t max = 0;
};
Spread Of(const std::vector<size_t>& bytes, size_t first, size_t last) {
  Spread s;
  for (size_t k = first; k <= last; ++k) {
    s.mean += static_cast<double>(bytes[k]);
    s.max = std::max(s.max, bytes[k]);
  }
  s.mean /= static_cast<double>(last - first + 1);
  return s;
}

int Sink(const std::string& save) {
  // Enter, 107 Downs from the first planet to the last, then keys that change nothing.
  std::vector<KeyCode> keys = {kEnter};
  for (int i = 0; i < 107; ++i) keys.push_back(kDown);
  const KeyCode idle[] = {kDown, '*', '(', kAltZ, kHome, kUp, kCtrlPgUp};  // Home moves; the rest do not
  keys.insert(keys.end(), std::begin(idle), std::end(idle));
  for (bool trueColour : {false, true}) {
    const char* prefix = trueColour ? "sink_truecolour" : "sink";
    std::vector<size_t> b = SinkBytes(keys, save, trueColour);
    // Key k (2-108) moves the cursor to position k; 24, 47, 70 and 93 begin a page.
    std::vector<size_t> inPage, newPage;
    for (size_t k = 2; k <= 108; ++k) ((k - 1) % 23 == 0 ? newPage : inPage).push_back(b[k]);
    Spread in = Of(inPage, 0, inPage.size() - 1), page = Of(newPage, 0, newPage.size() - 1);
    Spread all = Of(b, 2, 108);
    size_t idleMax = 0;
    for (size_t k = 109; k < b.size(); ++k)
      if (keys[k - 1] != kHome) idleMax = std::max(idleMax, b[k]);
    std::printf("%s_first_frame_bytes=%zu\n%s_planet_screen_bytes=%zu\n", prefix, b[0], prefix, b[1]);
    std::printf("%s_down_mean_bytes=%.0f\n%s_down_in_page_max_bytes=%zu\n%s_down_new_page_max_bytes=%zu\n",
                prefix, all.mean, prefix, in.max, prefix, page.max);
    std::printf("%s_unchanged_max_bytes=%zu\n", prefix, idleMax);
  }

  KeyScript replay = ParseKeyScript(ReplayScript(100000));
  if (!replay.error.empty()) {
    std::fprintf(stderr, "edqsr_probe: %s\n", replay.error.c_str());
    return 1;
  }
  double start = CpuSeconds();
  std::vector<size_t> b = SinkBytes({kEnter}, save, false);
  double base = CpuSeconds() - start;
  start = CpuSeconds();
  b = SinkBytes(replay.keys, save, false);
  double all = CpuSeconds() - start;
  Spread mix = Of(b, 2, b.size() - 1);
  const double perKey = (all - base) / static_cast<double>(replay.keys.size() - 1) * 1e6;
  std::printf("sink_replay_keys=%zu\nsink_replay_cpu_us_per_key=%.2f\nsink_replay_mean_bytes=%.0f\n",
              replay.keys.size() - 1, perKey, mix.mean);
  return 0;
}

// ---- frames against their limit ----

// What a frame must send at the least, from the terminal as the frames before it left it (its cells, its
// cursor and the colours in force): the cells that visibly change (blanks by background only), each run
// reached by the shortest cursor move, colours set only where they change (one SGR with just the changed
// parameters, each colour in its shortest exact form; a blank's sequence also carrying the colours of the
// text after it), glyphs as UTF-8, blank runs as an erase where the terminal erases in the background and
// that is shorter, and the cursor put back. From nothing every cell is written, after a reset of the
// attributes in force. The limit's own bytes are played as a frame to check that they show the picture.

// The entry of the 256-colour table that is exactly a direct colour, or -1. Entries 16-21 do not count:
// themes redefine them.
int Entry256(int colour) {
  static constexpr int kLevel[6] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    for (int i = 0; i < 6; ++i)
      if (kLevel[i] == v) return i;
    return -1;
  };
  const int r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  if (r == g && g == b && r >= 8 && r <= 238 && (r - 8) % 10 == 0) return 232 + (r - 8) / 10;
  const int n =
      level(r) < 0 || level(g) < 0 || level(b) < 0 ? -1 : 16 + 36 * level(r) + 6 * level(g) + level(b);
  return n >= 22 ? n : -1;
}

// The shortest SGR parameters for a model colour (-1 the default, 0-15 in PC order, else direct: as its
// entry of the 256-colour table where one is exactly it).
std::string ColourParams(int colour, bool foreground) {
  if (colour >= 0x1000000) {
    const std::string direct = std::string(foreground ? "38;2;" : "48;2;") +
                               std::to_string((colour >> 16) & 255) + ";" +
                               std::to_string((colour >> 8) & 255) + ";" + std::to_string(colour & 255);
    const int entry = Entry256(colour);
    const std::string indexed = std::string(foreground ? "38;5;" : "48;5;") + std::to_string(entry);
    return entry >= 0 && indexed.size() < direct.size() ? indexed : direct;
  }
  if (colour < 0) return foreground ? "39" : "49";
  const int ansi = ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);  // the model numbers as the PC
  return std::to_string((foreground ? 30 : 40) + (colour >= 8 ? 60 : 0) + ansi);
}

bool BlankGlyph(const std::string& g) { return g == " " || g == "\xc2\xa0"; }

bool LooksSame(const ModelCell& a, const ModelCell& b) {
  if (BlankGlyph(a.glyph) && BlankGlyph(b.glyph)) return a.bg == b.bg;
  return a == b;
}

// `form`, where given, receives the bytes the limit counts: a frame that shows `after` from `before`.
size_t Limit(const TerminalModel* before, const TerminalModel& after, int rows, int cols, bool bce,
             std::string* form = nullptr) {
  // From nothing every cell is written, so no clear is needed (FullLimit weighs one).
  std::string bytes;
  // `before` is the terminal as the frames sent so far left it: its cursor and pen are where they are.
  int atRow = before ? before->CursorRow() : 0, atCol = before ? before->CursorCol() : 0;
  bool penKnown = before != nullptr;
  ModelCell pen = before ? before->Pen() : ModelCell{};
  auto changed = [&](int r, int c) { return !(before && LooksSame(before->At(r, c), after.At(r, c))); };
  // For a blank at (r, c): the next changed cell that is not a blank, where every changed cell up to it is
  // a blank in the same background and it is in that background too; its colours can go in the blank's
  // sequence.
  auto textAfter = [&](int r, int c) -> const ModelCell* {
    const int bg = after.At(r, c).bg;
    for (int rr = r, cc = c + 1; rr <= rows; ++rr, cc = 1) {
      for (; cc <= cols; ++cc) {
        if (!changed(rr, cc)) continue;
        const ModelCell& x = after.At(rr, cc);
        if (x.bg != bg) return nullptr;
        if (!BlankGlyph(x.glyph)) return &x;
      }
    }
    return nullptr;
  };
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols;) {
      const ModelCell& cell = after.At(r, c);
      if (!changed(r, c)) {
        ++c;
        continue;
      }
      std::string move;
      AppendCursorMove(move, atRow, atCol, r, c);
      bytes += move;
      const bool blank = BlankGlyph(cell.glyph);
      // From nothing the attributes in force are unknown (bold, underline, reverse...): the first
      // colours come after a reset.
      std::string params = penKnown ? "" : "0";
      auto add = [&](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
      const bool newBg = !penKnown || pen.bg != cell.bg;
      // A blank shows no foreground: where it needs a sequence anyway, that can set the text's after it.
      const ModelCell* text = blank ? (newBg ? textAfter(r, c) : nullptr) : &cell;
      if (text && (!penKnown || pen.fg != text->fg)) add(ColourParams(text->fg, true));
      if (newBg) add(ColourParams(cell.bg, false));
      if (text && penKnown && pen.blink != text->blink) add(text->blink ? "5" : "25");
      if (!params.empty()) {
        bytes += "\x1b[" + params + "m";
      }
      pen.bg = cell.bg;
      if (text) pen.fg = text->fg, pen.blink = text->blink;
      penKnown = true;
      if (blank) {
        // The run goes on over blanks that are already right, up to its last changed cell.
        int end = c, last = c;
        for (; end <= cols && BlankGlyph(after.At(r, end).glyph) && after.At(r, end).bg == cell.bg; ++end)
          if (changed(r, end)) last = end;
        end = last + 1;
        const size_t n = size_t(end - c);
        // An erase leaves the cursor where it is: against the spaces it costs the longer move on to the
        // next changed cell of the row, if any.
        int next = end;
        while (next <= cols && !changed(r, next)) ++next;
        std::string erase = "\x1b[" + (n > 1 ? std::to_string(n) : std::string()) + "X", onward, past;
        if (next <= cols) {
          AppendCursorMove(onward, r, c, r, next);
          AppendCursorMove(past, r, end, r, next);
        }
        const bool erases = bce && erase.size() + onward.size() < n + past.size();
        if (erases) {
          bytes += erase;
        } else {
          bytes.append(n, ' ');
        }
        atRow = r;
        atCol = erases ? c : end > cols ? 0 : end;
        c = end;
        continue;
      }
      bytes += cell.glyph;
      atRow = r;
      atCol = c == cols ? 0 : c + 1;
      ++c;
    }
  }
  if (after.CursorVisible()) {
    std::string move;
    AppendCursorMove(move, atRow, atCol, after.CursorRow(), after.CursorCol());
    bytes += move;
  }
  // The cursor shown or hidden (from nothing its state is unknown), and a shown one given its shape.
  if (after.CursorVisible() && (!before || !before->CursorVisible())) bytes += "\x1b[4 q";
  if (!before || before->CursorVisible() != after.CursorVisible())
    bytes += after.CursorVisible() ? "\x1b[?25h" : "\x1b[?25l";
  const size_t cost = bytes.size();
  if (form) *form = std::move(bytes);
  return cost;
}

// The full limit: the cells that changed as above, or, where the terminal is exactly the screen's size
// and erases in the background, a clear in the commonest background and the cells that differ from it.
size_t FullLimit(const TerminalModel* before, const TerminalModel& after, int rows, int cols, bool bce,
                 bool exactSize, std::string* form = nullptr) {
  size_t limit = Limit(before, after, rows, cols, bce, form);
  if (!bce || !exactSize) return limit;
  std::map<int, int> blanks;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      if (BlankGlyph(after.At(r, c).glyph)) ++blanks[after.At(r, c).bg];
  if (blanks.empty()) return limit;
  const int bg = std::max_element(blanks.begin(), blanks.end(), [](auto& a, auto& b) {
                   return a.second < b.second;
                 })->first;
  const std::string sgr = bg < 0 ? "0" : (before ? "" : "0;") + ColourParams(bg, false);
  TerminalModel cleared(cols, rows, true);
  if (before) cleared.SetPen(before->Pen());
  cleared.Play("\x1b[" + sgr + "m\x1b[2J");
  if (before)
    cleared.Play("\x1b[" + std::to_string(before->CursorRow()) + ";" + std::to_string(before->CursorCol()) +
                 "H" + (before->CursorVisible() ? "\x1b[?25h" : "\x1b[?25l"));
  // The colour for the clear, and the clear.
  std::string cells;
  Limit(&cleared, after, rows, cols, bce, &cells);
  std::string clearedForm = "\x1b[" + sgr + "m\x1b[2J" + cells;
  // From nothing the cursor's state is unknown: showing or hiding it always counts.
  if (!before && cleared.CursorVisible() == after.CursorVisible())
    clearedForm += after.CursorVisible() ? "\x1b[?25h" : "\x1b[?25l";
  const size_t viaClear = clearedForm.size();
  if (viaClear >= limit) return limit;
  if (form) *form = std::move(clearedForm);
  return viaClear;
}

// The picture a terminal shows for a screen: a complete frame played into a model terminal.
std::unique_ptr<TerminalModel> Picture(ScreenMode mode, const TextScreen& text,
                                       const GraphicsScreen& graphics, const TerminalCaps& caps) {
  // A terminal that erases in the background, as the frame is meant for, where the caps say so.
  auto model = std::make_unique<TerminalModel>(caps.cols, caps.rows, caps.erasesInBackground);
  if (mode == ScreenMode::kText) {
    TextFrameRenderer r(caps.trueColour);
    model->Play(r.Render(text));
  } else {
    // The presenter hides the cursor on the way into the picture.
    model->Play("\x1b[?25l" + RenderGraphicsFrame(graphics, caps));
  }
  return model;
}

// Every frame of a run as the terminal presenter would send it, with its limit.
class FramePresenter : public Presenter {
 public:
  FramePresenter(const ScriptedKeyboard& keys, const TerminalCaps& caps, bool withLimits,
                 bool keepBytes = false)
      : keys_(keys),
        keepBytes_(keepBytes),
        caps_(caps),
        text_(caps.trueColour),
        limits_(withLimits),
        shown_(caps.cols, caps.rows, caps.erasesInBackground) {
    text_.SetErasesInBackground(caps.erasesInBackground);
    text_.SetTerminalSize(caps.cols, caps.rows);
  }
  struct Frame {
    size_t key;  // keys read before it
    ScreenMode mode;
    size_t bytes, limit;
    std::string sent, form;  // where kept: the bytes sent and the limit's own
  };
  void Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) override {
    const bool changed = mode != mode_;
    mode_ = mode;
    std::string out;
    if (mode == ScreenMode::kText) {
      if (changed) text_.Invalidate();
      out = text_.Render(text);
    } else {
      if (changed) graphics_.Invalidate();
      // As the terminal presenter sends it: the cursor hidden on the way in.
      out = (changed ? "\x1b[?25l" : "") + graphics_.Render(graphics, caps_);
    }
    size_t limit = 0;
    std::string form;
    if (limits_) {
      auto picture = Picture(mode, text, graphics, caps_);
      // From the terminal as the frames so far left it (its cells are those of the last picture).
      const bool fromNothing = changed || !last_;
      limit = FullLimit(fromNothing ? nullptr : &shown_, *picture, caps_.rows, caps_.cols,
                        caps_.erasesInBackground, mode == ScreenMode::kText, &form);
      // The limit's own bytes are a frame too: from the same terminal they must show the same picture.
      TerminalModel viaLimit = shown_;
      viaLimit.Play(form);
      const bool right = viaLimit.CursorVisible() == picture->CursorVisible() &&
                         (!picture->CursorVisible() || (viaLimit.CursorRow() == picture->CursorRow() &&
                                                        viaLimit.CursorCol() == picture->CursorCol())) &&
                         CellsShownWrong(viaLimit, *picture) == 0;
      limitsShownWrong += !right;
      last_ = std::move(picture);
    }
    frames.push_back({keys_.Read(), mode, out.size(), limit, keepBytes_ ? out : "", keepBytes_ ? form : ""});
    if (limits_) {
      // The frames played one after another show what a complete frame shows.
      shown_.Play(out);
      wrongCells += CellsShownWrong(shown_, *last_);
    }
  }
  void Pause(int) override {}
  std::vector<Frame> frames;
  size_t wrongCells = 0;
  size_t limitsShownWrong = 0;  // frames whose limit's own bytes would show something else

 private:
  // The cells of the terminal's size that `shown` shows otherwise than `meant`.
  size_t CellsShownWrong(const TerminalModel& shown, const TerminalModel& meant) const {
    size_t wrong = 0;
    for (int r = 1; r <= caps_.rows; ++r)
      for (int c = 1; c <= caps_.cols; ++c) wrong += !LooksSame(shown.At(r, c), meant.At(r, c));
    return wrong;
  }

  const ScriptedKeyboard& keys_;
  bool keepBytes_;
  TerminalCaps caps_;
  TextFrameRenderer text_;
  GraphicsFrameRenderer graphics_;
  bool limits_;
  ScreenMode mode_ = ScreenMode::kText;
  std::unique_ptr<TerminalModel> last_;
  TerminalModel shown_;
};

std::vector<FramePresenter::Frame> RunFrames(const std::vector<KeyCode>& keys, const std::string& save,
                                             const TerminalCaps& caps, bool withLimits,
                                             size_t* wrongCells = nullptr, bool keepBytes = false,
                                             size_t* limitsWrong = nullptr) {
  ScriptedKeyboard keyboard(keys);
  CountingSpeaker speaker;
  FramePresenter presenter(keyboard, caps, withLimits, keepBytes);
  Console console(keyboard, speaker, presenter);
  RunProgram(console, save);
  if (wrongCells) *wrongCells = presenter.wrongCells;
  if (limitsWrong) *limitsWrong += presenter.limitsShownWrong;
  return presenter.frames;
}

// The frame that answers key k (the last one presented before key k + 1 was read).
FramePresenter::Frame After(const std::vector<FramePresenter::Frame>& frames, size_t k) {
  FramePresenter::Frame f{k, ScreenMode::kText, 0, 0, "", ""};
  for (const auto& x : frames)
    if (x.key == k)
      f.bytes += x.bytes, f.limit += x.limit, f.mode = x.mode, f.sent += x.sent, f.form += x.form;
  return f;
}

constexpr int kMapDowns = 20;

// Enter the planet list, type a population, open the map, move its pointer, leave it, back to the menu.
std::vector<KeyCode> TourKeys(size_t& typedFrom, size_t& mapAt) {
  std::vector<KeyCode> keys = {kEnter, 'p', kCtrlY};
  typedFrom = keys.size() + 1;
  keys.insert(keys.end(), {'2', '5', '0', kEnter, kAltM});
  mapAt = keys.size();
  for (int i = 0; i < kMapDowns; ++i) keys.push_back(kDown);
  keys.insert(keys.end(), {kEsc, kEsc});
  return keys;
}

// Bytes for reading: controls escaped, UTF-8 as it is.
std::string Readable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out;
}

// `show`: the frames over their limit and the worst, their bytes and the limit's own, for reading.
int Frames(const std::string& save, bool show) {
  size_t typedFrom = 0, mapAt = 0;
  const std::vector<KeyCode> keys = TourKeys(typedFrom, mapAt);
  auto ratio = [](size_t bytes, size_t limit) { return limit ? double(bytes) / double(limit) : 0.0; };
  for (bool bce : {true, false}) {
    TerminalCaps caps;
    caps.erasesInBackground = bce;
    size_t wrong = 0;
    const auto f = RunFrames(keys, save, caps, true, &wrong);
    const char* p = bce ? "frames_bce" : "frames_nobce";
    std::printf("%s_cells_shown_wrong=%zu\n", p, wrong);
    const auto first = After(f, 0), outOfMap = After(f, mapAt + kMapDowns + 1), menu = After(f, keys.size());
    std::printf("%s_first_frame_bytes=%zu\n%s_first_frame_limit=%zu\n%s_first_frame_ratio=%.2f\n", p,
                first.bytes, p, first.limit, p, ratio(first.bytes, first.limit));
    std::printf("%s_out_of_map_bytes=%zu\n%s_out_of_map_limit=%zu\n%s_out_of_map_ratio=%.2f\n", p,
                outOfMap.bytes, p, outOfMap.limit, p, ratio(outOfMap.bytes, outOfMap.limit));
    std::printf("%s_back_to_menu_bytes=%zu\n%s_back_to_menu_limit=%zu\n%s_back_to_menu_ratio=%.2f\n", p,
                menu.bytes, p, menu.limit, p, ratio(menu.bytes, menu.limit));
    size_t typed = 0, typedLimit = 0;
    for (size_t k = typedFrom; k < typedFrom + 3; ++k)
      typed += After(f, k).bytes, typedLimit += After(f, k).limit;
    std::printf("%s_typing_bytes=%.1f\n%s_typing_limit=%.1f\n%s_typing_ratio=%.2f\n", p, typed / 3.0, p,
                typedLimit / 3.0, p, ratio(typed, typedLimit));
    // The map's pointer in glyph cells on the same terminal.
    size_t moved = 0, movedLimit = 0, movedMax = 0;
    for (size_t k = mapAt + 1; k <= mapAt + kMapDowns; ++k) {
      const auto m = After(f, k);
      moved += m.bytes, movedLimit += m.limit, movedMax = std::max(movedMax, m.bytes);
    }
    std::printf(
        "%s_map_glyph_down_mean_bytes=%.0f\n%s_map_glyph_down_max_bytes=%zu\n"
        "%s_map_glyph_down_limit=%.0f\n%s_map_glyph_down_ratio=%.2f\n",
        p, double(moved) / kMapDowns, p, movedMax, p, double(movedLimit) / kMapDowns, p,
        ratio(moved, movedLimit));
  }
  // Every frame of the tour and of a walk through the other screens against its full limit: the worst
  // text frame and the worst map frame.
  {
    const std::vector<KeyCode> walk = {kEnter, kDown, kDown, kDown, kAlt2, kAlt3, kEsc,  kF1, kDown,
                                       kDown,  kDown, kEsc,  kF2,   kDown, kDown, kDown, kUp, kEsc};
    for (bool bce : {true, false}) {
      for (bool tc : {false, true}) {
        TerminalCaps caps;
        caps.erasesInBackground = bce;
        caps.trueColour = tc;
        caps.colours = tc ? ColourDepth::kTrue : ColourDepth::k16;
        struct Worst {
          double ratio = 0;
          size_t bytes = 0, limit = 0;
          std::string sent, form, where;
        } worst[2];
        size_t count = 0, limitsWrong = 0;
        for (const std::vector<KeyCode>* list : {&keys, &walk}) {
          const auto f = RunFrames(*list, save, caps, true, nullptr, show, &limitsWrong);
          for (size_t k = 0; k <= list->size(); ++k) {
            const auto x = After(f, k);
            if (x.bytes == 0) continue;
            ++count;
            const double r = x.limit ? double(x.bytes) / double(x.limit) : 99;
            if (show && x.bytes > x.limit)
              std::printf("# over: %s %s key %zu: %zu B for %zu\n#   sent  %s\n#   limit %s\n",
                          (std::string(bce ? "bce" : "nobce") + (tc ? " tc" : "")).c_str(),
                          list == &keys ? "tour" : "walk", k, x.bytes, x.limit, Readable(x.sent).c_str(),
                          Readable(x.form).c_str());
            Worst& w = worst[x.mode == ScreenMode::kGraphics];
            if (r > w.ratio)
              w = {r,       x.bytes,
                   x.limit, x.sent,
                   x.form,  std::string(list == &keys ? "tour" : "walk") + " key " + std::to_string(k)};
          }
        }
        const std::string p = std::string("frames_") + (bce ? "bce" : "nobce") + (tc ? "_truecolour" : "");
        if (show)
          for (int g = 0; g < 2; ++g)
            std::printf("# %s worst %s frame (%s): %zu B for %zu\n#   sent  %s\n#   limit %s\n", p.c_str(),
                        g ? "map" : "text", worst[g].where.c_str(), worst[g].bytes, worst[g].limit,
                        Readable(worst[g].sent).c_str(), Readable(worst[g].form).c_str());
        std::printf("%s_frames=%zu\n%s_limits_shown_wrong=%zu\n", p.c_str(), count, p.c_str(), limitsWrong);
        for (int g = 0; g < 2; ++g)
          std::printf("%s_worst_%s_ratio=%.2f\n%s_worst_%s_bytes=%zu\n%s_worst_%s_limit=%zu\n", p.c_str(),
                      g ? "map" : "text", worst[g].ratio, p.c_str(), g ? "map" : "text", worst[g].bytes,
                      p.c_str(), g ? "map" : "text", worst[g].limit);
      }
    }
  }
  // Sixel: with the cell size known (patches) and unknown (a whole image each time).
  for (bool known : {true, false}) {
    TerminalCaps caps;
    caps.sixel = true;
    caps.erasesInBackground = true;
    if (known) caps.cellWidth = 8, caps.cellHeight = 16;
    const auto f = RunFrames(keys, save, caps, false);
    size_t moved = 0, movedMax = 0;
    for (size_t k = mapAt + 1; k <= mapAt + kMapDowns; ++k) {
      moved += After(f, k).bytes;
      movedMax = std::max(movedMax, After(f, k).bytes);
    }
    const char* p = known ? "frames_sixel" : "frames_sixel_cell_unknown";
    std::printf("%s_map_open_bytes=%zu\n%s_map_down_mean_bytes=%.0f\n%s_map_down_max_bytes=%zu\n", p,
                After(f, mapAt).bytes, p, double(moved) / kMapDowns, p, movedMax);
  }
  // True colour against sixteen colours, frame for frame over the sink's Downs.
  {
    std::vector<KeyCode> downs = {kEnter};
    for (int i = 0; i < 107; ++i) downs.push_back(kDown);
    size_t bytes[2] = {0, 0}, screen[2] = {0, 0};
    for (bool tc : {false, true}) {
      TerminalCaps caps;
      caps.trueColour = tc;
      caps.erasesInBackground = true;
      const auto f = RunFrames(downs, save, caps, false);
      for (const auto& x : f) bytes[tc] += x.bytes;
      screen[tc] = After(f, 1).bytes;
    }
    std::printf("truecolour_planet_screen_ratio=%.2f\ntruecolour_downs_ratio=%.2f\n",
                ratio(screen[1], screen[0]), ratio(bytes[1], bytes[0]));
  }
  return 0;
}

// A run for callgrind: the program in this process, its frames rendered as the terminal presenter would
// (mode glyph or sixel for the map), for the keys of the tour with `downs` pointer moves on the map.
int MapRun(const std::string& save, const std::string& mode, int downs) {
  std::vector<KeyCode> keys = {kEnter, kAltM};
  for (int i = 0; i < downs; ++i) keys.push_back(kDown);
  TerminalCaps caps;
  caps.sixel = mode == "sixel";
  if (caps.sixel) caps.cellWidth = 8, caps.cellHeight = 16;
  caps.erasesInBackground = true;
  RunFrames(keys, save, caps, false);
  return 0;
}

// A game directory whose SAVE1.GAM holds the demo's first `planets` planets (up to 120).
int MakeGame(const std::string& dir, int planets) {
  demo::WriteDemoGame(dir);
  demo::Bytes save = demo::DemoSaveGame(1);
  for (int p = demo::kDemoPlanetCount + 1; p <= planets; ++p)
    demo::PutPlanet(save, p, demo::DemoPlanet(2, p - demo::kDemoPlanetCount));
  if (planets < kMaxPlanets) demo::PutPlanet(save, planets + 1, PlanetRecord{});
  demo::WriteFileBytes(dir + "/SAVE1.GAM", save);
  return 0;
}

// ---- a program run from outside ----

int Spawn(int runs, const std::string& dir, char** argv) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    auto start = Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
      std::perror("edqsr_probe: spawn");
      return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    times.push_back(Micros(Clock::now() - start) / 1000);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "edqsr_probe: the program ended with status %d\n", status);
      return 1;
    }
  }
  std::sort(times.begin(), times.end());
  std::printf("spawn_median_ms=%.2f\nspawn_best_ms=%.2f\n", times[times.size() / 2], times.front());
  return 0;
}

// A terminal at the other end of a pty: answers the start-up questions as xterm does, and reads what the
// program sends.
class PtyTerminal {
 public:
  PtyTerminal(const std::string& dir, const std::string& bin, const std::string& save, int cols = 80,
              int rows = 25, bool trueColour = false)
      : PtyTerminal(dir, std::vector<std::string>{bin, save}, cols, rows, trueColour) {}
  PtyTerminal(const std::string& dir, const std::vector<std::string>& command, int cols = 80, int rows = 25,
              bool trueColour = false, XtermStandIn::Flavour flavour = XtermStandIn::Flavour::kXterm)
      : standIn_(cols, rows, 9, 18, flavour) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    start_ = Clock::now();
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      if (trueColour) {
        setenv("COLORTERM", "truecolor", 1);
      } else {
        unsetenv("COLORTERM");
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~PtyTerminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Reads until the program has been quiet for `quietMs`; returns the bytes and when the last one came.
  std::string ReadFrame(int quietMs, Clock::time_point* lastByte = nullptr, int firstWaitMs = 2000) {
    std::string got;
    int wait = firstWaitMs;
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, wait) <= 0) break;
      char buffer[8192];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      if (lastByte) *lastByte = Clock::now();
      got.append(buffer, static_cast<size_t>(n));
      const std::string answers = standIn_.Read(std::string_view(buffer, static_cast<size_t>(n)));
      if (!answers.empty()) Send(answers);
      wait = quietMs;
    }
    return got;
  }
  void Send(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(fd_, bytes.data(), bytes.size()); }
  Clock::time_point Start() const { return start_; }
  int Wait() {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      ReadFrame(10, nullptr, 10);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
      }
    }
    return -1;
  }

 private:
  XtermStandIn standIn_;
  int fd_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  Clock::time_point start_;
};

long StatusValue(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
  return -1;
}

// utime + stime of a process in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::strtol(f.c_str(), nullptr, 10);
    if (i == 15) {
      stime = std::strtol(f.c_str(), nullptr, 10);
      break;
    }
  }
  return utime + stime;
}

constexpr int kQuiet = 40;  // ms without output that end a frame

// Starts the program and reads its first frame: the main menu. Returns the ms from exec to its last byte.
double FirstFrame(PtyTerminal& t, std::string& frame) {
  if (!t.Started()) {
    std::perror("edqsr_probe: forkpty");
    return -1;
  }
  Clock::time_point last = t.Start();
  frame = t.ReadFrame(kQuiet, &last);
  if (frame.find("Main Menu") == std::string::npos) {
    std::fprintf(stderr, "edqsr_probe: no main menu from the program in the pty (%zu bytes)\n", frame.size());
    return -1;
  }
  return Micros(last - t.Start()) / 1000;
}

int Pty(const std::string& dir, const std::string& bin, const std::string& save, int runs) {
  std::vector<double> firsts;
  std::string first;
  for (int i = 0; i < runs; ++i) {
    PtyTerminal t(dir, bin, save);
    double ms = FirstFrame(t, first);
    if (ms < 0) return 1;
    firsts.push_back(ms);
    t.Send("\x1b");
    t.ReadFrame(kQuiet);
    t.Send("y");
    t.Wait();
  }
  std::sort(firsts.begin(), firsts.end());
  std::printf("pty_first_frame_median_ms=%.2f\npty_first_frame_best_ms=%.2f\npty_first_frame_bytes=%zu\n",
              firsts[firsts.size() / 2], firsts.front(), first.size());

  PtyTerminal t(dir, bin, save);
  if (FirstFrame(t, first) < 0) return 1;

  t.Send("\r");
  std::string screen = t.ReadFrame(kQuiet);
  size_t downTotal = 0, downMax = 0;
  const int kDowns = 40;
  for (int i = 0; i < kDowns; ++i) {
    t.Send("\x1b[B");
    size_t n = t.ReadFrame(kQuiet, nullptr, 500).size();
    downTotal += n;
    downMax = std::max(downMax, n);
  }
  t.Send("\x1b[H");  // Home
  t.ReadFrame(kQuiet);
  size_t idleMax = 0;
  for (const char* key : {"*", "(", "\x1b[A"}) {  // not commands, and Up on the first planet
    t.Send(key);
    idleMax = std::max(idleMax, t.ReadFrame(kQuiet, nullptr, 300).size());
  }
  std::printf(
      "pty_planet_screen_bytes=%zu\npty_down_mean_bytes=%.0f\npty_down_max_bytes=%zu\n"
      "pty_unchanged_max_bytes=%zu\n",
      screen.size(), static_cast<double>(downTotal) / kDowns, downMax, idleMax);

  // Waiting for a key: count the times the program is scheduled while nothing happens.
  const pid_t pid = t.Pid();
  long switches =
      StatusValue(pid, "voluntary_ctxt_switches") + StatusValue(pid, "nonvoluntary_ctxt_switches");
  long ticks = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long woke =
      StatusValue(pid, "voluntary_ctxt_switches") + StatusValue(pid, "nonvoluntary_ctxt_switches") - switches;
  long used = CpuTicks(pid) - ticks;
  std::printf("pty_idle_seconds=3\npty_idle_wakeups=%ld\npty_idle_cpu_ticks=%ld\n", woke, used);
  std::printf("pty_peak_rss_kib=%ld\n", StatusValue(pid, "VmHWM"));

  t.Send("\x1b");
  t.ReadFrame(kQuiet);
  t.Send("\x1b");
  t.ReadFrame(kQuiet);
  t.Send("y");
  int status = t.Wait();
  if (status != 0) std::fprintf(stderr, "edqsr_probe: the program ended with status %d\n", status);
  return status == 0 ? 0 : 1;
}

// The bytes xterm sends for a key, by its name in key scripts (the few the measured moves use).
std::string XtermKey(const std::string& name) {
  if (name == "Enter") return "\r";
  if (name == "Esc") return "\x1b";
  if (name == "Up") return "\x1b[A";
  if (name == "Down") return "\x1b[B";
  if (name == "Home") return "\x1b[H";
  if (name == "F1") return "\x1bOP";
  if (name == "F2") return "\x1bOQ";
  if (name.size() == 5 && name.rfind("Alt-", 0) == 0) {
    return std::string("\x1b") + char(std::tolower(static_cast<unsigned char>(name[4])));
  }
  std::fprintf(stderr, "edqsr_probe: no xterm bytes for the key %s\n", name.c_str());
  std::exit(2);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The program (COMMAND: possibly under callgrind, slow) in a pty with the xterm stand-in: the PREFIX keys,
// then N keys cycling through REPEAT, each read to the end of its frame, then SIGTERM. Prints the bytes
// the N keys brought.
int PtyKeys(const std::string& dir, const std::string& prefix, const std::string& repeat, int n,
            const std::vector<std::string>& command) {
  PtyTerminal t(dir, command);
  if (!t.Started()) {
    std::perror("edqsr_probe: forkpty");
    return 1;
  }
  // Slow under callgrind: the first frame may take seconds, a key a few tens of milliseconds.
  constexpr int kSlowQuiet = 150, kKeyWait = 400;
  // The text that says the program is ready for keys: the main menu's, or another program's
  // (EDQSR_PROBE_READY), so that other terminal programs can be measured the same way beside it.
  const char* readyText = std::getenv("EDQSR_PROBE_READY");
  const std::string ready = readyText && *readyText ? readyText : "Main Menu";
  std::string first;
  for (int waited = 0; first.find(ready) == std::string::npos && waited < 100; ++waited)
    first += t.ReadFrame(kSlowQuiet, nullptr, 300);
  if (first.find(ready) == std::string::npos) {
    std::fprintf(stderr, "edqsr_probe: nothing ready (\"%s\") from the program in the pty\n", ready.c_str());
    return 1;
  }
  for (const std::string& key : Words(prefix)) {
    t.Send(XtermKey(key));
    t.ReadFrame(kSlowQuiet, nullptr, 3000);
  }
  const std::vector<std::string> keys = Words(repeat);
  size_t total = 0, most = 0;
  for (int i = 0; i < n && !keys.empty(); ++i) {
    t.Send(XtermKey(keys[static_cast<size_t>(i) % keys.size()]));
    const size_t bytes = t.ReadFrame(kSlowQuiet, nullptr, kKeyWait).size();
    total += bytes;
    most = std::max(most, bytes);
  }
  std::printf("ptykeys_bytes_mean=%.0f\nptykeys_bytes_max=%zu\n", n ? double(total) / n : 0.0, most);
  return 0;
}

// The star map's pointer moves through a pty whose stand-in answers as a sixel terminal does (xterm as a
// VT340, mlterm, Windows Terminal): the cell size is learnt from the answers, so a move sends a patch.
int PtySixel(const std::string& dir, const std::string& bin, const std::string& save,
             const std::string& name) {
  using F = XtermStandIn::Flavour;
  const F flavour = name == "mlterm"             ? F::kMlterm
                    : name == "windows-terminal" ? F::kWindowsTerminal
                                                 : F::kXtermSixel;
  PtyTerminal t(dir, std::vector<std::string>{bin, save}, 80, 25, false, flavour);
  std::string first;
  if (FirstFrame(t, first) < 0) return 1;
  t.Send("\r");
  t.ReadFrame(kQuiet);
  t.Send("\x1bm");  // Alt-M
  const size_t open = t.ReadFrame(kQuiet).size();
  size_t total = 0, most = 0;
  const int kMoves = 20;
  for (int i = 0; i < kMoves; ++i) {
    t.Send("\x1b[B");
    const size_t n = t.ReadFrame(kQuiet, nullptr, 500).size();
    total += n;
    most = std::max(most, n);
  }
  std::string key = name;
  std::replace(key.begin(), key.end(), '-', '_');
  std::printf(
      "ptysixel_%s_map_open_bytes=%zu\nptysixel_%s_map_down_mean_bytes=%.0f\nptysixel_%s_map_down_max_bytes=%"
      "zu\n",
      key.c_str(), open, key.c_str(), double(total) / kMoves, key.c_str(), most);
  return 0;
}

// Bytes per frame in a terminal of a size, and the time from the key to the last byte of the planet
// screen (median of five), in sixteen colours or true colour.
int PtyBytes(const std::string& dir, const std::string& bin, const std::string& save, int cols, int rows,
             bool trueColour) {
  const std::string p =
      "pty_" + std::to_string(cols) + "x" + std::to_string(rows) + (trueColour ? "_truecolour" : "");
  std::vector<double> toLast;
  size_t firstBytes = 0, screenBytes = 0, downs = 0;
  const int kRuns = 5, kDowns = 20;
  for (int run = 0; run < kRuns; ++run) {
    PtyTerminal t(dir, bin, save, cols, rows, trueColour);
    std::string first;
    if (FirstFrame(t, first) < 0) return 1;
    firstBytes = first.size();
    const Clock::time_point sent = Clock::now();
    t.Send("\r");
    Clock::time_point last = sent;
    screenBytes = t.ReadFrame(kQuiet, &last).size();
    toLast.push_back(Micros(last - sent) / 1000);
    if (run == 0) {
      for (int i = 0; i < kDowns; ++i) {
        t.Send("\x1b[B");
        downs += t.ReadFrame(kQuiet, nullptr, 500).size();
      }
    }
    t.Send("\x1b");
    t.ReadFrame(kQuiet);
    t.Send("\x1b");
    t.ReadFrame(kQuiet);
    t.Send("y");
    t.Wait();
  }
  std::sort(toLast.begin(), toLast.end());
  std::printf(
      "%s_first_frame_bytes=%zu\n%s_planet_screen_bytes=%zu\n%s_planet_screen_to_last_byte_ms=%.2f\n"
      "%s_down_mean_bytes=%.0f\n",
      p.c_str(), firstBytes, p.c_str(), screenBytes, p.c_str(), toLast[toLast.size() / 2], p.c_str(),
      double(downs) / kDowns);
  return 0;
}

int Usage() {
  std::fputs(
      "usage: edqsr_probe script N | sink DIR SAVE | frames DIR SAVE | map DIR SAVE glyph|sixel DOWNS |\n"
      "       game DIR PLANETS | spawn RUNS DIR BIN ARGS... | pty DIR BIN SAVE RUNS |\n"
      "       ptybytes DIR BIN SAVE COLS ROWS TRUECOLOUR | ptykeys DIR PREFIX REPEAT N COMMAND... |\n"
      "       ptysixel DIR BIN SAVE xterm|mlterm|windows-terminal\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string what = argv[1];
  if (what == "script" && argc == 3) {
    std::fputs(ReplayScript(std::atoi(argv[2])).c_str(), stdout);
    return 0;
  }
  if (what == "sink" && argc == 4) {
    if (chdir(argv[2]) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    return Sink(argv[3]);
  }
  if ((what == "frames" || what == "map") && argc >= 4) {
    if (chdir(argv[2]) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    if (what == "frames") return Frames(argv[3], argc == 5 && std::string(argv[4]) == "show");
    if (argc == 6) return MapRun(argv[3], argv[4], std::atoi(argv[5]));
  }
  if (what == "game" && argc == 4) return MakeGame(argv[2], std::atoi(argv[3]));
  if (what == "spawn" && argc >= 5) return Spawn(std::atoi(argv[2]), argv[3], argv + 4);
  if (what == "ptybytes" && argc == 8)
    return PtyBytes(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]),
                    std::atoi(argv[7]) != 0);
  if (what == "ptysixel" && argc == 6) return PtySixel(argv[2], argv[3], argv[4], argv[5]);
  if (what == "ptykeys" && argc >= 7)
    return PtyKeys(argv[2], argv[3], argv[4], std::atoi(argv[5]),
                   std::vector<std::string>(argv + 6, argv + argc));
  if (what == "pty" && argc == 6) return Pty(argv[2], argv[3], argv[4], std::max(1, std::atoi(argv[5])));
  return Usage();
}
