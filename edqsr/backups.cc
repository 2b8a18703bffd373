/*
 * Keeps dated copies of a save in a folder beside it, lists them oldest first and thins them out.
 * MakeBackup secures the folder, writes the copy through a side file, then prunes by the list from
 * ListBackups. The file names are the only record of time and order, so what ParseCopyName accepts
 * and how it sorts decides which copies are removed.
 */
#include "edqsr/backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "edqsr/side_file.h"

namespace {

// A copy's name: SAVE.YYYYMMDD-HHMMSS.bak, or SAVE.YYYYMMDD-HHMMSS-N.bak for the Nth of one second.
// Gives the time as shown and the order of the copies of one save.
bool ParseCopyName(const std::string& save, const std::string& name, std::string& time, std::string& order) {
  const std::string ext = ".bak";
  // The minimum is a dot, 15 characters of stamp and the ending, so the fixed positions read below
  // exist.
  if (name.size() < save.size() + 1 + 15 + ext.size() || name.compare(0, save.size(), save) != 0 ||
      name[save.size()] != '.' || !name.ends_with(ext))
    return false;
  std::string stamp = name.substr(save.size() + 1, name.size() - save.size() - 1 - ext.size());
  for (size_t i = 0; i < 15; ++i)
    if (i == 8 ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return false;
  std::string count = "0";
  if (stamp.size() > 15) {
    // The suffix is a dash and one to four digits.
    if (stamp[15] != '-' || stamp.size() == 16 || stamp.size() > 20) return false;
    count = stamp.substr(16);
    for (char c : count)
      if (c < '0' || c > '9') return false;
  }
  time = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(9, 2) +
         ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
  // Padded to five digits so that text order is number order: 00002 sorts before 00010, and a copy
  // without a suffix, 00000, before both.
  order = stamp.substr(0, 15) + std::string(5 - count.size(), '0') + count;
  return true;
}

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  // Used if the local time can't be had; it has the same form, so such a copy is still listed.
  char text[32] = "19800101-000000";
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", local);
  return text;
}

}  // namespace

std::string BackupFolder(const std::string& savePath) {
  return JoinPath(DirectoryOf(savePath), kBackupFolderName);
}

std::vector<BackupCopy> ListBackups(FileSystem& fs, const std::string& savePath) {
  const std::string save = BaseName(savePath), folder = BackupFolder(savePath);
  std::vector<std::pair<std::string, BackupCopy>> found;
  // The pattern lets through more than the program's own names; ParseCopyName drops the others.
  for (const DirEntry& e : FindFiles(folder, save + ".*.bak")) {
    std::string time, order;
    if (!ParseCopyName(save, e.name, time, order)) continue;
    FileIdentity id;
    std::string path = JoinPath(folder, e.name);
    if (fs.IdentifyName(path, id) != 0 || !id.regular || id.link) continue;
    found.push_back({order, BackupCopy{path, time}});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<BackupCopy> copies;
  for (auto& [order, copy] : found) copies.push_back(std::move(copy));
  return copies;
}

std::string MakeBackup(GameFile& save, int64_t size, int kept) {
  FileSystem& fs = save.Fs();
  const std::string folder = BackupFolder(save.Path());
  if (int r = fs.MakeDirectory(folder); r == 0) {
    // A new folder's entry is synced in its parent before a copy goes in, so that a crash doesn't
    // lose the folder.
    if (int s = fs.SyncDirectory(DirectoryOf(folder)); s < 0) throw FileError(folder, ErrorText(-s));
  } else if (r != -EEXIST) {
    throw FileError(folder, ErrorText(-r));
  } else {
    FileIdentity id;
    if (int i = fs.IdentifyName(folder, id); i < 0) throw FileError(folder, ErrorText(-i));
    if (id.link || !id.directory)
      throw FileError(folder, "not a folder of this program (" + Occupant(id) + ")");
  }
  const uint32_t permissions = save.Identity().permissions;
  const std::string stem = JoinPath(folder, BaseName(save.Path()) + "." + Stamp());
  std::string path;
  for (int n = 1;; ++n) {
    // The names tried are the plain one, then -2 up to -99.
    path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".bak";
    int r = 0;
    try {
      r = WriteSideFile(fs, path + ".new", path, permissions,
                        [&](GameFile& to) { CopyBytes(save, to, size); });
    } catch (const FileError& e) {
      throw FileError(path, e.Message());
    }
    if (r == 0) break;
    // Taken (another run in the same second, or a file put there): the next name.
    if (r != -EEXIST || n == 99) throw FileError(path, ErrorText(-r));
  }

  // The newest `kept` and the oldest stay; only plain files of one name are the program's own to remove.
  std::vector<BackupCopy> copies = ListBackups(fs, save.Path());
  // Index 0 is the oldest and is skipped. With 6 copies and kept 3, indexes 1 and 2 go. A kept
  // below 1 counts as 1, which spares the newest.
  for (size_t i = 1; i + static_cast<size_t>(std::max(kept, 1)) < copies.size(); ++i) {
    FileIdentity id;
    // Looked up again just before removal. A failed removal is ignored, as the new copy is already
    // written.
    if (fs.IdentifyName(copies[i].path, id) == 0 && id.regular && !id.link && id.links == 1)
      fs.Remove(copies[i].path);
  }
  fs.SyncDirectory(folder);
  return path;
}
