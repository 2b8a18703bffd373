#include "edqsr/save_game.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "edqsr/backups.h"
#include "edqsr/journal.h"
#include "edqsr/side_file.h"
#include "platform/ascii.h"
#include "platform/signal_hold.h"

bool IsLetter(std::string_view text) { return !text.empty() && IsAsciiLetter(text[0]); }

namespace {

int16_t RoundedPlanetCount(int n) {
  if (n >= 24 && n <= 47) return 24;
  if (n >= 48 && n <= 69) return 48;
  if (n >= 70 && n <= 107) return 70;
  return static_cast<int16_t>(n);
}

bool StartsWithLetter(const PlanetRecord& record) {
  return IsLetter(std::string_view(reinterpret_cast<const char*>(record.data()), 1));
}

// What a file plainly is when it is not a saved game, from its first bytes; "" when nothing is known.
// A saved game begins with the first planet's name, so none of these can be mistaken for one.
std::string KnownKind(const uint8_t* b) {
  auto is = [&](const char* magic, size_t n) { return std::memcmp(b, magic, n) == 0; };
  // A DOS or Windows program: "MZ", the bytes in the last page (below 512) and a page count.
  int lastPage = b[2] | b[3] << 8, pages = b[4] | b[5] << 8;
  if (is("MZ", 2) && lastPage < 512 && pages > 0) return "a DOS or Windows program";
  if (is("\x7F"
         "ELF",
         4))
    return "an ELF program";
  if (is("\xFE\xED\xFA", 3) || (b[1] == 0xFA && b[2] == 0xED && b[3] == 0xFE)) return "a Mach-O program";
  if (is("#!", 2)) return "a script";
  if (is("PK\3\4", 4) || is("PK\5\6", 4) || is("PK\7\x08", 4)) return "a ZIP archive";
  if (is("\x1F\x8B", 2)) return "a gzip archive";
  if (is("7z\xBC\xAF\x27\x1C", 6)) return "a 7z archive";
  if (is("Rar!\x1A\x07", 6)) return "a RAR archive";
  if (is("\xFD"
         "7zXZ",
         6))
    return "an xz archive";
  if (is("BZh", 3) && b[3] >= '1' && b[3] <= '9') return "a bzip2 archive";
  if (is("\x28\xB5\x2F\xFD", 4)) return "a zstd archive";
  if (is("MSCF", 4)) return "a cabinet archive";
  return "";
}

// Refuses what is plainly not a saved game, before anything reads or writes it.
void RefuseByName(const std::string& path) {
  for (const char* name : {"config.qsr", "starmap.exe", "research.lbx"})
    if (EqualNoCase(BaseName(path), name))
      throw FileError(path, "not a saved game (one of the game's own files)");
}

// The sentence of a SaveConflict.
[[noreturn]] void Conflict(const GameFile& file, const std::string& what,
                           SaveConflict::Kind kind = SaveConflict::Kind::kChanged) {
  throw SaveConflict(file.Path(), BaseName(file.Path()) + " " + what + "; nothing was written", kind);
}

// Step 1 of a write: the file at the name is the one open, of the length loaded. Throws SaveConflict.
void CheckSameFile(SaveGame& game) {
  GameFile& file = *game.file;
  FileIdentity open = file.Identity(), named;
  int r = file.Fs().IdentifyPath(file.Path(), named);
  if (r < 0 && r != -ENOENT) throw FileError(file.Path(), ErrorText(-r));
  if (r == 0 && (named.device != open.device || named.file != open.file))
    Conflict(file, "was replaced by another program since it was loaded");
  if (r == -ENOENT || open.links == 0)
    Conflict(file, "was deleted or renamed by another program since it was loaded",
             SaveConflict::Kind::kGone);
  if (open.size != game.identity.size)
    Conflict(file, "was changed by another program since it was loaded (its length went from " +
                       std::to_string(game.identity.size) + " to " + std::to_string(open.size) + " bytes)");
}

// Puts the old bytes back into the first `count` regions and flushes. Only the bytes that differ are
// written: a write that failed before it changed anything (a full disk, the file size limit) needs none.
void PutBack(GameFile& file, const Journal& journal, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    const JournalRegion& r = journal.regions[k];
    std::vector<uint8_t> now(r.oldBytes.size());
    size_t from = 0, to = now.size();
    try {
      file.ReadAt(r.offset, now.data(), now.size());
      while (from < to && now[from] == r.oldBytes[from]) ++from;
      while (to > from && now[to - 1] == r.oldBytes[to - 1]) --to;
    } catch (const FileError&) {
      // Unknown: the whole region goes back.
    }
    if (from < to) file.WriteAt(r.offset + static_cast<int64_t>(from), r.oldBytes.data() + from, to - from);
  }
  file.Sync();
}

