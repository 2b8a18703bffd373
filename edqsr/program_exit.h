#pragma once
// Thrown to end the program at once (Ctrl-Q, Esc in the start-up picker, "No files", ...). `main` catches
// it, closes the saved game, restores the terminal and exits with the status.
struct ProgramExit {
  int status = 0;
};
