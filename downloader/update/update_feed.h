// The update feed: key=value lines (UTF-8, LF or CR LF, at most kMaxFeedBytes) that name the
// newest version and, for each way the program is shipped, the file's address, size and
// SHA-256. Parsed only after its signature was checked (see update_check.h).
//
//   Version=1.2.0
//   InstallerURL=https://…/Quillmar-Setup-1.2.0.exe   InstallerSize=…   InstallerSHA256=<hex>
//   PortableURL=https://…/Quillmar-1.2.0-portable.zip   PortableSize=…   PortableSHA256=<hex>
//   Note=What changed (repeatable: one line each; shown as plain text)
//   Signed=2027-01-05T10:00:00Z   Expires=2027-02-04T10:00:00Z   (UTC)
//
// The dates bound how long a copy of the feed may be served again: a feed past its expiry
// (or one without dates) is refused, so a mirror that keeps answering last month's feed cannot
// keep users on a version with a known hole. Programs before the dates skip the two keys as
// unknown, so one feed serves old and new programs alike.
//
// Keys are matched without regard to case; unknown keys and lines starting with '#' are
// skipped; a known key given twice (other than Note) makes the feed invalid.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "update/version_number.h"

namespace qlm::update {

inline constexpr std::size_t kMaxFeedBytes = 64 * 1024;
inline constexpr std::size_t kMaxSignatureBytes = 1024;
inline constexpr std::size_t kMaxNoteBytes = 2000;
inline constexpr std::int64_t kMaxUpdateFileBytes = std::int64_t{1} << 30;
// Longer than a release cycle, short enough that a replayed feed soon stops working.
inline constexpr std::int64_t kMaxFeedValiditySeconds = 45 * 86400;
// A computer's clock may be this far behind the publisher's.
inline constexpr std::int64_t kClockLeewaySeconds = 86400;

using Sha256Digest = std::array<std::uint8_t, 32>;

struct UpdateFile {
  std::string url;  // http or https
  std::int64_t size = 0;
  Sha256Digest sha256{};
};

struct UpdateFeed {
  VersionNumber version;
  UpdateFile installer;
  UpdateFile portable;
  std::string note;            // lines joined with '\n'; control characters removed
  std::int64_t signedAt = 0;   // seconds since 1970 (UTC)
  std::int64_t expiresAt = 0;  // after signedAt, within kMaxFeedValiditySeconds
};

enum class FeedAge { Fresh, Expired, NotYetSigned };
// How the feed's dates stand at `nowSeconds` (UTC seconds since 1970).
FeedAge AgeOf(const UpdateFeed& feed, std::int64_t nowSeconds);

// "YYYY-MM-DDTHH:MM:SSZ" as seconds since 1970; nullopt for anything else.
std::optional<std::int64_t> ParseUtcTime(std::string_view text);

struct FeedParse {
  std::optional<UpdateFeed> feed;
  std::string problem;  // why there is none (English, for logs and tests)
};

FeedParse ParseUpdateFeed(std::string_view text);

// 64 hexadecimal digits (either case) as 32 bytes.
std::optional<Sha256Digest> ParseSha256Hex(std::string_view hex);

}  // namespace qlm::update