// The bytes differ from `known` at the offset; a place outside what was read counts as the same.
bool KnownDiffers(const SaveGame& game, int64_t offset, std::span<const uint8_t> bytes) {
  if (offset < 0 || offset + static_cast<int64_t>(bytes.size()) > static_cast<int64_t>(game.known.size()))
    return false;
  return !std::equal(bytes.begin(), bytes.end(), game.known.begin() + offset);
}

// Whether the working copies of the planets differ from the file as last read or written.
bool PlanetsDiffer(const SaveGame& game) {
  // Where the planets lie one after another in the file, as they do in the slots, and all within what was
  // read, they are compared in one go.
  const int count = std::min<int>(game.planetCount, kMaxPlanets);
  const int64_t block = int64_t(std::max(count, 0)) * int64_t(sizeof(PlanetRecord));
  bool together = count >= 1 && game.planetPositions[1] >= 0 &&
                  game.planetPositions[1] + block <= static_cast<int64_t>(game.known.size());
  for (int i = 2; i <= count && together; ++i)
    together = game.planetPositions[i] == game.planetPositions[i - 1] + int64_t(sizeof(PlanetRecord));
  if (together)
    return KnownDiffers(game, game.planetPositions[1],
                        std::span<const uint8_t>(game.planets[1].data(), size_t(block)));
  for (int i = 1; i <= count; ++i)
    if (KnownDiffers(game, game.planetPositions[i], game.planets[i])) return true;
  return false;
}

std::vector<std::string_view> Unsaved(const SaveGame& game, bool planetsDiffer) {
  std::vector<std::string_view> regions;
  if (planetsDiffer) regions.push_back("planets");
  if (KnownDiffers(game, kTreasuryRegion.offset, ReservesRegion(game))) regions.push_back("treasury");
  if (KnownDiffers(game, kResearchRegion.offset, game.researchRecord)) regions.push_back("research");
  return regions;
}

}  // namespace

std::vector<std::string_view> UnsavedRegions(const SaveGame& game) {
  return Unsaved(game, PlanetsDiffer(game));
}

std::vector<std::string_view> UnsavedRegions(const SaveGame& game, UnsavedPlanetsCheck& check) {
  if (!check.made || check.changes != game.planetChanges || game.planetsChanging) {
    check.made = true;
    check.changes = game.planetChanges;
    check.differ = PlanetsDiffer(game);
  }
  return Unsaved(game, check.differ);
}

void CloseSaveGame(SaveGame& game) {
  std::unique_ptr<GameFile> file = std::move(game.file);
  if (file) file->Close();
}

void RecreateSaveFile(SaveGame& game) {
  if (!game.file) throw FileError("", "no saved game is open");
  GameFile& old = *game.file;
  FileSystem& fs = old.Fs();
  const std::string path = old.Path();
  const int64_t size = game.identity.size;
  HoldEndingSignals hold;
  int r = WriteSideFile(fs, path + ".new", path, old.Identity().permissions,
                        [&](GameFile& to) { CopyBytes(old, to, size); });
  if (r == -EEXIST) Conflict(old, "is there again (another file of that name)");
  auto fresh = std::make_unique<GameFile>(fs, path, FileSystem::Mode::kReadWrite);
  FileIdentity id = fresh->Identity();
  id.size = fresh->Size();
  if (id.size != size) Conflict(*fresh, "was changed by another program while it was written anew");
  game.file = std::move(fresh);
  game.identity = id;
}

