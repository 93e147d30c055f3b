// Version numbers as the update feed and the version resource write them: one to four
// dot-separated decimal parts ("1.10.2"). Missing parts count as 0, so 1.4 equals 1.4.0, and
// parts compare as numbers, so 1.10 is newer than 1.9.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace qlm::update {

struct VersionNumber {
  std::array<unsigned, 4> parts{};
  std::string ToString() const;  // without trailing ".0" parts beyond the third
  friend std::strong_ordering operator<=>(const VersionNumber&, const VersionNumber&) = default;
  friend bool operator==(const VersionNumber&, const VersionNumber&) = default;
};

// nullopt for anything else than 1-4 parts of 1-5 digits each up to 65535, the largest the
// version resource holds (no blanks, signs or suffixes).
std::optional<VersionNumber> ParseVersion(std::string_view text);

}  // namespace qlm::update

namespace qlm::update {

// The running program's version: its version resource, else the version it was built as.
VersionNumber RunningVersion();

}  // namespace qlm::update
