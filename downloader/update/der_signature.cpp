/*
 * Converts a DER signature, a SEQUENCE of the INTEGERs r and s, into raw form with r in the first
 * 32 bytes and s in the next 32. ReadElement cuts out the elements and PutInteger checks and pads
 * each number. A failure at either step gives nullopt, never a partial result.
 */
#include "update/der_signature.h"

#include <algorithm>

namespace qlm::update {
namespace {

// Reads one DER element of `tag` with a short or one-byte long length; advances `at`.
std::optional<std::string_view> ReadElement(std::string_view der, std::size_t& at,
                                            std::uint8_t tag) {
  if (at + 2 > der.size() || static_cast<std::uint8_t>(der[at]) != tag) return std::nullopt;
  std::size_t length = static_cast<std::uint8_t>(der[at + 1]);
  at += 2;
  // 0x81 announces one length byte: 0x81 0x90 means 144.
  if (length == 0x81) {
    if (at >= der.size()) return std::nullopt;
    length = static_cast<std::uint8_t>(der[at++]);
    if (length < 0x80) return std::nullopt;  // DER: the short form was required
  } else if (length > 0x80) {
    return std::nullopt;
  }
  // Compared by subtraction, so a large length cannot wrap the sum.
  if (length > der.size() - at) return std::nullopt;
  const std::string_view body = der.substr(at, length);
  at += length;
  return body;
}

// A positive INTEGER's bytes, right-aligned into 32.
bool PutInteger(std::string_view n, std::uint8_t* out) {
  if (n.empty() || (static_cast<std::uint8_t>(n[0]) & 0x80)) return false;  // negative
  if (n.size() > 1 && n[0] == 0 && !(static_cast<std::uint8_t>(n[1]) & 0x80))
    return false;  // not minimal
  // This zero only keeps a number with its top bit set positive; dropping it brings 33 bytes down
  // to 32.
  if (n.size() > 1 && n[0] == 0) n.remove_prefix(1);
  if (n.size() > 32) return false;
  std::fill(out, out + 32, std::uint8_t{0});
  // A 31-byte number starts at out + 1, leaving one leading zero.
  std::copy(n.begin(), n.end(), out + (32 - n.size()));
  return std::any_of(out, out + 32, [](std::uint8_t b) { return b != 0; });
}

}  // namespace

std::optional<RawSignature> RawSignatureFromDer(std::string_view der) {
  std::size_t at = 0;
  const auto sequence = ReadElement(der, at, 0x30);
  // Bytes after the sequence are refused here, and bytes after s by the inner check below.
  if (!sequence || at != der.size()) return std::nullopt;
  std::size_t inner = 0;
  const auto r = ReadElement(*sequence, inner, 0x02);
  const auto s = r ? ReadElement(*sequence, inner, 0x02) : std::nullopt;
  if (!s || inner != sequence->size()) return std::nullopt;
  RawSignature raw{};
  if (!PutInteger(*r, raw.data()) || !PutInteger(*s, raw.data() + 32)) return std::nullopt;
  return raw;
}

}  // namespace qlm::update
