#include "edqsr/journal.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr char kMagic[8] = {'Q', 'S', 'R', 'J', 'R', 'N', 'L', '1'};
constexpr size_t kHeaderSize = 8 + 8 + 8 + 8 + 4;
constexpr size_t kRegionHeaderSize = 8 + 4;
constexpr uint32_t kMaxRegions = 16;
// A journal holds at most the old and new bytes of the regions of one save (about 100 KB); anything
// larger is not ours and is not read.
constexpr int64_t kMaxJournalSize = 1 << 20;

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t Get(std::span<const uint8_t> in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(in[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

}  // namespace

std::string JournalPath(const std::string& savePath) { return savePath + ".journal"; }
std::string BackupPath(const std::string& savePath) { return savePath + ".bak"; }

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::vector<uint8_t> EncodeJournal(const Journal& journal) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  Put(out, journal.device, 8);
  Put(out, journal.file, 8);
  Put(out, static_cast<uint64_t>(journal.size), 8);
  Put(out, journal.regions.size(), 4);
  for (const JournalRegion& r : journal.regions) {
    Put(out, static_cast<uint64_t>(r.offset), 8);
    Put(out, r.oldBytes.size(), 4);
    out.insert(out.end(), r.oldBytes.begin(), r.oldBytes.end());
    out.insert(out.end(), r.newBytes.begin(), r.newBytes.end());
  }
  Put(out, Crc32(out), 4);
  return out;
}

bool DecodeJournal(std::span<const uint8_t> bytes, Journal& journal) {
  if (bytes.size() < kHeaderSize + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  size_t body = bytes.size() - 4;
  if (Crc32(bytes.first(body)) != Get(bytes, body, 4)) return false;
  Journal j;
  j.device = Get(bytes, 8, 8);
  j.file = Get(bytes, 16, 8);
  j.size = static_cast<int64_t>(Get(bytes, 24, 8));
  uint64_t count = Get(bytes, 32, 4);
  if (count > kMaxRegions || j.size < 0) return false;
  size_t at = kHeaderSize;
  for (uint64_t k = 0; k < count; ++k) {
    if (body - at < kRegionHeaderSize) return false;
    JournalRegion r;
    r.offset = static_cast<int64_t>(Get(bytes, at, 8));
    size_t length = Get(bytes, at + 8, 4);
    at += kRegionHeaderSize;
    if ((body - at) / 2 < length || r.offset < 0 || r.offset > j.size || j.size - r.offset < int64_t(length))
      return false;
    r.oldBytes.assign(bytes.begin() + at, bytes.begin() + at + length);
    r.newBytes.assign(bytes.begin() + at + length, bytes.begin() + at + 2 * length);
    at += 2 * length;
    j.regions.push_back(std::move(r));
  }
  if (at != body) return false;
  journal = std::move(j);
  return true;
}

std::string PlayBackJournal(FileSystem& fs, const std::string& savePath, JournalPlayback playback) {
  const std::string journalPath = JournalPath(savePath);
  const std::string save = BaseName(savePath), name = BaseName(journalPath);
  const std::string left = "; it was ignored and left in place";
  std::vector<uint8_t> bytes;
  {
    FileIdentity there;
    if (fs.IdentifyPath(journalPath, there) == -ENOENT) return "";
    int h = fs.Open(journalPath, FileSystem::Mode::kRead);
    if (h < 0) return name + " cannot be read (" + ErrorText(-h) + ")" + left;
    long long size = fs.Size(h);
    if (size >= 0 && size <= kMaxJournalSize) {
      bytes.resize(static_cast<size_t>(size));
      if (fs.ReadAt(h, bytes.data(), bytes.size(), 0) != size) bytes.clear();
    }
    fs.Close(h);
  }
  Journal journal;
  if (!DecodeJournal(bytes, journal))
    return name + " is incomplete or not a journal of this program (a save cut off before it wrote to " +
           save + ")" + left;

  // Played back only onto the file it was written for, and only when every byte of its regions is still
  // either the old or the new one: a file the game saved since then is not touched. The device number is
  // not compared, as some systems number their disks anew at each start.
  GameFile file(fs, savePath, FileSystem::Mode::kReadWrite);
  FileIdentity id = file.Identity();
  bool ours = id.file == journal.file && id.size == journal.size;
  for (const JournalRegion& r : journal.regions) {
    if (!ours) break;
    std::vector<uint8_t> now(r.oldBytes.size());
    file.ReadAt(r.offset, now.data(), now.size());
    for (size_t i = 0; i < now.size() && ours; ++i) ours = now[i] == r.oldBytes[i] || now[i] == r.newBytes[i];
  }
  if (!ours) return name + " does not belong to " + save + " as it is now" + left;
  if (playback == JournalPlayback::kRefuse)
    throw FileError(savePath, "a save that was cut off left " + journalPath +
                                  "; open the file with edqsr (or --set) to undo that save first");

  try {
    for (const JournalRegion& r : journal.regions)
      file.WriteAt(r.offset, r.oldBytes.data(), r.oldBytes.size());
    file.Sync();
    file.Close();
  } catch (const FileError& e) {
    throw FileError(savePath, "undoing a save that was cut off failed (" + e.Message() + "); " + save +
                                  " may be damaged; the journal " + journalPath + " and the backup " +
                                  BackupPath(savePath) + " are kept");
  }
  std::string notice =
      "a save of " + save + " that was cut off was undone from " + name + "; the file is as it was before";
  // A journal left after a playback would only be played back again, onto the same old bytes.
  if (int r = fs.Remove(journalPath); r < 0) return notice + " (" + name + " stays: " + ErrorText(-r) + ")";
  fs.SyncDirectory(DirectoryOf(savePath));
  return notice;
}
