#pragma once
// The backups of saved games: whole copies in a folder beside them, one per run that writes, named by the
// save and the time. The newest few and the oldest of each save (the first state the editor ever saw) are
// kept. The folder's files never match the game's "*.gam" search.
#include <string>
#include <vector>

#include "platform/files.h"

inline constexpr char kBackupFolderName[] = "edqsr-backups";
inline constexpr int kDefaultBackupsKept = 10;

// The folder the backups of the saved game at `savePath` go to.
std::string BackupFolder(const std::string& savePath);

struct BackupCopy {
  std::string path;
  std::string time;  // "2026-12-25 21:43:00", from the name
};

// The copies of the saved game at `savePath`, oldest first.
std::vector<BackupCopy> ListBackups(FileSystem& fs, const std::string& savePath);

// Copies the first `size` bytes of the open saved game into a fresh copy in the folder (created when
// missing), with the save's permission bits, flushed and renamed into place; then removes the copies of
// that save beyond the newest `kept` and the oldest. Returns the copy's path; throws FileError, having
// removed what it created, when the copy cannot be made.
std::string MakeBackup(GameFile& save, int64_t size, int kept);