void LoadPlanets(SaveGame& game, FileSystem& fs, const std::string& path, JournalPlayback playback) {
  RefuseByName(path);
  std::string notice = PlayBackJournal(fs, path, playback);
  // The new file is opened and checked before the old one is given up, so a refused file changes nothing.
  auto file = std::make_unique<GameFile>(fs, path, FileSystem::Mode::kReadWrite);
  FileIdentity identity = file->Identity();
  if (!identity.regular) throw FileError(path, "not a saved game (not a regular file)");
  int64_t size = file->Size();
  if (size < kMinSaveGameSize) {
    // Writing the regions into a shorter file would make it grow.
    throw FileError(path, "not a saved game (" + std::to_string(size) + " bytes, at least " +
                              std::to_string(kMinSaveGameSize) + " expected)");
  }
  if (size > kMaxSaveGameSize)
    throw FileError(path, "does not look like a saved game (" + std::to_string(size) +
                              " bytes, more than any saved game holds)");
  identity.size = size;

  // Every region lies in the first kMinSaveGameSize bytes: one read gives the planets and what the
  // writes compare against. The buffer is read into whole, so it is not zeroed first.
  KnownBytes known(kMinSaveGameSize);
  file->ReadAt(0, known.data(), known.size());
  std::string kind = KnownKind(known.data());
  if (!kind.empty()) throw FileError(path, "not a saved game (" + kind + ")");
  // Every saved game has zero bytes among its records (the padding of names, small numbers); a text file
  // (a dump, a CSV table, notes) has none.
  if (std::find(known.begin(), known.end(), 0) == known.end())
    throw FileError(path, "does not look like a saved game (text: not one zero byte in its first " +
                              std::to_string(kMinSaveGameSize) + " bytes)");

  // Nothing below can fail: the open game is given up only now, and filled in place.
  CloseSaveGame(game);
  game.file = std::move(file);
  game.identity = identity;
  game.known = std::move(known);
  game.backupMade = false;
  game.loadNotice = std::move(notice);
  game.planetaryReserves = 0;
  game.researchRecord = {};
  // Slots 1..n hold the planets and slot n + 1 the record that ended them; the slots after are zero.
  int n = 0, slot = 1;
  for (; slot <= kMaxPlanets; ++slot) {
    int32_t position = (slot - 1) * kPlanetRecordSize;
    game.planetPositions[slot] = position;
    std::copy_n(game.known.begin() + position, kPlanetRecordSize, game.planets[slot].begin());
    game.loadedPlanets[slot] = game.planets[slot];
    if (!StartsWithLetter(game.planets[slot])) break;
    n = slot;
  }
  for (++slot; slot <= kMaxPlanets; ++slot) {
    game.planetPositions[slot] = 0;
    game.planets[slot] = {};
    game.loadedPlanets[slot] = {};
  }
  game.lastRecordPosition = 1 + kPlanetRecordSize * n;
  game.planetCount = RoundedPlanetCount(n);
  ++game.planetChanges;
}

void ReadRegion(SaveGame& game, int64_t offset, std::span<uint8_t> bytes) {
  if (!game.file) throw FileError("", "no saved game is open");
  game.file->ReadAt(offset, bytes.data(), bytes.size());
  // Read again as they were (a design read on every move through the designs), the known bytes stay.
  if (offset >= 0 && offset + static_cast<int64_t>(bytes.size()) <= static_cast<int64_t>(game.known.size()) &&
      !std::equal(bytes.begin(), bytes.end(), game.known.begin() + offset)) {
    std::copy(bytes.begin(), bytes.end(), game.known.begin() + offset);
    ++game.planetChanges;
  }
}

void LoadEmpireData(SaveGame& game) {
  uint8_t reserves[4];
  ReadRegion(game, kTreasuryRegion.offset, reserves);
  game.planetaryReserves = GetField(reserves, Field{0, 4});
  ReadRegion(game, kResearchRegion.offset, game.researchRecord);
}

std::vector<uint8_t> PlanetRegion(const SaveGame& game) {
  // Planet i was read from (i - 1) x 184, so planets 1..count form one region from offset 0.
  std::vector<uint8_t> region(static_cast<size_t>(std::max<int>(game.planetCount, 0)) * kPlanetRecordSize);
  for (int i = 1; i <= game.planetCount; ++i)
    std::copy(game.planets[i].begin(), game.planets[i].end(),
              region.begin() + static_cast<ptrdiff_t>(game.planetPositions[i]));
  return region;
}

std::array<uint8_t, 4> ReservesRegion(const SaveGame& game) {
  std::array<uint8_t, 4> reserves;
  SetField(reserves, Field{0, 4}, game.planetaryReserves);
  return reserves;
}

void NotePlanetsWritten(SaveGame& game) {
  if (game.planetCount > 0) game.lastRecordPosition = 1 + (game.planetCount - 1) * kPlanetRecordSize;
}

void WritePlanets(SaveGame& game) {
  if (!game.file) throw FileError("", "no saved game is open");
  if (game.planetCount <= 0) return;
  const std::vector<uint8_t> region = PlanetRegion(game);
  WriteRegions(game, {Region{kPlanetTable.offset, region}});
  NotePlanetsWritten(game);
}

