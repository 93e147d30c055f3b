#include "update/version_number.h"

namespace qlm::update {

std::optional<VersionNumber> ParseVersion(std::string_view text) {
  VersionNumber v;
  std::size_t part = 0, digits = 0;
  for (char c : text) {
    if (c == '.') {
      if (digits == 0 || ++part == v.parts.size()) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 5) return std::nullopt;
      v.parts[part] = v.parts[part] * 10 + static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  // The version resource holds each part in 16 bits: a larger one could never be read back.
  for (const unsigned p : v.parts)
    if (p > 65535) return std::nullopt;
  return v;
}

std::string VersionNumber::ToString() const {
  std::string out =
      std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
  if (parts[3] != 0) out += "." + std::to_string(parts[3]);
  return out;
}

}  // namespace qlm::update
