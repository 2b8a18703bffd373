// edqsr_walk: random key walks and random frames, hashed, for comparing two builds.
//   walks GAME_DIR FIRST COUNT LENGTH   COUNT walks of LENGTH random keys from seed FIRST through every
//                                       screen, in this process: per walk, a hash of every frame's screen
//                                       (cells and cursor), of the bytes six renderer settings send for
//                                       it, and of SAVE1.GAM after (each walk runs on a fresh copy)
//   frames                              random frame sequences through the renderer in 30 settings: a
//                                       hash of all bytes per setting
// The lines of two builds compared (diff) show whether a change kept screens, frames and files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "edqsr/app/editor_menu.h"
#include "edqsr/editor.h"
#include "edqsr/program_exit.h"
#include "edqsr/start_up.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/terminal_render.h"

namespace {

// XOR comes before the multiply, so every byte affects all that follow and order counts. Passing
// the previous result as h chains several pieces into one hash; n of 0 returns h unchanged.
uint64_t Mix(uint64_t h, const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}
// Also the result for no data: a SAVE1.GAM that is missing or empty after a walk hashes to this
// value.
constexpr uint64_t kHashStart = 1469598103934665603ull;

// Every frame's screen hashed, and rendered in six settings whose bytes are hashed.
class HashSink : public Presenter {
 public:
  // Renderer 2 keeps its defaults. All six feed one hash in index order, so reordering them
  // changes the result even if each still sends the same bytes.
  HashSink() {
    for (int i = 0; i < 6; ++i) renderers_.emplace_back(i == 1 || i == 4);
    renderers_[0].SetErasesInBackground(true);
    renderers_[0].SetTerminalSize(80, 25);
    renderers_[1].SetErasesInBackground(true);
    renderers_[1].SetTerminalSize(80, 25);
    renderers_[3].SetOutput(ColourDepth::k8, GlyphSet::kAscii);
    renderers_[4].SetViewRows(24);
    renderers_[4].SetErasesInBackground(true);
    renderers_[4].SetTerminalSize(80, 24);
    renderers_[5].SetOutput(ColourDepth::kNone, GlyphSet::kUnicode);
    renderers_[5].SetErasesInBackground(true);
  }
  void Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen&) override {
    ++frames;
    if (mode != ScreenMode::kText) {
      // A non-text frame adds one "G" to the screen hash and no bytes. Its number and place among
      // the frames count, its picture does not.
      for (TextFrameRenderer& r : renderers_) r.Invalidate();
      screenHash = Mix(screenHash, "G", 1);
      return;
    }
    // Rows count from 1. Cells are hashed as raw memory, so a new layout of Cell can change the
    // hashes though the picture stays the same.
    for (int row = 1; row <= TextScreen::kRows; ++row)
      screenHash = Mix(screenHash, text.Row(row), TextScreen::kCols * sizeof(Cell));
    // Widened to int so that flags and numbers form one array without padding, which makes the
    // hashed bytes well defined.
    const int cursor[5] = {text.CursorRow(), text.CursorCol(), text.CursorVisible(), text.CursorStartLine(),
                           text.CursorStopLine()};
    screenHash = Mix(screenHash, cursor, sizeof cursor);
    for (TextFrameRenderer& r : renderers_) {
      const std::string b = r.Render(text);
      bytes += b.size();
      byteHash = Mix(byteHash, b.data(), b.size());
    }
  }
  uint64_t screenHash = kHashStart, byteHash = kHashStart;
  size_t frames = 0, bytes = 0;

 private:
  std::vector<TextFrameRenderer> renderers_;
};

