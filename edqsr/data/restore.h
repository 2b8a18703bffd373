#pragma once
// edqsr --restore SAVEFILE [COPY]: the backup copies of a saved game listed with their times and how each
// differs from the file now, or one of them put back whole in place of the saved game.
#include <string>

#include "edqsr/run_outcome.h"
#include "platform/files.h"

// Without `copy`, the list (status 0). With it (the number from the list, or the copy's file name), the
// copy replaces the saved game in one step, after the saved game as it is now became a backup itself and
// with the check that no other program changed it meanwhile. Status 0 done, 1 a file error or no such copy.
RunOutcome RestoreCommand(FileSystem& fs, const std::string& savePath, const std::string& copy,
                          int backupsKept);
