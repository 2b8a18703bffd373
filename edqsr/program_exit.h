#pragma once
// Thrown to end the program at once (Ctrl-Q, Esc in the start-up picker, "No files", ...). `main` catches
// it, closes the saved game, restores the terminal, prints the message on stderr and exits with the status.
#include <string>
#include <utility>

struct ProgramExit {
  explicit ProgramExit(int exitStatus, std::string endMessage = "")
      : status(exitStatus), message(std::move(endMessage)) {}
  int status;
  std::string message;  // "" for an end the user asked for; else printed once the screen is handed back
};
