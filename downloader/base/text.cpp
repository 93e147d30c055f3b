/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, and cuts, compares and splits it.
 * NextCodePoint does the UTF-8 decoding for validation, repair and conversion alike, so they agree
 * on what is broken. DecodeBytes brings file bytes to UTF-8, by way of UTF-16 where needed, and
 * EncodeText goes the other way. Case folding works on single UTF-16 units. The functions here
 * keep no state between calls.
 */
#include "base/text.h"

#include <algorithm>

#include "platform/codepage.h"

namespace qlm {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing it; malformed input yields U+FFFD and consumes
// the maximal invalid prefix (at least one byte), as the Unicode standard recommends.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  // Bounds for the second byte, narrowed below where the lead byte alone would admit overlong
  // forms (E0 80 80), surrogates (ED A0 80) or values above U+10FFFF (F4 90 80 80).
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    return kReplacement;
  }
  ++i;
  for (int k = 1; k < len; ++k) {
    if (i >= s.size()) return kReplacement;
    const auto b = static_cast<unsigned char>(s[i]);
    // The unfit byte is not consumed but decoded next: C3 41 gives U+FFFD and then "A".
    if (b < lo || b > hi) return kReplacement;
    lo = 0x80;
    hi = 0xBF;
    // For E2 82 AC, cp goes from 0x02 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto start = i;
    const char32_t cp = NextCodePoint(s, i);
    // A real U+FFFD in the text, EF BF BD, is valid: it takes three bytes from lead byte EF, while
    // a broken sequence led by EF takes at most two.
    if (cp == kReplacement && !(i - start == 3 && static_cast<unsigned char>(s[start]) == 0xEF))
      return false;
  }
  return true;
}

// Surrogates pass through unchecked; Utf16ToUtf8 pairs them.
std::u16string Utf16FromBytes(std::span<const std::uint8_t> b, bool bigEndian) {
  std::u16string out;
  out.resize(b.size() / 2);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto lo = b[2 * k + (bigEndian ? 1 : 0)];
    const auto hi = b[2 * k + (bigEndian ? 0 : 1)];
    out[k] = static_cast<char16_t>(lo | (hi << 8));
  }
  return out;
}

}  // namespace

// cp must be at most U+10FFFF and no surrogate, as neither is checked.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t NextUtf8Char(std::string_view s, std::size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// An offset past the end counts as the end. In "aéb", 3 gives 1, stepping back over the
// continuation byte at 2.
std::size_t PrevUtf8Char(std::string_view s, std::size_t at) {
  if (at == 0) return 0;
  at = std::min(at, s.size()) - 1;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  return at;
}

std::string BoundedText(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return std::string(utf8);
  constexpr std::string_view kMore = "...";
  // Leaves room for the dots, then goes back to a character start. "abcéfgh" is 8 bytes; with
  // maxBytes 7 the cut at 4 falls inside é and moves to 3, giving "abc...".
  std::size_t cut = maxBytes > kMore.size() ? maxBytes - kMore.size() : 0;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  std::string out(utf8.substr(0, cut));
  // A bound under three leaves only that many dots.
  out += kMore.substr(0, std::min(kMore.size(), maxBytes));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // No input byte yields more than one unit, so this is enough.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp >= 0x10000) {
      // For U+1F600, v is 0xF600, giving D83D and DE00.
      const char32_t v = cp - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
        // The low half is used up; seen again, it would count as a lone surrogate.
        ++i;
      } else {
        cp = kReplacement;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string RepairUtf8(std::string_view utf8) {
  // The way through UTF-16 does the repair, since decoding replaces what is broken.
  return IsValidUtf8(utf8) ? std::string(utf8) : Utf16ToUtf8(Utf8ToUtf16(utf8));
}

std::string AnsiToUtf8(std::string_view ansi) {
  return Utf16ToUtf8(platform::AnsiToUtf16(ansi));
}

std::string Utf8ToAnsi(std::string_view utf8) {
  return platform::Utf16ToAnsi(Utf8ToUtf16(utf8));
}

DecodedText DecodeBytes(std::span<const std::uint8_t> b, TextEncoding fallback) {
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    const std::string_view body(reinterpret_cast<const char*>(b.data()) + 3, b.size() - 3);
    return {RepairUtf8(body), TextEncoding::Utf8Bom};
  }
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    return {Utf16ToUtf8(Utf16FromBytes(b.subspan(2), false)), TextEncoding::Utf16LE};
  if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    return {Utf16ToUtf8(Utf16FromBytes(b.subspan(2), true)), TextEncoding::Utf16BE};
  const std::string_view body(reinterpret_cast<const char*>(b.data()), b.size());
  // Reports Utf8 even when the fallback is Utf8Bom, as the bytes had no mark.
  if (fallback == TextEncoding::Utf8 || fallback == TextEncoding::Utf8Bom)
    return {RepairUtf8(body), TextEncoding::Utf8};
  return {AnsiToUtf8(body), TextEncoding::Ansi};
}

DecodedText DecodeBytes(std::string_view bytes, TextEncoding fallback) {
  return DecodeBytes(std::span<const std::uint8_t>(
                         reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                     fallback);
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Ansi:
      return Utf8ToAnsi(utf8);
    case TextEncoding::Utf8:
      return std::string(utf8);
    case TextEncoding::Utf8Bom:
      return "\xEF\xBB\xBF" + std::string(utf8);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      const bool be = encoding == TextEncoding::Utf16BE;
      const std::u16string w = Utf8ToUtf16(utf8);
      std::string out;
      out.reserve(2 + 2 * w.size());
      out += be ? "\xFE\xFF" : "\xFF\xFE";
      for (char16_t c : w) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += be ? hi : lo;
        out += be ? lo : hi;
      }
      return out;
    }
  }
  // Reached only with a value outside the enum.
  return std::string(utf8);
}

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  // 0xD7 is the multiplication sign, amid the capitals.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs upper/lower on even/odd code points, shifted by one in
    // 0x139..0x148 and 0x179..0x17E.
    const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // Left out of the pairing: U+0130 plus one would be U+0131, another letter.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (shifted) return (c % 2 == 1) ? static_cast<char16_t>(c + 1) : c;
    return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  // This row lies 80 below its small letters, not 32: U+0401 gives U+0451.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    bool ascii = true, same = true;
    for (std::size_t i = 0; i < a.size() && same; ++i) {
      const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
      // The byte loop can fold only ASCII, so the UTF-16 comparison below decides.
      if ((ca | cb) & 0x80) {
        ascii = false;
        break;
      }
      same = FoldCase(ca) == FoldCase(cb);
    }
    // With no non-ASCII byte met, the answer is final: a difference ends the loop, and all before
    // it was equal.
    if (ascii) return same;
  }
  const std::u16string wa = Utf8ToUtf16(a), wb = Utf8ToUtf16(b);
  // Folding maps unit to unit, so unequal lengths settle it.
  if (wa.size() != wb.size()) return false;
  for (std::size_t i = 0; i < wa.size(); ++i)
    if (FoldCase(wa[i]) != FoldCase(wb[i])) return false;
  return true;
}

std::string ToLowerText(std::string_view utf8) {
  std::u16string w = Utf8ToUtf16(utf8);
  // Surrogates lie outside the folded ranges, so pairs come through whole.
  for (auto& c : w) c = FoldCase(c);
  return Utf16ToUtf8(w);
}

// The views point into the caller's text, which must outlive them. "a\r\n\nb\r" gives "a", "" and
// "b": CR LF counts once, the lone LF ends an empty line, and the last CR puts start at the end,
// so nothing is added.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace qlm