void WriteEmpireData(SaveGame& game) {
  if (!game.file) throw FileError("", "no saved game is open");
  const std::array<uint8_t, 4> reserves = ReservesRegion(game);
  WriteRegions(
      game, {Region{kTreasuryRegion.offset, reserves}, Region{kResearchRegion.offset, game.researchRecord}});
}

void WriteRegions(SaveGame& game, std::initializer_list<Region> regions) {
  WriteRegions(game, std::span<const Region>(regions.begin(), regions.size()));
}

namespace {

// Steps 1 and 4 of a write: the same file at the name, of the length loaded, every region's bytes as
// expected. Throws SaveConflict.
void CheckUnchanged(SaveGame& game, const Journal& journal) {
  GameFile& file = *game.file;
  for (const JournalRegion& j : journal.regions) {
    std::vector<uint8_t> now(j.oldBytes.size());
    file.ReadAt(j.offset, now.data(), now.size());
    if (now != j.oldBytes) Conflict(file, "was changed by another program since it was loaded");
  }
  // The name last: from here to the first write is the only moment another program can come between.
  CheckSameFile(game);
}

[[noreturn]] void RefuseJournal(const GameFile& file, const std::string& why) {
  throw SideFileError(
      file.Path(),
      "cannot write the journal " + JournalPath(file.Path()) + " (" + why + "); nothing was written",
      SideFileError::Which::kJournal);
}

// Before anything is written: the journal's names are free, or hold only a draft of the program's own.
void CheckJournalNames(SaveGame& game) {
  GameFile& file = *game.file;
  FileSystem& fs = file.Fs();
  const std::string path = JournalPath(file.Path()), draft = JournalDraftPath(file.Path());
  auto refuse = [&](const std::string& why) { RefuseJournal(file, why); };
  FileIdentity there;
  if (int r = fs.IdentifyName(path, there); r == 0) {
    refuse(path +
           " is already there, left by an earlier save or not this program's: move it away or remove "
           "it, then save again");
  } else if (r != -ENOENT) {
    refuse(ErrorText(-r));
  }
  // A draft left by a run that was stopped while it wrote one is the program's own: empty or a journal's
  // beginning, one name, a plain file.
  if (fs.IdentifyName(draft, there) == 0) {
    std::vector<uint8_t> head;
    bool ours = there.regular && !there.link && there.links == 1;
    if (ours && there.size > 0) {
      head.resize(8);
      ours = false;
      if (int h = fs.Open(draft, FileSystem::Mode::kRead); h >= 0) {
        ours = fs.ReadAt(h, head.data(), head.size(), 0) == 8 && LooksLikeJournal(head);
        fs.Close(h);
      }
    }
    if (!ours) refuse(draft + " is in the way (" + Occupant(there) + "): move it away, then save again");
    fs.Remove(draft);
  }
}

// Step 3: the journal, durable with its name before the first byte of the file changes.
void WriteJournal(SaveGame& game, const Journal& journal) {
  GameFile& file = *game.file;
  FileSystem& fs = file.Fs();
  const std::string path = JournalPath(file.Path()), draft = JournalDraftPath(file.Path());
  auto refuse = [&](const std::string& why) { RefuseJournal(file, why); };
  try {
    const std::vector<uint8_t> bytes = EncodeJournal(journal);
    int r = WriteSideFile(fs, draft, path, game.identity.permissions,
                          [&](GameFile& j) { j.WriteAt(0, bytes.data(), bytes.size()); });
    if (r == -EEXIST) refuse("its name was taken while it was written");
  } catch (const SideFileError&) {
    throw;
  } catch (const FileError& e) {
    refuse(e.Message());
  }
}

// Step 6: the journal removed, once the name still leads to the journal this save wrote.
int RemoveJournal(FileSystem& fs, const std::string& path, const FileIdentity& made) {
  FileIdentity there;
  int r = fs.IdentifyName(path, there);
  if (r < 0) return r;
  if (there.file != made.file || there.device != made.device) return 0;
  return fs.Remove(path);
}

}  // namespace

