// The one checksum of the program's own files (state files, the saved list's check line): a
// 32-bit FNV-1a. It tells a whole write from a torn or damaged one, nothing more: it is no
// protection against anyone who can write the file.
#pragma once

#include <cstdint>
#include <string_view>

namespace qlm {

constexpr std::uint32_t Fnv1a32(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

}  // namespace qlm
