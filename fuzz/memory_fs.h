#pragma once
// An in-memory FileSystem for the fuzz programs: no disk, and a write that would make a file grow stops
// the run (the program must never change a file's length).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

class MemoryFileSystem : public FileSystem {
 public:
  // Files by name without directory and without regard to letter case.
  std::map<std::string, std::vector<uint8_t>> files;
  // The nth read, write or flush fails (0: none); a failing write first transfers half of its bytes.
  int failAt = 0;

  int Open(const std::string& path, Mode) override {
    auto it = files.find(Key(path));
    if (it == files.end()) return -ENOENT;
    open_.push_back(&it->second);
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
    if (static_cast<size_t>(offset) + size > f->size()) __builtin_trap();  // the file would grow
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
    open_[static_cast<size_t>(handle)] = nullptr;
    return 0;
  }

  static std::string Key(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
  }

 private:
  bool Fails() { return failAt > 0 && ++calls_ == failAt; }
  std::vector<uint8_t>* File(int handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= open_.size()) return nullptr;
    return open_[static_cast<size_t>(handle)];
  }
  std::vector<std::vector<uint8_t>*> open_;
  int calls_ = 0;
};
