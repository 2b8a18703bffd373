#pragma once
// A FileSystem that passes every call to a real one but can fail the Nth call of a kind, either with an
// errno or (for reads and writes) with a short count after really transferring part of the bytes.
#include <cerrno>
#include <functional>
#include <vector>

#include "platform/files.h"

class FaultyFileSystem : public FileSystem {
 public:
  enum class Call {
    kOpen,
    kRead,
    kWrite,
    kSync,
    kSize,
    kClose,
    kIdentify,
    kRemove,
    kSyncDirectory,
    kRename,
    kMakeDirectory,
    kSetPermissions,
    kCount
  };

  explicit FaultyFileSystem(FileSystem& real = SystemFileSystem()) : real_(real) {}

  // The nth call of that kind from now on (1 = the next one) fails with -errnoValue.
  void FailNth(Call call, int n, int errnoValue) {
    faults_.push_back({call, Calls(call) + n, errnoValue, 0});
  }
  // The nth read or write from now on transfers only `bytes` bytes and reports that count.
  void ShortNth(Call call, int n, size_t bytes) { faults_.push_back({call, Calls(call) + n, 0, bytes}); }
  // Every later call of that kind fails (a disk that stays full, a file that stays unreadable).
  void FailFrom(Call call, int n, int errnoValue) {
    sticky_.push_back({call, Calls(call) + n, errnoValue, 0});
  }
  void Clear() {
    faults_.clear();
    sticky_.clear();
  }

  // How many calls of that kind were made so far.
  int Calls(Call call) const { return counts_[static_cast<int>(call)]; }
  // Called before each call is passed on (or failed), with its kind and 1-based number: lets a test look at
  // the screen while a file is being read.
  std::function<void(Call, int)> onCall;

  int Open(const std::string& path, Mode mode) override {
    if (int e = Count(Call::kOpen)) return -e;
    return real_.Open(path, mode);
  }
  long long ReadAt(int handle, void* buffer, size_t size, int64_t offset) override {
    size_t limit = size;
    if (int e = Count(Call::kRead, &limit)) return -e;
    return real_.ReadAt(handle, buffer, limit, offset);
  }
  long long WriteAt(int handle, const void* buffer, size_t size, int64_t offset) override {
    size_t limit = size;
    if (int e = Count(Call::kWrite, &limit)) return -e;
    return real_.WriteAt(handle, buffer, limit, offset);
  }
  int Sync(int handle) override {
    if (int e = Count(Call::kSync)) return -e;
    return real_.Sync(handle);
  }
  long long Size(int handle) override {
    if (int e = Count(Call::kSize)) return -e;
    return real_.Size(handle);
  }
  int Close(int handle) override {
    int e = Count(Call::kClose);
    int r = real_.Close(handle);  // the handle is released even when the close is reported as failed
    return e ? -e : r;
  }
  int IdentifyHandle(int handle, FileIdentity& identity) override {
    if (int e = Count(Call::kIdentify)) return -e;
    return real_.IdentifyHandle(handle, identity);
  }
  int IdentifyPath(const std::string& path, FileIdentity& identity) override {
    if (int e = Count(Call::kIdentify)) return -e;
    return real_.IdentifyPath(path, identity);
  }
  int IdentifyName(const std::string& path, FileIdentity& identity) override {
    if (int e = Count(Call::kIdentify)) return -e;
    return real_.IdentifyName(path, identity);
  }
  int SetPermissions(int handle, uint32_t permissions) override {
    if (int e = Count(Call::kSetPermissions)) return -e;
    return real_.SetPermissions(handle, permissions);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (int e = Count(Call::kRename)) return -e;
    return real_.Rename(from, to);
  }
  int Replace(const std::string& from, const std::string& to) override {
    if (int e = Count(Call::kRename)) return -e;
    return real_.Replace(from, to);
  }
  int MakeDirectory(const std::string& path) override {
    if (int e = Count(Call::kMakeDirectory)) return -e;
    return real_.MakeDirectory(path);
  }
  int Remove(const std::string& path) override {
    if (int e = Count(Call::kRemove)) return -e;
    return real_.Remove(path);
  }
  int SyncDirectory(const std::string& directory) override {
    if (int e = Count(Call::kSyncDirectory)) return -e;
    return real_.SyncDirectory(directory);
  }

 private:
  struct Fault {
    Call call;
    int number;
    int errnoValue;
    size_t bytes;
  };

  // Counts the call; returns the errno to fail it with, or 0 (with *limit cut for a short transfer).
  int Count(Call call, size_t* limit = nullptr) {
    int number = ++counts_[static_cast<int>(call)];
    if (onCall) onCall(call, number);
    for (const Fault& f : sticky_)
      if (f.call == call && number >= f.number) return f.errnoValue;
    for (const Fault& f : faults_) {
      if (f.call != call || f.number != number) continue;
      if (f.errnoValue) return f.errnoValue;
      if (limit && f.bytes < *limit) *limit = f.bytes;
    }
    return 0;
  }

  FileSystem& real_;
  std::vector<Fault> faults_;
  std::vector<Fault> sticky_;
  int counts_[static_cast<int>(Call::kCount)] = {};
};