void WriteRegions(SaveGame& game, std::span<const Region> regions) {
  if (!game.file) throw FileError("", "no saved game is open");
  GameFile& file = *game.file;
  FileSystem& fs = file.Fs();
  const std::string& path = file.Path();
  const std::string journalPath = JournalPath(path);
  const std::string directory = DirectoryOf(path);
  // A signal that ends the program waits until the save is done or undone.
  HoldEndingSignals hold;

  // 1. The same file, and each region's bytes still those last read or written. Reading the old bytes
  // also fails a region that does not lie inside the file, before anything is written.
  CheckSameFile(game);
  Journal journal;
  journal.device = game.identity.device;
  journal.file = game.identity.file;
  journal.size = game.identity.size;
  bool changes = false;
  for (const Region& r : regions) {
    JournalRegion j;
    j.offset = r.offset;
    j.oldBytes.resize(r.bytes.size());
    if (r.offset < 0 ||
        r.offset + static_cast<int64_t>(r.bytes.size()) > static_cast<int64_t>(game.known.size()) ||
        !InsideKnownRegion(r.offset, static_cast<int64_t>(r.bytes.size())))
      throw FileError(path, "a save outside the records of the saved game was refused");
    for (const JournalRegion& other : journal.regions)
      if (r.offset < other.offset + static_cast<int64_t>(other.oldBytes.size()) &&
          other.offset < r.offset + static_cast<int64_t>(r.bytes.size()))
        throw FileError(path, "a save of overlapping regions was refused");
    file.ReadAt(r.offset, j.oldBytes.data(), j.oldBytes.size());
    if (!std::equal(j.oldBytes.begin(), j.oldBytes.end(), game.known.begin() + r.offset))
      Conflict(file, "was changed by another program since it was loaded");
    j.newBytes.assign(r.bytes.begin(), r.bytes.end());
    changes = changes || j.newBytes != j.oldBytes;
    journal.regions.push_back(std::move(j));
  }
  if (!changes) return;
  if (game.journal) CheckJournalNames(game);

  // 2. The backup: the player's undo for the whole run.
  std::string backupPath;
  if (game.backup && !game.backupMade) {
    try {
      backupPath = MakeBackup(file, game.identity.size, game.backupsKept);
    } catch (const FileError& e) {
      throw SideFileError(
          path, "cannot make the backup " + e.File() + " (" + e.Message() + "); nothing was written",
          SideFileError::Which::kBackup);
    }
    game.backupMade = true;
  }

  // 3. The journal.
  FileIdentity journalMade;
  if (game.journal) {
    journal.outside = FingerprintOutside(file, game.identity.size, journal.regions);
    WriteJournal(game, journal);
    int r = fs.IdentifyName(journalPath, journalMade);
    if (r < 0) throw FileError(journalPath, ErrorText(-r));
  }
  auto dropJournal = [&] {
    if (!game.journal) return;
    RemoveJournal(fs, journalPath, journalMade);
    fs.SyncDirectory(directory);
  };

  // 4. The last look, right before the first write: another program that saved, replaced, deleted or
  // renamed the file since step 1 is not written over.
  try {
    CheckUnchanged(game, journal);
  } catch (const FileError&) {
    dropJournal();
    throw;
  }

  // 5. The regions.
  size_t touched = 0;  // regions whose write was started
  try {
    for (const JournalRegion& j : journal.regions) {
      ++touched;
      file.WriteAt(j.offset, j.newBytes.data(), j.newBytes.size());
    }
    file.Sync();
    // 6. The save is done once its journal is gone.
    if (game.journal)
      if (int r = RemoveJournal(fs, journalPath, journalMade); r < 0)
        throw FileError(path, "cannot remove the journal " + journalPath + " (" + ErrorText(-r) + ")");
  } catch (const FileError& e) {
    try {
      PutBack(file, journal, touched);
    } catch (const FileError& again) {
      throw FileError(path, e.Message() + "; putting the old bytes back failed too (" + again.Message() +
                                "): " + BaseName(path) + " may be damaged; " +
                                (game.journal ? "the journal " + journalPath +
                                                    " is kept (the next start of edqsr settles it)"
                                              : std::string("no journal was written")) +
                                (backupPath.empty() ? "" : ", the backup is " + backupPath));
    }
    dropJournal();
    throw FileError(path, e.Message() + "; the old bytes were put back, the file is as it was");
  }
  // A name left behind here reappears only after a crash, and its playback finds the new file whole.
  fs.SyncDirectory(directory);
  for (const JournalRegion& j : journal.regions)
    std::copy(j.newBytes.begin(), j.newBytes.end(), game.known.begin() + j.offset);
  ++game.planetChanges;
}
