#pragma once
// Running the built program from a test: in a folder, standard input closed, its output collected.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

struct ProgramResult {
  int status = -1;  // -1 when it did not exit normally
  std::string out, err;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `edqsr args...` in `cwd` after the shell text `setup` (such as "ulimit -f 20 && "), with standard
// output and error written to out.txt and err.txt in `scratch`.
inline ProgramResult RunEdqsr(const std::string& cwd, const std::string& scratch,
                              const std::vector<std::string>& args, const std::string& setup = "") {
  std::string command = "cd " + ShellQuote(cwd) + " && " + setup + "exec " + ShellQuote(EDQSR_BINARY);
  for (const auto& a : args) command += " " + ShellQuote(a);
  command += " </dev/null >" + ShellQuote(scratch + "/out.txt") + " 2>" + ShellQuote(scratch + "/err.txt");
  int raw = std::system(command.c_str());
  ProgramResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadText(scratch + "/out.txt");
  r.err = ReadText(scratch + "/err.txt");
  return r;
}

// Whether strace can trace and inject here (a container may forbid ptrace).
inline bool StraceWorks() {
  return std::system("strace -f -o /dev/null -e inject=getpid:retval=1 true >/dev/null 2>&1") == 0;
}
