// Reading the files of a zip archive held in memory (the portable release): stored and
// deflated entries, each checked against its CRC-32. Names are given as the archive writes
// them; the caller decides which names it takes (never a path from the archive unchecked).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlm::update {

struct ZipEntry {
  std::string name;  // '/'-separated, as stored
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t packedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localHeader = 0;
  std::uint16_t flags = 0;
};

// More than a release of ours ever unpacks to: an archive that claims more is refused.
inline constexpr std::uint64_t kMaxUnpackedBytes = 512u << 20;

// The central directory's entries; nullopt when the archive is not one we can read or could be
// read two ways: two entries of one name in any letter case, entries that share bytes, a
// central record that disagrees with its local header, or more than kMaxUnpackedBytes.
std::optional<std::vector<ZipEntry>> ListZipEntries(std::string_view archive);
// An entry's bytes, unpacked and checked; nullopt when damaged, unsupported or over `maxSize`.
std::optional<std::string> ReadZipEntry(std::string_view archive, const ZipEntry& entry,
                                        std::uint64_t maxSize);

}  // namespace qlm::update
