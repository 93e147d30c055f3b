/*
 * Creates a folder on construction, keeps its path as UTF-8 bytes and deletes the tree on
 * destruction.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "base/files.h"

namespace qlm::test {

TempDir::TempDir() {
  // Tells apart folders made within one clock tick.
  static std::atomic<int> counter{0};
  namespace fs = std::filesystem;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path dir = fs::temp_directory_path() /
                       ("qlm-test-" + std::to_string(stamp) + "-" + std::to_string(++counter));
  fs::create_directories(dir);
  const std::u8string u8 = dir.u8string();
  path_.assign(u8.begin(), u8.end());
}

TempDir::~TempDir() {
  std::error_code ec;
  // Going through u8string has the bytes read as UTF-8; a failed removal lands in ec instead of
  // throwing.
  std::filesystem::remove_all(std::filesystem::path(std::u8string(path_.begin(), path_.end())), ec);
}

std::string TempDir::File(std::string_view name) const {
  return path_ + PathSeparator() + std::string(name);
}

}  // namespace qlm::test