int Walks(const std::string& dir, int first, int count, int length) {
  // Repeats weight the draw: of 67 entries Down has 3, Enter and Up 2 each. Keys are drawn by
  // index, so adding or moving an entry changes the walks, and compared builds need the same list.
  const char* names[] = {
      "Enter",      "Enter",     "Esc",       "Down",      "Down",       "Down",      "Up",       "Up",
      "PgDn",       "PgUp",      "Home",      "End",       "Left",       "Right",     "Tab",      "F1",
      "F2",         "F3",        "F4",        "F5",        "F6",         "F7",        "F8",       "F9",
      "F10",        "F11",       "F12",       "Del",       "Ins",        "Backspace", "Alt-0",    "Alt-1",
      "Alt-2",      "Alt-3",     "Alt-5",     "Alt-9",     "Alt-M",      "Alt-F",     "Alt-U",    "Alt-R",
      "Alt-C",      "Alt-V",     "Alt-D",     "Alt-Q",     "Alt-S",      "Alt-B",     "Alt-X",    "Ctrl-Y",
      "Ctrl-Enter", "Ctrl-PgUp", "Ctrl-PgDn", "Ctrl-Left", "Ctrl-Right", "Shift-F10", "Ctrl-F11", "Ctrl-F6",
      "Alt-F6",     "\"3\"",     "\"0\"",     "\"7\"",     "\"a\"",      "\"Z\"",     "\"!\"",    "\"*\"",
      "\"p\"",      "\" \"",     "\"-\""};
  const int kinds = int(sizeof names / sizeof names[0]);
  // The process id keeps runs at the same time apart. The path is used again after the change to
  // "/", so dir has to be absolute.
  const std::string work = dir + ".walk" + std::to_string(getpid());
  for (int s = first; s < first + count; ++s) {
    // The removal has to come first: cp -r into an existing folder would put the new copy inside
    // the old one.
    if (std::system(("rm -rf '" + work + "' && cp -r '" + dir + "' '" + work + "'").c_str()) != 0) return 1;
    // Seeded per walk, so walk 7 presses the same keys whether the run starts at 0 or at 7, and
    // one differing line can be repeated alone.
    std::mt19937 random(static_cast<unsigned>(s));
    std::string script;
    for (int k = 0; k < length; ++k) script += std::string(names[random() % unsigned(kinds)]) + ' ';
    const KeyScript keys = ParseKeyScript(script);
    if (!keys.error.empty()) {
      std::fprintf(stderr, "edqsr_walk: %s\n", keys.error.c_str());
      return 1;
    }
    // StartUp gets the bare name SAVE1.GAM, so the current folder decides which save is used.
    if (chdir(work.c_str()) != 0) return 1;
    ScriptedKeyboard keyboard(keys.keys);
    CountingSpeaker speaker;
    HashSink sink;
    // 0 when StartUp returns, 1 when the keys ran out, 2 on ProgramExit. All three are normal ends
    // of a walk and are only printed.
    int status = 0;
    {
      // The block destroys the editor and then the console before the sink and the save are read,
      // so what their destructors still do is counted too.
      Console console(keyboard, speaker, sink);
      Editor ed(console, SystemFileSystem());
      try {
        StartUp(ed, "SAVE1.GAM", EditorMenu());
      } catch (const KeysExhausted&) {
        status = 1;
      } catch (const ProgramExit&) {
        status = 2;
      }
    }
    // Leaves the copy before the next round, or the last line, deletes it.
    if (chdir("/") != 0) return 1;
    std::ifstream in(work + "/SAVE1.GAM", std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    const std::string saved = file.str();
    // The copy's path stays out of the line: it holds the process id, and no two runs would match.
    std::printf("%d frames=%zu bytes=%zu status=%d screens=%016llx out=%016llx file=%016llx\n", s,
                sink.frames, sink.bytes, status, static_cast<unsigned long long>(sink.screenHash),
                static_cast<unsigned long long>(sink.byteHash),
                static_cast<unsigned long long>(Mix(kHashStart, saved.data(), saved.size())));
  }
  return std::system(("rm -rf '" + work + "'").c_str()) == 0 ? 0 : 1;
}

int Frames() {
  int config = 0;
  for (int colours = 0; colours < 4; ++colours)
    for (int ascii = 0; ascii < 2; ++ascii)
      for (int erases = 0; erases < 2; ++erases)
        for (int view = 0; view < 3; ++view) {
          // ASCII is tried with 16 colours only: three depths with 6 settings each and one with 12
          // make the 30.
          if (ascii && colours != 1) continue;
          ColourDepth depth = colours == 0   ? ColourDepth::kNone
                              : colours == 1 ? ColourDepth::k16
                              : colours == 2 ? ColourDepth::kTrue
                                             : ColourDepth::k8;
          TextFrameRenderer r;
          r.SetOutput(depth, ascii ? GlyphSet::kAscii : GlyphSet::kUnicode);
          r.SetErasesInBackground(erases);
          // View 0 is 25 rows on 80x25, view 1 is 24 rows on 80x24, and view 2 is 25 rows on a
          // larger 100x30 terminal.
          const int rows = view == 1 ? 24 : 25;
          r.SetViewRows(rows);
          r.SetTerminalSize(view == 2 ? 100 : 80, view == 2 ? 30 : rows);
          // config counts only the settings that run, so one inserted in the middle shifts the
          // seed and the hash of all later ones.
          std::minstd_rand random(1234 + config);
          // Gives 0 to n - 1, for n above 0. Each call advances the sequence, so one pick more or
          // less changes everything drawn after it in that setting.
          auto pick = [&random](int n) { return int(random() % unsigned(n)); };
          TextScreen model;
          uint64_t h = kHashStart;
          size_t total = 0;
          for (int frame = 0; frame < 3000; ++frame) {
            const int kind = pick(6);
            // One frame in six gets 60 changes, one in six none but the cursor, the others 1 to 6.
            const int changes = kind == 0 ? 60 : kind == 1 ? 0 : 1 + pick(6);
            // About one frame in 18 is cleared in a random colour before its changes.
            if (kind == 2 && pick(3) == 0) {
              model.Color(pick(32), pick(8));
              model.Cls();
            }
            for (int k = 0; k < changes; ++k) {
              // Four times in five the foreground is 15 or 0, and two in three the background is 1
              // without a draw, so neighbouring cells often share colours.
              const int fg = pick(5) == 0 ? pick(32) : (pick(2) ? 15 : 0), bg = pick(3) == 0 ? pick(8) : 1;
              model.Color(fg, bg);
              switch (pick(12)) {
                case 0:
                  // Clears in about one change of 120; otherwise this case only sets the colour.
                  if (pick(10) == 0) model.Cls();
                  break;
                case 1:
                  model.Locate(24, 1 + pick(80));
                  model.LineEnd();
                  break;
                case 2:
                case 3:
                  model.Locate(1 + pick(25), 1 + pick(80));
                  // Two thirds spaces, the rest split between codes 255 and 0; the length is
                  // passed, so zeros are kept. A run of 70 from column 80 goes past the right
                  // edge.
                  model.Print(std::string(size_t(1 + pick(70)), pick(3) ? ' ' : (pick(2) ? '\xFF' : '\0')));
                  break;
                default: {
                  model.Locate(1 + pick(25), 1 + pick(80));
                  std::string text;
                  // About a quarter spaces, a quarter small letters and half any code from 1 to
                  // 255, control codes included.
                  for (int n = 1 + pick(20); n > 0; --n)
                    text += char(pick(4) == 0 ? ' ' : pick(3) == 0 ? 'a' + pick(26) : 1 + pick(255));
                  model.Print(text);
                }
              }
            }
            model.Locate(1 + pick(25), 1 + pick(80), pick(3) != 0, pick(2) ? 6 : 0, 7);
            // About 50 times in the 3000 frames; otherwise the renderer carries its state on from
            // the frame before.
            if (pick(60) == 0) r.Invalidate();
            std::string out = r.Render(model);
            total += out.size();
            h = Mix(h, out.data(), out.size());
          }
          std::printf("config %d colours %d ascii %d erases %d view %d: %zu bytes %016llx\n", config, colours,
                      ascii, erases, view, total, (unsigned long long)h);
          ++config;
        }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  // argc counts the program's name too. Exit status 2 means wrong usage, 1 a walk run that failed.
  if (what == "walks" && argc == 6)
    return Walks(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (what == "frames" && argc == 2) return Frames();
  std::fprintf(stderr, "usage: edqsr_walk walks GAME_DIR FIRST COUNT LENGTH | frames\n");
  return 2;
}
