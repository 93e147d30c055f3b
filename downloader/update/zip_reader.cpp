/*
 * Reads a zip archive from memory in two steps: ListZipEntries finds the end record and walks the
 * central directory, and ReadZipEntry takes one of those entries, locates its data and unpacks it.
 * Offsets and lengths come from the archive itself, so they are measured against its size before
 * use. Sizes and CRC are taken from the central directory, not from the local header.
 */
#include "update/zip_reader.h"

#include <zlib.h>

#include <memory>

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

  // Meant for one call per object, since the stream is not reset afterwards.
  std::optional<std::string> Run(std::string_view packed, std::uint64_t size) {
    if (!ok_) return std::nullopt;
    // One byte of room more than told: a stream longer than its entry says is refused.
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z_.avail_in = static_cast<uInt>(packed.size());
    z_.next_out = reinterpret_cast<Bytef*>(out.data());
    z_.avail_out = static_cast<uInt>(out.size());
    // Input and output are both complete, so one call with Z_FINISH must reach the end of the
    // stream. Another code means cut-off or damaged data, or output that did not fit; the
    // total_out test then refuses a stream of the wrong length.
    const int rc = inflate(&z_, Z_FINISH);
    if (rc != Z_STREAM_END || z_.total_out != size) return std::nullopt;
    out.resize(static_cast<std::size_t>(size));
    return out;
  }

 private:
  z_stream z_{};
  bool ok_ = false;
};

}  // namespace

std::optional<std::vector<ZipEntry>> ListZipEntries(std::string_view zip) {
  // The end record: the last "PK\5\6" with room for its 22 bytes (a comment may follow).
  if (zip.size() < 22) return std::nullopt;
  std::size_t end = std::string_view::npos;
  // Searches backwards because the record sits at the end, behind it only a comment of at most
  // 0xFFFF bytes. `at` is unsigned and would wrap below 0, so the loop ends by break and not by a
  // condition.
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
    // Each record has 46 fixed bytes; they are measured before Le reads from them.
    if (at + 46 > zip.size() || zip.compare(at, 4, "PK\x01\x02") != 0) return std::nullopt;
    ZipEntry e;
    e.method = static_cast<std::uint16_t>(Le(zip, at + 10, 2));
    e.crc = Le(zip, at + 16, 4);
    e.packedSize = Le(zip, at + 20, 4);
    e.size = Le(zip, at + 24, 4);
    const std::size_t nameLength = Le(zip, at + 28, 2);
    const std::size_t extra = Le(zip, at + 30, 2), comment = Le(zip, at + 34, 2);
    e.localHeader = Le(zip, at + 42, 4);
    // Name, extra field and comment follow the fixed part; their lengths are checked together
    // before the name is cut out and `at` moves on.
    if (at + 46 + nameLength + extra + comment > zip.size()) return std::nullopt;
    e.name = std::string(zip.substr(at + 46, nameLength));
    entries.push_back(std::move(e));
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}

std::optional<std::string> ReadZipEntry(std::string_view zip, const ZipEntry& e,
                                        std::uint64_t maxSize) {
  // Sizes of 0xFFFFFFFF mean zip64, which a release of ours never needs.
  if (e.size > maxSize || e.size == 0xFFFFFFFF || e.packedSize == 0xFFFFFFFF) return std::nullopt;
  const std::size_t at = static_cast<std::size_t>(e.localHeader);
  if (at + 30 > zip.size() || zip.compare(at, 4, "PK\x03\x04") != 0) return std::nullopt;
  // The local header has its own name and extra lengths, which may differ from the directory's, so
  // the data start comes from these: with 10 and 4 it is at + 44.
  const std::size_t data = at + 30 + Le(zip, at + 26, 2) + Le(zip, at + 28, 2);
  // Written as a subtraction after the first test, so neither side can wrap with a huge
  // packedSize.
  if (data > zip.size() || e.packedSize > zip.size() - data) return std::nullopt;
  const std::string_view packed = zip.substr(data, static_cast<std::size_t>(e.packedSize));
  std::optional<std::string> bytes;
  // Stored data must have equal sizes. A method other than 0 and 8 leaves `bytes` empty and so
  // ends in nullopt.
  if (e.method == 0 && e.packedSize == e.size)
    bytes = std::string(packed);
  else if (e.method == 8)
    bytes = Inflater().Run(packed, e.size);
  if (!bytes) return std::nullopt;
  // Computed over the unpacked bytes, so it covers stored and deflated entries alike.
  const auto crc =
      crc32(0L, reinterpret_cast<const Bytef*>(bytes->data()), static_cast<uInt>(bytes->size()));
  if (crc != e.crc) return std::nullopt;
  return bytes;
}

}  // namespace qlm::update
