#pragma once
// The rollback journal beside a saved game. A save first writes, under a fresh name, the old and the new
// bytes of every region it is about to write, with the file's identity, its length and a fingerprint of
// every byte outside those regions, flushes it and renames it to "NAME.journal"; then it writes the regions;
// once they are flushed the journal is removed. A journal still there at the next load belongs to a save
// that was cut off. It is trusted only as far as it can be: its regions must lie inside the saved game's
// records, the file must be the one it was written for with every other byte as it was, and every region
// byte must be its old or its new one. A save that had wholly reached the file is kept; one cut off in the
// middle is undone; anything else is left alone. The names never match the game's "*.gam" search.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

struct JournalRegion {
  int64_t offset = 0;
  std::vector<uint8_t> oldBytes, newBytes;  // of equal length
};

using Fingerprint = std::array<uint8_t, 32>;  // SHA-256

struct Journal {
  uint64_t device = 0, file = 0;  // the saved game's identity when the journal was written
  int64_t size = 0;               // and its length
  Fingerprint outside{};          // of every byte of the file outside the regions
  std::vector<JournalRegion> regions;
};

std::string JournalPath(const std::string& savePath);
// The fresh name a journal is written under before it is renamed into place.
std::string JournalDraftPath(const std::string& savePath);

std::vector<uint8_t> EncodeJournal(const Journal& journal);
// False when the bytes are not one whole journal (cut off while written, or not a journal at all).
bool DecodeJournal(std::span<const uint8_t> bytes, Journal& journal);
// True when the bytes begin as a journal of this program does (a draft cut off while written is one).
bool LooksLikeJournal(std::span<const uint8_t> bytes);

// CRC-32 (the common polynomial 0xEDB88320), of the journal's bytes.
uint32_t Crc32(std::span<const uint8_t> bytes);
// The fingerprint of the first `size` bytes of a file, the regions' bytes left out.
Fingerprint FingerprintOutside(GameFile& file, int64_t size, const std::vector<JournalRegion>& regions);

// Settles a journal left beside the saved game at `savePath`, if there is one, before the game is loaded.
// Returns "" when there was none (or its save had wholly reached the file), else a plain-words notice for
// the user: the cut-off save undone, or the journal left alone and what to do about it. Throws FileError
// when the playback itself fails. kRefuse, for a load that only reads: a journal that would change a file
// is not played back; the load fails with a FileError saying how to undo that save.
enum class JournalPlayback { kPlayBack, kRefuse };
std::string PlayBackJournal(FileSystem& fs, const std::string& savePath,
                            JournalPlayback playback = JournalPlayback::kPlayBack);
