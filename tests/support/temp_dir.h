#pragma once
// A temporary directory for a test, removed with everything in it when the object goes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir() {
    // A fresh name, made by this process alone (create_directory fails on one that exists).
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::filesystem::path p = base / ("edqsr-test-" + std::to_string(random() % 100000000u));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) path_ = p.generic_string();
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The file's path for the standard library: names are UTF-8, which Windows would read in its code page.
  std::filesystem::path FilePath(const std::string& name) const {
    const std::string utf8 = File(name);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(FilePath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(FilePath(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};
