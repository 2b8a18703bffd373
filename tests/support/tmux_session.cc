#include "tmux_session.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string RunCapture(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

std::atomic<int> counter{0};

}  // namespace

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

TmuxSession::TmuxSession(const std::string& command, const std::string& directory, int width, int height) {
  socket_ = "edqsr-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // remain-on-exit must be on before the command can end, so the server starts with an idle session first.
  RunCapture("tmux -L " + socket_ + " -f /dev/null new-session -d -s idle 2>&1");
  Tmux("set-option -g remain-on-exit on");
  // The shell that runs the command records its status: the pane's own would be the shell's.
  statusFile_ = "/tmp/" + socket_ + ".status";
  std::remove(statusFile_.c_str());
  std::string shellCommand = command + "\necho $? > " + ShellQuote(statusFile_);
  std::string cmd = "tmux -L " + socket_ + " new-session -d -x " + std::to_string(width) + " -y " +
                    std::to_string(height) + " -c " + ShellQuote(directory) +
                    " -s main -e TERM=xterm-256color " + ShellQuote(shellCommand) + " 2>&1";
  RunCapture(cmd);
  Tmux("kill-session -t idle");
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  std::remove(statusFile_.c_str());
}

std::string TmuxSession::Tmux(const std::string& args) {
  return RunCapture("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  for (const auto& k : keys) {
    Tmux("send-keys " + ShellQuote(k));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
}

void TmuxSession::Literal(const std::string& text) {
  Tmux("send-keys -l " + ShellQuote(text));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

std::vector<std::string> TmuxSession::Capture() {
  std::string out = Tmux("capture-pane -p");
  std::vector<std::string> rows;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

std::string TmuxSession::CaptureWithEscapes() { return Tmux("capture-pane -p -e"); }

bool TmuxSession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    for (const auto& row : Capture())
      if (row.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int TmuxSession::WaitExit(std::chrono::milliseconds timeout) {
  // Only the status the shell recorded for the program counts: the pane's own status is the shell's, and
  // a pane can be dead a moment before the file is there.
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::ifstream in(statusFile_);
    std::string line;
    // The shell writes the number and its line end at once; a line end shows the write is whole.
    if (in && std::getline(in, line) && !in.eof() && !line.empty()) return std::stoi(line);
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
