/*
 * Turns the feed's "key=value" text into an UpdateFeed, or into a sentence saying what is wrong
 * with it. ParseUpdateFeed first collects the lines, then checks the required values one by one
 * and stops at the first problem, so a caller never gets a partly filled feed. Dates become UTC
 * seconds through ParseUtcTime, which AgeOf later compares with a clock. The note is the one free
 * text and is stripped of control characters before it is stored.
 */
#include "update/update_feed.h"

#include <charconv>
#include <map>

#include "base/ascii.h"
#include "shell/public_funs.h"
#include "base/text.h"

namespace qlm::update {
namespace {

// Both cases are accepted: 'F' and 'f' give 15. Any other character gives -1, which the caller
// must test before using the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Characters that change how text around them reads rather than being text: the bidi marks,
// embeddings, overrides and isolates.
bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// The note as plain text: valid UTF-8 without C0 controls (but line breaks), DEL, C1 controls
// or bidi controls, bounded.
std::string PlainNote(std::string_view lines) {
  // Repaired first, because the loop below takes each character's length from its lead byte alone.
  const std::string text = RepairUtf8(lines);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits. For E2 80 AE, n is 3 and the mask 0x0F: 2, then
    // 0x80, then 0x202E, a bidi override, so all three bytes are left out.
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t i = 1; i < n && at + i < text.size(); ++i)
      c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    const bool control = (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F);
    if (!control && !IsBidiControl(c)) out.append(text, at, n);
    at += n;
  }
  return BoundedText(out, kMaxNoteBytes);
}

// Two digits (or four) at `at` as a number; -1 when they are not digits.
int Digits(std::string_view text, std::size_t at, std::size_t n) {
  // The caller makes sure that at + n lies within the text. A sign or a blank is not a digit, so
  // "+1" gives -1.
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // The year is counted from March, which puts the leap day at its end; January and February
  // belong to the year before. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t{era} * 146097 + doe - 719468;
}

// 2000 is a leap year by the last test, 2100 is not.
bool LeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::optional<std::int64_t> ParseUtcTime(std::string_view t) {
  // The fixed length and separators come first, so that Digits never reads past the end.
  if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':' || t[19] != 'Z')
    return std::nullopt;
  const int y = Digits(t, 0, 4), mo = Digits(t, 5, 2), d = Digits(t, 8, 2);
  const int h = Digits(t, 11, 2), mi = Digits(t, 14, 2), s = Digits(t, 17, 2);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A -1 from Digits fails these ranges as well. The month is checked before it indexes kDays.
  // February 29 passes only in a leap year, and a leap second (:60) is refused.
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 59 || d > kDays[mo - 1] + (mo == 2 && LeapYear(y)))
    return std::nullopt;
  return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

FeedAge AgeOf(const UpdateFeed& feed, std::int64_t nowSeconds) {
  // The expiry second itself already counts as expired. The leeway is granted on the signing date
  // alone, for a clock that runs a little behind.
  if (nowSeconds >= feed.expiresAt) return FeedAge::Expired;
  if (feed.signedAt > nowSeconds + kClockLeewaySeconds) return FeedAge::NotYetSigned;
  return FeedAge::Fresh;
}

std::optional<Sha256Digest> ParseSha256Hex(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  Sha256Digest out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Two digits make a byte: "a3" is 10 * 16 + 3 = 163.
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return out;
}

FeedParse ParseUpdateFeed(std::string_view text) {
  if (text.size() > kMaxFeedBytes) return {std::nullopt, "the feed is too large"};
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::map<std::string, std::string> values;
  std::string note;
  bool haveNote = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line break is still read, and then leaves the text empty, which ends
    // the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Split at the first '=', so an address with a query such as "?a=1" keeps its own.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {std::nullopt, "a line without '='"};
    const std::string key = AsciiLowered(TrimBlanks(line.substr(0, eq)));
    const std::string_view value = line.substr(eq + 1);
    // The note may be given on several lines, joined in order with their blanks kept. haveNote,
    // not an empty `note`, decides on the line break, so an empty first line is kept.
    if (key == "note") {
      if (haveNote) note += '\n';
      note += value;
      haveNote = true;
      continue;
    }
    // A repeated key is an error rather than a silent choice between two values. Unknown keys are
    // stored and never asked for, so they do no harm to the parse.
    if (!values.emplace(key, std::string(TrimBlanks(value))).second)
      return {std::nullopt, "the key " + key + " is given twice"};
  }

  UpdateFeed feed;
  // An empty value counts as missing. The pointers lead into `values`, which must not change from
  // here on.
  const auto need = [&](const char* key) -> const std::string* {
    const auto it = values.find(key);
    return it == values.end() || it->second.empty() ? nullptr : &it->second;
  };
  const std::string* version = need("version");
  if (!version) return {std::nullopt, "no version"};
  const auto parsed = ParseVersion(*version);
  if (!parsed) return {std::nullopt, "the version is not a version number"};
  feed.version = *parsed;
  for (auto [file, prefix] : {std::pair{&feed.installer, std::string("installer")},
                              std::pair{&feed.portable, std::string("portable")}}) {
    const std::string* url = need((prefix + "url").c_str());
    const std::string* size = need((prefix + "size").c_str());
    const std::string* hash = need((prefix + "sha256").c_str());
    if (!url || !size || !hash) return {std::nullopt, "the " + prefix + " is not described"};
    if (!IsWebAddress(*url)) return {std::nullopt, "the " + prefix + " address is not http(s)"};
    std::int64_t n = 0;
    // The whole value must be the number: "12x" stops before its end, and one too big for 64 bits
    // sets ec. Both are refused, as are zero and negative sizes.
    const auto [end, ec] = std::from_chars(size->data(), size->data() + size->size(), n);
    if (ec != std::errc{} || end != size->data() + size->size() || n <= 0 ||
        n > kMaxUpdateFileBytes)
      return {std::nullopt, "the " + prefix + " size is not a size"};
    const auto digest = ParseSha256Hex(*hash);
    if (!digest) return {std::nullopt, "the " + prefix + " hash is not SHA-256"};
    *file = UpdateFile{*url, n, *digest};
  }
  const std::string* signedText = need("signed");
  const std::string* expiresText = need("expires");
  if (!signedText || !expiresText) return {std::nullopt, "the feed is not dated"};
  const auto signedAt = ParseUtcTime(*signedText), expiresAt = ParseUtcTime(*expiresText);
  if (!signedAt || !expiresAt) return {std::nullopt, "a date is not a UTC time"};
  // The expiry must lie after the signing, and no further than the longest validity allowed, so a
  // signed feed cannot stay valid without end.
  if (*expiresAt <= *signedAt || *expiresAt - *signedAt > kMaxFeedValiditySeconds)
    return {std::nullopt, "the feed's validity is not a valid span"};
  feed.signedAt = *signedAt;
  feed.expiresAt = *expiresAt;
  feed.note = PlainNote(note);
  return {std::move(feed), {}};
}

}  // namespace qlm::update
