// A file held open so that nobody can change, replace or delete it while it is held (Windows:
// shared for reading only), and read through that same handle: what was proven is what is
// still there when it is used (an installer started while it is held). The headless backend
// reads through its handle too, but POSIX cannot refuse a rename over the name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qlm::platform {

class HeldFile {
 public:
  explicit HeldFile(std::string_view path);
  ~HeldFile();  // released
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool IsOpen() const;
  // The whole file from its start, through the handle; nullopt when it cannot be read or is
  // longer than `maxBytes`.
  std::optional<std::string> Bytes(std::int64_t maxBytes);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qlm::platform
