#pragma once
// Runs a command in its own tmux server (a private socket) so whole-program tests can type keys and read
// the screen as a person sees it.
#include <chrono>
#include <string>
#include <vector>

class TmuxSession {
 public:
  // Starts `command` (run by /bin/sh) in `directory` in a detached session of width x height. The command's
  // exit status is recorded so ExitStatus() can report it after the program ends.
  TmuxSession(const std::string& command, const std::string& directory, int width = 80, int height = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names ("Enter", "Escape", "Down", "F1", "M-s", "C-q") or literal text with Literal().
  void SendKeys(const std::vector<std::string>& keys);
  void Literal(const std::string& text);

  // The visible screen, one UTF-8 string per row (trailing blanks kept as tmux gives them).
  std::vector<std::string> Capture();
  // The visible screen with escape sequences for colours (capture-pane -e).
  std::string CaptureWithEscapes();
  // Waits until some row contains `text`; false on time-out.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Waits until the program has ended; returns its exit status (128 + the signal's number when a signal
  // ended it), or -1 on time-out.
  int WaitExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // The pane's screen after the program ended (kept by remain-on-exit).
  const std::string& Socket() const { return socket_; }
  std::string Tmux(const std::string& args);  // runs tmux on this session's socket, returns its output

 private:
  std::string socket_;
  std::string statusFile_;
};

// Shell-quotes one argument.
std::string ShellQuote(const std::string& s);
