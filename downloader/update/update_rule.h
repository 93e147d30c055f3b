// When the program asks the feed by itself, and what it then offers. The menu entry always
// asks and always answers; the check at start is silent unless it has something to offer.
#pragma once

#include <cstdint>
#include <string_view>

#include "update/version_number.h"

namespace qlm::update {

inline constexpr std::int64_t kCheckIntervalSeconds = 24 * 60 * 60;

// At start: the setting is on and the last check (seconds since 1970; 0 = never) is more than
// a day ago, or lies in the future (the clock was set back).
constexpr bool ShouldCheckAtStart(bool checkUpdate, std::int64_t lastCheck, std::int64_t now) {
  if (!checkUpdate) return false;
  return lastCheck <= 0 || lastCheck > now || now - lastCheck > kCheckIntervalSeconds;
}

// After a check at start: offer a newer version unless the user chose to skip that one.
inline bool OfferAtStart(const VersionNumber& running, const VersionNumber& offered,
                         std::string_view skippedVersion) {
  if (!(offered > running)) return false;
  const auto skipped = ParseVersion(skippedVersion);
  return !skipped || *skipped != offered;
}

}  // namespace qlm::update
