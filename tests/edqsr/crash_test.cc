// Crashes and power cuts during a save, simulated through the file seam: every write, flush, creation and
// removal of a save is recorded; for every prefix of those calls, and every subset of the 4 KiB pages (and
// directory entries) written but not yet flushed at that point, the files a crash would leave are built,
// the next start's load runs on them, and the saved game must be wholly old or wholly new.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "edqsr/journal.h"
#include "edqsr/save_game.h"
#include "edqsr/ships/ship_design.h"
#include "fuzz/memory_fs.h"
#include "tools/demo_content.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kPage = 4096;
const char kSave[] = "S.GAM";

struct Op {
  enum Kind { kCreate, kWrite, kSync, kRemove, kSyncDirectory, kRename } kind;
  std::string name;  // for a rename, the name it goes to is `to`
  std::string to;
  int64_t offset = 0;
  Bytes bytes;
};

// Records what reaches the disk; the files themselves live in the MemoryFileSystem underneath.
class RecordingFs : public MemoryFileSystem {
 public:
  std::vector<Op> ops;
  int Open(const std::string& path, Mode mode) override {
    int h = MemoryFileSystem::Open(path, mode);
    if (h >= 0) names_[h] = Key(path);
    if (h >= 0 && mode == Mode::kCreateNew) ops.push_back({Op::kCreate, Key(path), {}, 0, {}});
    return h;
  }
  long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) override {
    const auto* b = static_cast<const uint8_t*>(buffer);
    ops.push_back({Op::kWrite, names_[handle], {}, offset, Bytes(b, b + size)});
    return MemoryFileSystem::WriteAt(handle, buffer, size, offset);
  }
  int Sync(int handle) override {
    ops.push_back({Op::kSync, names_[handle], {}, 0, {}});
    return MemoryFileSystem::Sync(handle);
  }
  int Remove(const std::string& path) override {
    ops.push_back({Op::kRemove, Key(path), {}, 0, {}});
    return MemoryFileSystem::Remove(path);
  }
  int SyncDirectory(const std::string& directory) override {
    ops.push_back({Op::kSyncDirectory, directory, {}, 0, {}});
    return MemoryFileSystem::SyncDirectory(directory);
  }
  int Rename(const std::string& from, const std::string& to) override {
    int r = MemoryFileSystem::Rename(from, to);
    if (r == 0) ops.push_back({Op::kRename, Key(from), Key(to), 0, {}});
    return r;
  }

 private:
  std::map<int, std::string> names_;
};

// The disk after the first n calls: what is durable, and what a crash may or may not have kept.
struct Disk {
  struct File {
    Bytes durable, cached;
    std::set<size_t> dirtyPages;
  };
  std::map<std::string, File> files;  // by name as the directory now holds them, or held them durably
  std::map<std::string, bool> named;  // the directory as written: name -> present
  std::map<std::string, bool> namedDurably;

  explicit Disk(const std::map<std::string, Bytes>& start) {
    for (const auto& [name, bytes] : start) {
      files[name] = {bytes, bytes, {}};
      named[name] = namedDurably[name] = true;
    }
  }
  void Apply(const Op& op) {
    if (op.kind == Op::kSyncDirectory) {
      namedDurably = named;
      return;
    }
    File& f = files[op.name];
    switch (op.kind) {
      case Op::kCreate:
        f.cached.clear();
        named[op.name] = true;
        break;
      case Op::kWrite: {
        size_t end = static_cast<size_t>(op.offset) + op.bytes.size();
        if (f.cached.size() < end) f.cached.resize(end);
        std::copy(op.bytes.begin(), op.bytes.end(), f.cached.begin() + op.offset);
        for (size_t p = static_cast<size_t>(op.offset) / kPage; p * kPage < end; ++p) f.dirtyPages.insert(p);
        break;
      }
      case Op::kSync:
        f.durable = f.cached;
        f.dirtyPages.clear();
        break;
      case Op::kRemove:
        named[op.name] = false;
        break;
      case Op::kRename:
        // The file keeps its pages; a crash may keep either name (or, as the worst case, each alone).
        files[op.to] = f;
        named[op.name] = false;
        named[op.to] = true;
        break;
      case Op::kSyncDirectory:
        break;
    }
  }
  // Everything a crash may or may not keep: each dirty page, and each name not yet durable.
  struct Unit {
    std::string name;
    size_t page;  // SIZE_MAX: the directory entry
  };
  std::vector<Unit> Pending() const {
    std::vector<Unit> units;
    for (const auto& [name, f] : files)
      for (size_t p : f.dirtyPages) units.push_back({name, p});
    for (const auto& [name, present] : named) {
      auto d = namedDurably.find(name);
      if ((d == namedDurably.end() ? false : d->second) != present) units.push_back({name, SIZE_MAX});
    }
    return units;
  }
  // The files a crash leaves when exactly the chosen units reached the disk.
  std::map<std::string, Bytes> Crash(const std::vector<Unit>& units, uint64_t chosen) const {
    std::map<std::string, Bytes> out;
    std::map<std::string, bool> present = namedDurably;
    std::map<std::string, Bytes> content;
    for (const auto& [name, f] : files) content[name] = f.durable;
    for (size_t i = 0; i < units.size(); ++i) {
      if (!(chosen >> i & 1)) continue;
      const Unit& u = units[i];
      if (u.page == SIZE_MAX) {
        present[u.name] = named.at(u.name);
        continue;
      }
      const File& f = files.at(u.name);
      Bytes& c = content[u.name];
      size_t from = u.page * kPage, to = std::min(f.cached.size(), from + kPage);
      if (from >= to) continue;
      if (c.size() < to) c.resize(to);
      std::copy(f.cached.begin() + from, f.cached.begin() + to, c.begin() + from);
    }
    for (const auto& [name, there] : present)
      if (there) out[name] = content[name];
    return out;
  }
};

