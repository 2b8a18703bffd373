/*
 * Lists the backup copies of a saved game, or puts one of them back in its place. Without a copy
 * named, Restore loads the file as it is now and sets a one-line diff against it beside each
 * backup. With one, it writes the copy to a draft next to the saved game, backs the saved game up,
 * checks that it is still the file that was read, and swaps the draft in by name. Until that swap
 * the saved game's name keeps its old contents, and RestoreCommand turns a failure into status 1
 * and an error line.
 */
#include "edqsr/data/restore.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "edqsr/backups.h"
#include "edqsr/data/save_data.h"
#include "edqsr/data/save_diff.h"
#include "edqsr/journal.h"
#include "edqsr/save_game.h"
#include "edqsr/side_file.h"
#include "platform/signal_hold.h"

namespace {

// "as the saved game is now", or "3 fields differ (planets 2, treasury 1), 12 other bytes".
std::string Summary(const SaveDiff& diff) {
  if (diff.Equal()) return "as the saved game is now";
  std::map<std::string, int> byRecord;
  for (const FieldChange& c : diff.changes) ++byRecord[c.record];
  int64_t other = 0;
  for (const OtherBytes& o : diff.otherBytes) other += o.count;
  std::string text =
      std::to_string(diff.changes.size()) + (diff.changes.size() == 1 ? " field differs" : " fields differ");
  std::string parts;
  // A fixed list sets the order here; walking the map would put design before planet. A kind of
  // record missing from it would still count in the total but not show in the brackets.
  for (const char* record : {"planet", "treasury", "research", "design"}) {
    auto it = byRecord.find(record);
    if (it == byRecord.end()) continue;
    parts += (parts.empty() ? "" : ", ") + std::string(record) + " " + std::to_string(it->second);
  }
  if (!parts.empty()) text += " (" + parts + ")";
  if (other > 0) text += ", " + std::to_string(other) + " other bytes";
  if (diff.sizeBefore != diff.sizeAfter)
    text += ", " + std::to_string(diff.sizeBefore) + " bytes, now " + std::to_string(diff.sizeAfter);
  return text;
}

}  // namespace

