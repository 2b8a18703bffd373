#pragma once
// An in-memory FileSystem for the fuzz programs: no disk, and a write that would make a saved game grow
// stops the run (the program must never change a saved game's length). Files it creates (the journal, the
// backup) may grow.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

class MemoryFileSystem : public FileSystem {
 public:
  // Files by name without directory and without regard to letter case.
  std::map<std::string, std::vector<uint8_t>> files;
  // The nth read, write or flush fails (0: none); a failing write first transfers half of its bytes.
  int failAt = 0;
  // A second call to fail, counted the same way (a failure during the roll-back of the first).
  int failAlsoAt = 0;
  // Called after a name was removed (a save's journal: the save is then done or undone).
  std::function<void(const std::string& key)> onRemove;

  int Open(const std::string& path, Mode mode) override {
    std::string key = Key(path);
    if (mode == Mode::kCreateNew) {
      if (files.count(key)) return -EEXIST;
      files[key].clear();
      created_.insert(key);
    }
    auto it = files.find(key);
    if (it == files.end()) return -ENOENT;
    open_.push_back(key);
    return static_cast<int>(open_.size() - 1);
  }
  long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) override {
    std::vector<uint8_t>* f = File(handle);
    if (!f || offset < 0) return -EBADF;
    if (Fails()) return -EIO;
    if (static_cast<size_t>(offset) >= f->size()) return 0;
    size_t n = std::min(size, f->size() - static_cast<size_t>(offset));
    std::memcpy(buffer, f->data() + offset, n);
    return static_cast<long long>(n);
  }
  long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) override {
    std::vector<uint8_t>* f = File(handle);
    if (!f || offset < 0) return -EBADF;
    if (static_cast<size_t>(offset) + size > f->size()) {
      if (!created_.count(open_[static_cast<size_t>(handle)])) __builtin_trap();  // the saved game would grow
      f->resize(static_cast<size_t>(offset) + size);
    }
    if (Fails()) size /= 2;
    std::memcpy(f->data() + offset, buffer, size);
    return static_cast<long long>(size);
  }
  int Sync(int handle) override {
    if (!File(handle)) return -EBADF;
    return Fails() ? -EIO : 0;
  }
  long long Size(int handle) override {
    std::vector<uint8_t>* f = File(handle);
    return f ? static_cast<long long>(f->size()) : -EBADF;
  }
  int Close(int handle) override {
    if (!File(handle)) return -EBADF;
    open_[static_cast<size_t>(handle)].clear();
    return 0;
  }
  int IdentifyHandle(int handle, FileIdentity& identity) override {
    if (!File(handle)) return -EBADF;
    return IdentifyPath(open_[static_cast<size_t>(handle)], identity);
  }
  int IdentifyPath(const std::string& path, FileIdentity& identity) override {
    auto it = files.find(Key(path));
    if (it == files.end()) return -ENOENT;
    identity = FileIdentity{};
    identity.device = 1;
    identity.file = std::hash<std::string>()(it->first);
    identity.links = 1;
    identity.size = static_cast<int64_t>(it->second.size());
    identity.regular = true;
    return 0;
  }
  int IdentifyName(const std::string& path, FileIdentity& identity) override {
    return IdentifyPath(path, identity);
  }
  int SetPermissions(int handle, uint32_t) override { return File(handle) ? 0 : -EBADF; }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails()) return -EIO;
    auto it = files.find(Key(from));
    if (it == files.end()) return -ENOENT;
    if (files.count(Key(to))) return -EEXIST;
    files[Key(to)] = std::move(it->second);
    files.erase(Key(from));
    if (created_.count(Key(from))) created_.insert(Key(to));
    return 0;
  }
  int Replace(const std::string& from, const std::string& to) override {
    if (Fails()) return -EIO;
    auto it = files.find(Key(from));
    if (it == files.end()) return -ENOENT;
    std::vector<uint8_t> bytes = std::move(it->second);
    files.erase(it);
    files[Key(to)] = std::move(bytes);
    return 0;
  }
  int MakeDirectory(const std::string&) override { return 0; }
  int Remove(const std::string& path) override {
    if (Fails()) return -EIO;
    if (!files.erase(Key(path))) return -ENOENT;
    if (onRemove) onRemove(Key(path));
    return 0;
  }
  int SyncDirectory(const std::string&) override { return Fails() ? -EIO : 0; }

  static std::string Key(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
  }

 private:
  bool Fails() {
    ++calls_;
    return (failAt > 0 && calls_ == failAt) || (failAlsoAt > 0 && calls_ == failAlsoAt);
  }
  // A handle's file, or null when it is closed or its name was removed.
  std::vector<uint8_t>* File(int handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= open_.size()) return nullptr;
    const std::string& key = open_[static_cast<size_t>(handle)];
    if (key.empty()) return nullptr;
    auto it = files.find(key);
    return it == files.end() ? nullptr : &it->second;
  }
  std::vector<std::string> open_;
  std::set<std::string> created_;
  int calls_ = 0;
};
