#include "update/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "base/text.h"

namespace qlm::update {
namespace {

// Reads a little-endian number of up to four bytes, highest byte first: 34 12 becomes 0x12, then
// 0x1234. It does no bounds check; the caller must have made sure the bytes exist.
std::uint32_t Le(std::string_view s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

// A raw-deflate stream, ended however the reading ends.
class Inflater {
 public:
  // Negative window bits tell zlib to expect raw deflate data without its own header and checksum,
  // which is how zip stores it.
  Inflater() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  std::optional<std::string> Run(std::string_view packed, std::uint64_t size) {
    if (!ok_) return std::nullopt;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z_.avail_in = static_cast<uInt>(packed.size());
    // The room grows with what the stream gives, never to what the entry claims at once; one
    // byte more than told is room enough to see a stream longer than its entry says.
    std::string out;
    int rc = Z_OK;
    while (rc == Z_OK && out.size() <= size) {
      const std::size_t have = out.size();
      const std::size_t room = static_cast<std::size_t>(
          std::min<std::uint64_t>(size + 1 - have, std::max<std::size_t>(have, 64 << 10)));
      out.resize(have + room);
      z_.next_out = reinterpret_cast<Bytef*>(out.data() + have);
      z_.avail_out = static_cast<uInt>(room);
      rc = inflate(&z_, Z_NO_FLUSH);
      out.resize(have + room - z_.avail_out);
      if (rc == Z_BUF_ERROR && z_.avail_in == 0) break;  // the data ended early
      if (rc == Z_BUF_ERROR) rc = Z_OK;
    }
    if (rc != Z_STREAM_END || out.size() != size) return std::nullopt;
    return out;
  }

 private:
  z_stream z_{};
  bool ok_ = false;
};

// Where an entry's local header and data lie, checked against its central record: the same
// name, and (unless a data descriptor follows) the same CRC and sizes.
std::optional<std::pair<std::uint64_t, std::uint64_t>> EntrySpan(std::string_view zip,
                                                                 const ZipEntry& e) {
  const std::size_t at = static_cast<std::size_t>(e.localHeader);
  if (at + 30 > zip.size() || zip.compare(at, 4, "PK\x03\x04") != 0) return std::nullopt;
  const std::size_t nameLength = Le(zip, at + 26, 2), extra = Le(zip, at + 28, 2);
  const std::size_t data = at + 30 + nameLength + extra;
  if (data > zip.size() || e.packedSize > zip.size() - data) return std::nullopt;
  if (zip.substr(at + 30, nameLength) != e.name) return std::nullopt;
  const bool described = (Le(zip, at + 6, 2) & 0x08) != 0;
  if (!described && (Le(zip, at + 14, 4) != e.crc || Le(zip, at + 18, 4) != e.packedSize ||
                     Le(zip, at + 22, 4) != e.size))
    return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{at, data + e.packedSize};
}

// One meaning only: no two entries of one name in any letter case, no two that share bytes,
// records that agree with their local headers, and no more unpacked bytes than a release has.
bool Unambiguous(std::string_view zip, const std::vector<ZipEntry>& entries) {
  std::set<std::string> names;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  std::uint64_t total = 0;
  for (const ZipEntry& e : entries) {
    if (!names.insert(ToLowerText(e.name)).second) return false;
    const auto span = EntrySpan(zip, e);
    if (!span) return false;
    spans.push_back(*span);
    total += e.size;
    if (total > kMaxUnpackedBytes) return false;
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second) return false;
  return true;
}

}  // namespace

std::optional<std::vector<ZipEntry>> ListZipEntries(std::string_view zip) {
  // The end record: the last "PK\5\6" with room for its 22 bytes (a comment may follow).
  if (zip.size() < 22) return std::nullopt;
  std::size_t end = std::string_view::npos;
  for (std::size_t at = zip.size() - 22;; --at) {
    if (zip.compare(at, 4, "PK\x05\x06") == 0) {
      end = at;
      break;
    }
    if (at == 0 || zip.size() - at > 22 + 0xFFFF) break;
  }
  if (end == std::string_view::npos) return std::nullopt;
  const std::uint32_t count = Le(zip, end + 10, 2);
  std::size_t at = Le(zip, end + 16, 4);
  std::vector<ZipEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + 46 > zip.size() || zip.compare(at, 4, "PK\x01\x02") != 0) return std::nullopt;
    ZipEntry e;
    e.method = static_cast<std::uint16_t>(Le(zip, at + 10, 2));
    e.crc = Le(zip, at + 16, 4);
    e.packedSize = Le(zip, at + 20, 4);
    e.size = Le(zip, at + 24, 4);
    const std::size_t nameLength = Le(zip, at + 28, 2);
    const std::size_t extra = Le(zip, at + 30, 2), comment = Le(zip, at + 34, 2);
    e.localHeader = Le(zip, at + 42, 4);
    if (at + 46 + nameLength + extra + comment > zip.size()) return std::nullopt;
    e.flags = static_cast<std::uint16_t>(Le(zip, at + 8, 2));
    e.name = std::string(zip.substr(at + 46, nameLength));
    entries.push_back(std::move(e));
    at += 46 + nameLength + extra + comment;
  }
  if (!Unambiguous(zip, entries)) return std::nullopt;
  return entries;
}

std::optional<std::string> ReadZipEntry(std::string_view zip, const ZipEntry& e,
                                        std::uint64_t maxSize) {
  // Sizes of 0xFFFFFFFF mean zip64, which a release of ours never needs.
  if (e.size > maxSize || e.size == 0xFFFFFFFF || e.packedSize == 0xFFFFFFFF) return std::nullopt;
  const auto span = EntrySpan(zip, e);
  if (!span) return std::nullopt;
  const std::string_view packed = zip.substr(static_cast<std::size_t>(span->second - e.packedSize),
                                             static_cast<std::size_t>(e.packedSize));
  std::optional<std::string> bytes;
  if (e.method == 0 && e.packedSize == e.size)
    bytes = std::string(packed);
  else if (e.method == 8)
    bytes = Inflater().Run(packed, e.size);
  if (!bytes) return std::nullopt;
  const auto crc =
      crc32(0L, reinterpret_cast<const Bytef*>(bytes->data()), static_cast<uInt>(bytes->size()));
  if (crc != e.crc) return std::nullopt;
  return bytes;
}

}  // namespace qlm::update