namespace {

RunOutcome Restore(FileSystem& fs, const std::string& savePath, const std::string& copy, int backupsKept) {
  const GameTables tables = LoadDataTables(fs);
  const std::vector<BackupCopy> copies = ListBackups(fs, savePath);
  if (copy.empty()) {
    // What the file is now is read as a dump reads it: nothing is written.
    const SaveData now = LoadSaveData(fs, savePath);
    RunOutcome o;
    if (copies.empty()) {
      o.err = ErrorLine("no backup copies of " + BaseName(savePath) + " in " + BackupFolder(savePath));
      return o;
    }
    for (size_t i = 0; i < copies.size(); ++i) {
      // The number shown is the index plus one, and the search for `copy` below counts the same
      // way: "2" means copies[1] in both.
      std::string line =
          std::to_string(i + 1) + "  " + copies[i].time + "  " + BaseName(copies[i].path) + "  ";
      // Caught inside the loop, so one unreadable copy gets its own line and the others are still
      // listed.
      try {
        line += Summary(DiffSaves(tables, LoadSaveData(fs, copies[i].path), now));
      } catch (const FileError& e) {
        line += "cannot be read (" + e.Message() + ")";
      }
      o.out += PrintableText(line) + "\n";
    }
    return o;
  }

  const BackupCopy* chosen = nullptr;
  // The number must match as text, so "01" does not find copy 1. The loop runs to the end, so if
  // several entries match, the last is taken.
  for (size_t i = 0; i < copies.size(); ++i)
    if (copy == std::to_string(i + 1) || copy == BaseName(copies[i].path) || copy == copies[i].path)
      chosen = &copies[i];
  if (!chosen) {
    return RunOutcome{1, "",
                      ErrorLine("no backup copy " + copy + " of " + BaseName(savePath) +
                                " (edqsr --restore " + BaseName(savePath) + " lists them)")};
  }
  // A saved game, held open and copied a piece at a time.
  const SaveData from = LoadSaveData(fs, chosen->path);
  SaveGame game;
  LoadPlanets(game, fs, savePath);  // settles a journal first, refuses what is not a saved game
  RunOutcome o;
  if (!game.loadNotice.empty()) o.err = ErrorLine(game.loadNotice);
  GameFile& file = *game.file;
  const std::string backupPath = [&] {
    HoldEndingSignals hold;
    std::vector<JournalRegion> none;
    // Taken before the draft is written and again just before the swap, both with the same empty
    // region list, so a change made in between shows.
    const Fingerprint before = FingerprintOutside(file, game.identity.size, none);
    const std::string draft = savePath + ".new";
    FileIdentity there;
    // This test and the creation of the draft stand before the `try`: the handler removes the
    // draft, and must not remove a file that was there already.
    if (fs.IdentifyName(draft, there) == 0)
      throw FileError(savePath, draft + " is in the way (" + Occupant(there) + "); nothing was restored");
    std::string made;
    GameFile to(fs, draft, FileSystem::Mode::kCreateNew);
    try {
      std::vector<uint8_t> piece(1 << 16);
      // Copies in pieces of 65536 bytes, the last one shorter: 150000 bytes go as 65536, 65536 and
      // 18928.
      for (int64_t at = 0; at < from.size;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(from.size - at, int64_t(piece.size())));
        from.ReadAt(at, std::span(piece).first(n));
        to.WriteAt(at, piece.data(), n);
        at += static_cast<int64_t>(n);
      }
      if (uint32_t bits = file.Identity().permissions) to.SetPermissions(bits);
      // The draft's contents must be on disk before its name replaces the saved game's. It is also
      // complete before MakeBackup runs, so nothing done to the older copies can affect it.
      to.Sync();
      to.Close();
      // The saved game as it is now becomes a copy, so the restore can be undone the same way.
      made = MakeBackup(file, game.identity.size, backupsKept);
    } catch (const FileError&) {
      fs.Remove(draft);
      throw;
    }
    // The last look: the file at the name is still the one read, byte for byte.
    FileIdentity open = file.Identity(), named;
    // The name must still lead to the open file, which must still have a link and its loaded size.
    // The fingerprint comes last because it reads the file, and is skipped once a cheaper test
    // fails.
    bool same = fs.IdentifyPath(savePath, named) == 0 && named.file == open.file &&
                named.device == open.device && open.links > 0 && open.size == game.identity.size &&
                FingerprintOutside(file, open.size, none) == before;
    if (!same) {
      fs.Remove(draft);
      throw SaveConflict(
          savePath, BaseName(savePath) + " was changed by another program meanwhile; nothing was restored");
    }
    if (int r = fs.Replace(draft, savePath); r < 0) {
      fs.Remove(draft);
      throw FileError(savePath, ErrorText(-r) + "; nothing was restored");
    }
    // The change of name lives in the directory, which syncing the draft did not cover.
    fs.SyncDirectory(DirectoryOf(savePath));
    return made;
  }();
  CloseSaveGame(game);
  o.out = BaseName(savePath) + " is now as it was at " + chosen->time + " (" + BaseName(chosen->path) +
          "); what it held before is the copy " + BaseName(backupPath) + "\n";
  // The closing newline is taken off first and put back after, so PrintableText sees only the text
  // of the line.
  o.out = PrintableText(o.out.substr(0, o.out.size() - 1)) + "\n";
  return o;
}

}  // namespace

RunOutcome RestoreCommand(FileSystem& fs, const std::string& savePath, const std::string& copy,
                          int backupsKept) {
  try {
    return Restore(fs, savePath, copy, backupsKept);
  } catch (const SaveConflict& e) {
    // These messages already name the file, so no path is put in front as for other file errors.
    return RunOutcome{1, "", ErrorLine(e.Message())};
  } catch (const FileError& e) {
    return RunOutcome{1, "", ErrorLine(e.File() + ": " + e.Message())};
  }
}
