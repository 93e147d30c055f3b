// The one checksum of the program's own files (state files, the saved list's check line): a
// 32-bit FNV-1a. It tells a whole write from a torn or damaged one, nothing more: it is no
// protection against anyone who can write the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlm {

constexpr std::uint32_t Fnv1a32(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// The checksum as the files write it: eight upper-case hexadecimal digits.
inline std::string ChecksumHex(std::string_view text) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(8, '0');
  for (std::uint32_t v = Fnv1a32(text), i = 8; i-- > 0; v >>= 4) out[i] = kDigits[v & 0xF];
  return out;
}

}  // namespace qlm
