// Text conversions at the program's edges. Inside the program text is UTF-8 in std::string;
// Win32 calls want UTF-16, files come in UTF-16 / UTF-8 / the ANSI code page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlm {

// Invalid input never fails: broken UTF-8 sequences become U+FFFD, lone surrogates too.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The text as it is when it is valid UTF-8, else with every broken sequence as U+FFFD.
std::string RepairUtf8(std::string_view utf8);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// The byte offset of the next (previous) character boundary in UTF-8 text, never inside a
// character's bytes; the text's ends stay where they are.
std::size_t NextUtf8Char(std::string_view s, std::size_t at);
std::size_t PrevUtf8Char(std::string_view s, std::size_t at);
// At most `maxBytes` bytes of UTF-8 text: a longer text is cut at a character boundary and
// ends in "..."; a text within the bound (a bounded text too) comes back as it is.
std::string BoundedText(std::string_view utf8, std::size_t maxBytes);

// The ANSI code page: the system's on Windows, Windows-1252 in the headless build.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);  // unmappable characters become '?'

// How a text file is stored.
enum class TextEncoding : std::uint8_t {
  Ansi,     // the ANSI code page, no byte-order mark
  Utf8,     // UTF-8 without byte-order mark
  Utf8Bom,  // UTF-8 with byte-order mark
  Utf16LE,  // UTF-16 little-endian with byte-order mark
  Utf16BE,  // UTF-16 big-endian with byte-order mark
};

struct DecodedText {
  std::string text;  // UTF-8
  TextEncoding encoding = TextEncoding::Ansi;
};

// Decodes file bytes by their byte-order mark; without one, as `fallback` (ANSI or UTF-8).
// An odd trailing byte of UTF-16 is dropped.
DecodedText DecodeBytes(std::span<const std::uint8_t> bytes,
                        TextEncoding fallback = TextEncoding::Ansi);
DecodedText DecodeBytes(std::string_view bytes, TextEncoding fallback = TextEncoding::Ansi);
// Encodes UTF-8 text for a file, byte-order mark included where the encoding has one.
std::string EncodeText(std::string_view utf8, TextEncoding encoding);

// Case-insensitive comparison of names (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
char16_t FoldCase(char16_t c);
bool SameTextNoCase(std::string_view a, std::string_view b);
// Lower-case copy with the same folding as SameTextNoCase.
std::string ToLowerText(std::string_view utf8);

// Every occurrence of `what` replaced by `with`, in one pass from the left (the inserted
// text is not searched again).
template <typename Char>
std::basic_string<Char> ReplaceAllLiteral(std::basic_string_view<Char> s,
                                          std::basic_string_view<Char> what,
                                          std::basic_string_view<Char> with) {
  std::basic_string<Char> out;
  out.reserve(s.size());
  std::size_t from = 0;
  for (std::size_t hit = s.find(what); hit != s.npos && !what.empty(); hit = s.find(what, from)) {
    out.append(s.substr(from, hit - from));
    out.append(with);
    from = hit + what.size();
  }
  out.append(s.substr(from));
  return out;
}

// The lines of a text; CR LF, LF and CR all end a line, and a final line end adds no line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace qlm
