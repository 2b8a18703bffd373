/*
 * Packs the old and new bytes of a save's regions into one checksummed block, and later decides
 * from such a block whether a half-done save must be undone. EncodeJournal and DecodeJournal share
 * a little-endian layout closed by a CRC-32. PlayBackJournal reads the block back, decodes it,
 * then compares it with the saved game: identity and length first, then the region bytes, then a
 * SHA-256 of everything else. Nothing is written before all these comparisons have passed, and the
 * journal is removed only after the restored bytes are flushed.
 */
#include "edqsr/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "edqsr/backups.h"
#include "edqsr/save_layout.h"

namespace {

// Eight characters with no ending zero, so sizeof kMagic is exactly the 8 bytes written and
// compared.
constexpr char kMagic[8] = {'Q', 'S', 'R', 'J', 'R', 'N', 'L', '2'};
// Magic at 0, device at 8, file at 16, size at 24, fingerprint at 32, region count at 64; the
// first region starts at 68. DecodeJournal reads by these fixed positions, so they must change
// together with EncodeJournal.
constexpr size_t kHeaderSize = 8 + 8 + 8 + 8 + 32 + 4;
// Offset (8 bytes) and length (4); the old bytes and then the new ones follow.
constexpr size_t kRegionHeaderSize = 8 + 4;
// DecodeJournal refuses more than this, while EncodeJournal does not check, so a writer has to
// stay within it.
constexpr uint32_t kMaxRegions = 16;
// A journal holds at most the old and new bytes of the regions of one save (about 100 KB); anything
// larger is not ours and is not read.
constexpr int64_t kMaxJournalSize = 1 << 20;

// Lowest byte first: Put(out, 0x0102, 4) appends 02 01 00 00.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reverses Put. It checks no bounds: the caller must know that `bytes` bytes exist from `at` on.
uint64_t Get(std::span<const uint8_t> in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(in[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

// SHA-256 fed in pieces of any size. Finish pads through Add and so alters the state: one object
// gives one fingerprint.
class Sha256State {
 public:
  void Add(const uint8_t* data, size_t size) {
    length_ += size;
    while (size > 0) {
      size_t n = std::min(size, 64 - fill_);
      std::memcpy(block_ + fill_, data, n);
      fill_ += n;
      data += n;
      size -= n;
      // A full block is hashed at once, so fill_ is below 64 whenever Add returns and 64 - fill_
      // is never zero.
      if (fill_ == 64) {
        Block();
        fill_ = 0;
      }
    }
  }
  Fingerprint Finish() {
    // Taken before the padding, because Add counts the padding bytes into length_ too.
    uint64_t bits = length_ * 8;
    uint8_t pad = 0x80;
    Add(&pad, 1);
    // Zeros run up to byte 56, leaving 8 for the bit length. A 3-byte message is padded within one
    // block; with 60 bytes in the block the 0x80 makes 61, the zeros spill over and a second block
    // is hashed.
    pad = 0;
    while (fill_ != 56) Add(&pad, 1);
    uint8_t tail[8];
    // SHA-256 wants its numbers highest byte first, unlike the journal's own fields.
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Add(tail, 8);
    Fingerprint out;
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 4; ++k)
        out[static_cast<size_t>(4 * i + k)] = static_cast<uint8_t>(h_[i] >> (24 - 8 * k));
    return out;
  }

 private:
  // n must be 1 to 31: at 0 the left shift would be by 32, which is undefined.
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void Block() {
    static constexpr uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(block_[4 * i]) << 24 | uint32_t(block_[4 * i + 1]) << 16 |
             uint32_t(block_[4 * i + 2]) << 8 | block_[4 * i + 3];
    // The 16 words of the block are stretched to 64, each built from four earlier ones.
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    uint32_t add[8] = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i) h_[i] += add[i];
  }

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64] = {};
  size_t fill_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

std::string JournalPath(const std::string& savePath) { return savePath + ".journal"; }
// PlayBackJournal looks only at JournalPath, so a draft cut off under this name is never played
// back.
std::string JournalDraftPath(const std::string& savePath) { return savePath + ".journal.new"; }

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Walks the gaps between the sorted regions. With size 100 and regions 10-20 and 15-30 it hashes
// 0-10, finds nothing left before 15, moves on to 30 and hashes 30-100. The clamps to `size` keep
// a region past the end from causing reads there.
Fingerprint FingerprintOutside(GameFile& file, int64_t size, const std::vector<JournalRegion>& regions) {
  std::vector<std::pair<int64_t, int64_t>> skip;  // [from, to), in order
  for (const JournalRegion& r : regions)
    skip.push_back({r.offset, r.offset + static_cast<int64_t>(r.oldBytes.size())});
  std::sort(skip.begin(), skip.end());
  Sha256State s;
  std::vector<uint8_t> chunk(1 << 16);
  int64_t at = 0;
  auto feed = [&](int64_t to) {
    while (at < to) {
      size_t n = static_cast<size_t>(std::min<int64_t>(to - at, static_cast<int64_t>(chunk.size())));
      file.ReadAt(at, chunk.data(), n);
      s.Add(chunk.data(), n);
      at += static_cast<int64_t>(n);
    }
  };
  for (const auto& [from, to] : skip) {
    feed(std::min(from, size));
    at = std::max(at, std::min(to, size));
  }
  feed(size);
  return s.Finish();
}

std::vector<uint8_t> EncodeJournal(const Journal& journal) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  Put(out, journal.device, 8);
  Put(out, journal.file, 8);
  Put(out, static_cast<uint64_t>(journal.size), 8);
  out.insert(out.end(), journal.outside.begin(), journal.outside.end());
  Put(out, journal.regions.size(), 4);
  for (const JournalRegion& r : journal.regions) {
    Put(out, static_cast<uint64_t>(r.offset), 8);
    // Only the old length is stored; newBytes must match it, or the decoder would look for the
    // next region in the wrong place.
    Put(out, r.oldBytes.size(), 4);
    out.insert(out.end(), r.oldBytes.begin(), r.oldBytes.end());
    out.insert(out.end(), r.newBytes.begin(), r.newBytes.end());
  }
  // Covers everything before it, magic included; the sum is worked out before its own bytes are
  // appended.
  Put(out, Crc32(out), 4);
  return out;
}

bool LooksLikeJournal(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

bool DecodeJournal(std::span<const uint8_t> bytes, Journal& journal) {
  // At least 72 bytes, a journal with no regions, so the fixed-position reads below stay inside.
  if (bytes.size() < kHeaderSize + 4 || !LooksLikeJournal(bytes)) return false;
  size_t body = bytes.size() - 4;
  if (Crc32(bytes.first(body)) != Get(bytes, body, 4)) return false;
  Journal j;
  j.device = Get(bytes, 8, 8);
  j.file = Get(bytes, 16, 8);
  j.size = static_cast<int64_t>(Get(bytes, 24, 8));
  std::copy_n(bytes.begin() + 32, j.outside.size(), j.outside.begin());
  uint64_t count = Get(bytes, 64, 4);
  if (count > kMaxRegions || j.size < 0) return false;
  size_t at = kHeaderSize;
  for (uint64_t k = 0; k < count; ++k) {
    // `at` never passes `body`, so this unsigned subtraction cannot wrap.
    if (body - at < kRegionHeaderSize) return false;
    JournalRegion r;
    r.offset = static_cast<int64_t>(Get(bytes, at, 8));
    size_t length = Get(bytes, at + 8, 4);
    at += kRegionHeaderSize;
    // Halving the remainder avoids overflow from doubling `length`. The offset is compared with
    // the size before subtracting: with size 1000 and offset 990, a length of 20 is refused as
    // only 10 bytes remain.
    if ((body - at) / 2 < length || r.offset < 0 || r.offset > j.size || j.size - r.offset < int64_t(length))
      return false;
    r.oldBytes.assign(bytes.begin() + at, bytes.begin() + at + length);
    r.newBytes.assign(bytes.begin() + at + length, bytes.begin() + at + 2 * length);
    at += 2 * length;
    j.regions.push_back(std::move(r));
  }
  // Bytes left over after the last region also make it invalid. `journal` is assigned only on
  // success, so a refused decode leaves the caller's value alone.
  if (at != body) return false;
  journal = std::move(j);
  return true;
}

std::string PlayBackJournal(FileSystem& fs, const std::string& savePath, JournalPlayback playback) {
  const std::string journalPath = JournalPath(savePath);
  const std::string save = BaseName(savePath), name = BaseName(journalPath);
  const std::string directory = DirectoryOf(savePath);
  const std::string left = "; it was left alone and " + save + " was not changed. " + save +
                           " cannot be saved while " + name + " is there: move " + name +
                           " away or remove it, if the file is as you want it";
  FileIdentity there;
  int r = fs.IdentifyName(journalPath, there);
  // A save whose journal name is too long never wrote a journal, nor a byte.
  if (r == -ENOENT || r == -ENAMETOOLONG || r == -ENOTDIR) return "";
  if (r < 0) return name + " cannot be looked at (" + ErrorText(-r) + ")" + left;
  if (there.link) return name + " is a link, not a journal of this program" + left;
  if (!there.regular) return name + " is not a plain file, not a journal of this program" + left;
  if (there.links != 1)
    return name + " is a second name of another file, not a journal of this program" + left;
  std::vector<uint8_t> bytes;
  {
    int h = fs.Open(journalPath, FileSystem::Mode::kRead);
    if (h < 0) return name + " cannot be read (" + ErrorText(-h) + ")" + left;
    long long size = fs.Size(h);
    FileIdentity opened;
    // The checks above were made on the name; this ties them to the file actually opened.
    bool same =
        fs.IdentifyHandle(h, opened) == 0 && opened.file == there.file && opened.device == there.device;
    // Too large a file, or a short read, leaves `bytes` empty, which DecodeJournal then refuses as
    // damaged.
    if (same && size >= 0 && size <= kMaxJournalSize) {
      bytes.resize(static_cast<size_t>(size));
      if (fs.ReadAt(h, bytes.data(), bytes.size(), 0) != size) bytes.clear();
    }
    fs.Close(h);
    if (!same) return name + " changed while it was read" + left;
  }
  // Left by an older build that was stopped before it wrote a byte: nothing in it, nothing to lose.
  if (there.size == 0) {
    if (playback == JournalPlayback::kPlayBack && fs.Remove(journalPath) == 0) fs.SyncDirectory(directory);
    return "";
  }
  Journal journal;
  if (!DecodeJournal(bytes, journal)) return name + " is damaged or not a journal of this program" + left;
  // A matching CRC shows the bytes are whole, not that their offsets are places a save may write.
  for (const JournalRegion& j : journal.regions)
    if (!InsideKnownRegion(j.offset, static_cast<int64_t>(j.oldBytes.size())))
      return name + " would write outside the records of a saved game" + left;

  // Played back only onto the file it was written for, with every byte outside its regions as it was, and
  // only when every byte of its regions is still either the old or the new one: a file the game saved
  // since then is not touched. The device number is not compared, as some systems number their disks
  // anew at each start.
  GameFile file(fs, savePath, FileSystem::Mode::kReadWrite);
  FileIdentity id = file.Identity();
  const std::string changed = name + " belongs to an earlier state of " + save +
                              " (the file was changed or replaced since that save)" + left;
  // Equal sizes also mean that every region, already checked against journal.size, lies within the
  // file.
  if (id.file != journal.file || id.size != journal.size) return changed;
  // With old 1 2 3 and new 1 5 6, a file holding 1 5 3 clears both flags: 5 is not old, 3 is not
  // new. That is a save cut off in the middle.
  bool allOld = true, allNew = true;
  for (const JournalRegion& j : journal.regions) {
    std::vector<uint8_t> now(j.oldBytes.size());
    file.ReadAt(j.offset, now.data(), now.size());
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] != j.oldBytes[i] && now[i] != j.newBytes[i]) return changed;
      allOld = allOld && now[i] == j.oldBytes[i];
      allNew = allNew && now[i] == j.newBytes[i];
    }
  }
  // Left until last, as it reads the rest of the whole file.
  if (FingerprintOutside(file, id.size, journal.regions) != journal.outside) return changed;
  // A load that only reads takes a whole old or whole new file as it is, the journal left for a load that
  // writes; a file cut off in the middle it cannot read.
  if (playback == JournalPlayback::kRefuse) {
    if (allOld || allNew) return "";
    throw FileError(savePath, "a save that was cut off left " + journalPath +
                                  "; open the file with edqsr (or --set) to undo that save first");
  }

  std::string notice;
  if (allNew) {
    // The save had reached the file whole; only the removal of its journal was missing.
    file.Close();
  } else {
    try {
      // If no new byte had arrived there is nothing to write back, but the notice below is still
      // given, since the changes are lost either way.
      if (!allOld) {
        for (const JournalRegion& j : journal.regions)
          file.WriteAt(j.offset, j.oldBytes.data(), j.oldBytes.size());
        // Must come before the journal is removed. An undo that is itself cut off leaves each byte
        // old or new, so the next start passes the same checks and repeats it.
        file.Sync();
      }
      file.Close();
    } catch (const FileError& e) {
      // Throwing here skips the removal below, which is what keeps the journal.
      throw FileError(savePath,
                      "undoing a save that was cut off failed (" + e.Message() + "); " + save +
                          " may be damaged; the journal " + journalPath +
                          " is kept (the next start of edqsr tries again), and the backups are in " +
                          BackupFolder(savePath));
    }
    notice = "a save of " + save + " was cut off; " + save +
             " is as it was before that save: the changes of that save were not kept and must be made again";
  }
  // A journal left after this would only be settled again, the same way.
  if (int rm = fs.Remove(journalPath); rm < 0) {
    std::string stays = " (" + name + " stays: " + ErrorText(-rm) + ")";
    // An empty notice means the new bytes were all in place, so only the leftover journal is
    // reported.
    return notice.empty() ? "a save of " + save + " was complete" + stays : notice + stays;
  }
  // Flushes the directory so that the removal itself lasts.
  fs.SyncDirectory(directory);
  return notice;
}