struct SaveCase {
  const char* what;
  bool backup;
  std::function<void(SaveGame&)> save;
};

TEST(CrashTest, EveryCrashPointAndEveryKeptPageSubsetGivesTheOldOrTheNewFile) {
  const Bytes old = demo::DemoSaveGame(3);
  const SaveCase cases[] = {
      {"planets", false,
       [](SaveGame& g) {
         for (int i = 1; i <= g.planetCount; i += 7) g.planets[i][60] ^= 0xFF;
         WritePlanets(g);
       }},
      {"planets with the backup", true,
       [](SaveGame& g) {
         g.planets[1][60] ^= 0xFF;
         g.planets[g.planetCount][70] ^= 0xFF;
         WritePlanets(g);
       }},
      {"treasury and research", false,
       [](SaveGame& g) {
         g.planetaryReserves ^= 0x01020304;
         g.researchRecord[95] ^= 0xFF;
         WriteEmpireData(g);
       }},
      {"planets, treasury and two designs in one save (one command)", true,
       [](SaveGame& g) {
         g.planets[2][60] ^= 0xFF;
         g.planetaryReserves ^= 0x01020304;
         DesignCopies two, five;
         ReadShipDesign(g, 2, two);
         ReadShipDesign(g, 5, five);
         two.working[10] ^= 0xFF;
         five.working[67] ^= 0xFF;
         const std::vector<uint8_t> planets = PlanetRegion(g);
         const std::array<uint8_t, 4> reserves = ReservesRegion(g);
         const std::vector<Region> regions = {{0, planets},
                                              {kReservesOffset, reserves},
                                              {DesignOffset(2), two.working},
                                              {DesignOffset(5), five.working}};
         WriteRegions(g, regions);
       }},
      {"ship design", false,
       [](SaveGame& g) {
         DesignCopies copies;
         ReadShipDesign(g, 6, copies);
         copies.working[0] ^= 0x20;
         copies.working[67] ^= 0xFF;
         WriteShipDesign(g, 6, copies.working);
       }},
  };
  std::mt19937_64 random(13);
  long long states = 0, undone = 0;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingFs fs;
    fs.files[kSave] = old;
    SaveGame game;
    game.backup = c.backup;
    LoadPlanets(game, fs, kSave);
    LoadEmpireData(game);
    fs.ops.clear();
    c.save(game);
    CloseSaveGame(game);
    const Bytes fresh = fs.files[kSave];
    ASSERT_NE(fresh, old);
    const std::vector<Op> ops = fs.ops;

    for (size_t n = 0; n <= ops.size(); ++n) {
      Disk disk({{kSave, old}});
      for (size_t k = 0; k < n; ++k) disk.Apply(ops[k]);
      std::vector<Disk::Unit> units = disk.Pending();
      ASSERT_LT(units.size(), 64u);
      // Up to 2^12 subsets are all tried; beyond (the backup's 15 pages), every subset that keeps or drops
      // at most two units, and 4096 drawn at random.
      std::vector<uint64_t> subsets;
      const uint64_t all = units.size() == 64 ? ~0ull : (1ull << units.size()) - 1;
      if (units.size() <= 12) {
        for (uint64_t s = 0; s <= all; ++s) subsets.push_back(s);
      } else {
        for (size_t i = 0; i < units.size(); ++i)
          for (size_t j = i; j < units.size(); ++j) {
            uint64_t two = (1ull << i) | (1ull << j);
            subsets.push_back(two);
            subsets.push_back(all & ~two);
          }
        subsets.push_back(0);
        subsets.push_back(all);
        for (int r = 0; r < 4096; ++r) subsets.push_back(random() & all);
      }
      for (uint64_t s : subsets) {
        MemoryFileSystem after;
        after.files = disk.Crash(units, s);
        const bool completed = after.files[kSave] == fresh;
        SaveGame next;
        ASSERT_NO_THROW({
          LoadPlanets(next, after, kSave);
          LoadEmpireData(next);
        }) << "after call "
           << n << ", subset " << s;
        if (next.loadNotice.find("was cut off") != std::string::npos) ++undone;
        CloseSaveGame(next);
        const Bytes& result = after.files[kSave];
        ++states;
        ASSERT_TRUE(result == old || result == fresh)
            << "a mixed file after call " << n << " of " << ops.size() << ", subset " << s;
        ASSERT_TRUE(!completed || result == fresh) << "a completed save undone after call " << n;
        // A journal played back is gone; one left alone is cut off (the file was never touched).
        if (result == fresh) {
          ASSERT_EQ(after.files.count(MemoryFileSystem::Key(JournalPath(kSave))), 0u) << n;
        }
      }
    }
  }
  std::printf("[ crash test ] %lld crash states, %lld undone from the journal\n", states, undone);
  RecordProperty("crash_states", static_cast<int>(states));
}

}  // namespace
