// Plain-ASCII text helpers: letter case without regard to locale (header names, tags, file
// extensions, protocol words) and the blanks around a text. Bytes outside A-Z are never
// changed, so byte positions stay where they were. Header-only, so that the layers under
// base (net, platform) use the same ones.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qlm {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}
constexpr char32_t AsciiLower(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

inline std::string AsciiLowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

constexpr bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Where `needle` first stands in `hay` at or after `from`, without regard to case; npos when
// nowhere.
constexpr std::size_t FindNoCase(std::string_view hay, std::string_view needle,
                                 std::size_t from = 0) {
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
    if (EqualsNoCase(hay.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

// Blanks are the space and the control characters (codes 0 to 32), as in a typed or stored
// value's surroundings.
constexpr bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

constexpr std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace qlm
