#pragma once
// The rollback journal beside a saved game. A save first writes and flushes, in "NAME.journal", the old and
// the new bytes of every region it is about to write, with the file's identity, its length and a checksum;
// then it writes the regions; once they are flushed the journal is removed. A journal still there at the
// next load belongs to a save that was cut off: it is played back (the old bytes go back), and the file is
// wholly as it was before that save. The name never matches the game's "*.gam" search.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

struct JournalRegion {
  int64_t offset = 0;
  std::vector<uint8_t> oldBytes, newBytes;  // of equal length
};

struct Journal {
  uint64_t device = 0, file = 0;  // the saved game's identity when the journal was written
  int64_t size = 0;               // and its length
  std::vector<JournalRegion> regions;
};

std::string JournalPath(const std::string& savePath);
std::string BackupPath(const std::string& savePath);

std::vector<uint8_t> EncodeJournal(const Journal& journal);
// False when the bytes are not one whole journal (cut off while written, or not a journal at all).
bool DecodeJournal(std::span<const uint8_t> bytes, Journal& journal);

// CRC-32 (the common polynomial 0xEDB88320), of the journal's bytes.
uint32_t Crc32(std::span<const uint8_t> bytes);

// Plays back the journal of the saved game at `savePath`, if there is one, before the game is loaded.
// Returns "" when there was none, else a plain-words notice for the user (played back, or ignored and left
// because it is cut off or belongs to another file). Throws FileError when the playback itself fails.
// kRefuse: a journal that would be played back is not; the load fails with a FileError saying how to undo
// that save (for a load that only reads).
enum class JournalPlayback { kPlayBack, kRefuse };
std::string PlayBackJournal(FileSystem& fs, const std::string& savePath,
                            JournalPlayback playback = JournalPlayback::kPlayBack);
