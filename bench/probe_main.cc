// edqsr_probe: the whole-program measurements that bench/run prints.
//   script N                   a key script: Enter, then N keys of moves, edits and sorts in the planet list
//   sink DIR SAVE              the program in this process, its frames sent to a counting sink
//   spawn RUNS DIR BIN ARGS..  wall time from exec to exit of a program, median and best of RUNS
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "edqsr/editor.h"
#include "edqsr/empire/main_data_editor.h"
#include "edqsr/planets/planet_editor.h"
#include "edqsr/program_exit.h"
#include "edqsr/ships/ship_editor.h"
#include "edqsr/start_up.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/terminal_render.h"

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

class VectorKeyboard : public Keyboard {
 public:
  explicit VectorKeyboard(std::vector<KeyCode> keys) : keys_(std::move(keys)) {}
  KeyCode ReadKey() override {
    if (next_ == keys_.size()) throw KeysExhausted();
    return keys_[next_++];
  }
  size_t Read() const { return next_; }

 private:
  std::vector<KeyCode> keys_;
  size_t next_ = 0;
};

// Renders every frame as the terminal would and counts the bytes: bytes[0] is the first frame, bytes[k]
// what the terminal receives after key k (1-based).
class CountingSink : public Presenter {
 public:
  CountingSink(const VectorKeyboard& keys, bool trueColour) : keys_(keys), renderer_(trueColour) {}
  void Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen&) override {
    if (mode != ScreenMode::kText) return;
    size_t n = renderer_.Render(text).size();
    size_t key = keys_.Read();  // keys read so far: this frame answers the last of them
    if (bytes.size() <= key) bytes.resize(key + 1, 0);
    bytes[key] += n;
  }
  std::vector<size_t> bytes;  // [0]: the first frame; [k]: after key k

 private:
  const VectorKeyboard& keys_;
  TextFrameRenderer renderer_;
};

void RunProgram(Console& console, const std::string& save) {
  Editor ed(console, PosixFileSystem());
  MenuActions actions;
  actions.planets = [](Editor& e, ListWindow& w) { RunPlanetEditor(e, w); };
  actions.ships = [](Editor& e) { RunShipDesignEditor(e); };
  actions.empire = [](Editor& e) { RunMainDataEditor(e); };
  try {
    StartUp(ed, save, actions);
  } catch (const KeysExhausted&) {
  } catch (const ProgramExit&) {
  }
}

std::vector<size_t> SinkBytes(const std::vector<KeyCode>& keys, const std::string& save, bool trueColour) {
  VectorKeyboard keyboard(keys);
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

// A terminal at the other end of a pty: answers the device-attributes question as a terminal without
// graphics does, and reads what the program sends.
class PtyTerminal {
 public:
  PtyTerminal(const std::string& dir, const std::string& bin, const std::string& save) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    start_ = Clock::now();
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      execl(bin.c_str(), bin.c_str(), save.c_str(), static_cast<char*>(nullptr));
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
      if (got.find("\x1b[c") != std::string::npos && !answered_) {
        answered_ = true;
        Send("\x1b[?62;22c");
      }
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
  int fd_ = -1;
  pid_t pid_ = -1;
  bool answered_ = false;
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

int Usage() {
  std::fputs(
      "usage: edqsr_probe script N | sink DIR SAVE | spawn RUNS DIR BIN ARGS... | pty DIR BIN SAVE RUNS\n",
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
  if (what == "spawn" && argc >= 5) return Spawn(std::atoi(argv[2]), argv[3], argv + 4);
  if (what == "pty" && argc == 6) return Pty(argv[2], argv[3], argv[4], std::max(1, std::atoi(argv[5])));
  return Usage();
}
