#include "engine/text_helpers.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/regex.h"
#include "base/text.h"
#include "platform/error_text.h"
#include "shell/service_hosts.h"

namespace qlm {

bool IsVideoIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

std::string ExtractVideoId(std::string_view url) {
  // A control character makes it lines, not an address (a line break could smuggle a row).
  if (url.size() > kMaxAddressBytes || std::ranges::any_of(url, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
      }))
    return {};
  // "http://" + host + "/watch?v=" anywhere, in any letter case, the host's dots matching any
  // character; compared here rather than through a pattern, as every add and every saved row
  // asks. The identifier is read byte by byte, so no caseless rule widens its characters.
  const std::string start = "http://" + VideoWebHost() + "/watch?v=";
  const std::size_t hostFrom = 7, hostTo = 7 + VideoWebHost().size();
  const auto matchesAt = [&](std::size_t at) {
    for (std::size_t i = 0; i < start.size(); ++i) {
      const bool anyChar = i >= hostFrom && i < hostTo && start[i] == '.';
      if (!anyChar && AsciiLower(url[at + i]) != AsciiLower(start[i])) return false;
    }
    return true;
  };
  for (std::size_t at = 0; at + start.size() <= url.size(); ++at) {
    if (!matchesAt(at)) continue;
    const std::string_view rest = url.substr(at + start.size());
    std::size_t n = 0;
    while (n < rest.size() && IsVideoIdChar(rest[n])) ++n;
    return std::string(rest.substr(0, n));
  }
  return {};
}

std::string DecodeText(std::string_view bytes, std::uint16_t codePage) {
  const auto zero = bytes.find('\0');
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  if (codePage == 65001) return RepairUtf8(bytes);  // no copy round trip for valid text
  return AnsiToUtf8(bytes);
}

std::string CleanUpText(std::string_view text) {
  std::string s(text);
  std::erase(s, '\n');
  s = ReplaceAllLiteral<char>(s, "&#39;", "'");
  s = ReplaceAllLiteral<char>(s, "&amp;", "&");
  s = ReplaceAllLiteral<char>(s, "&gt;", ">");
  s = ReplaceAllLiteral<char>(s, "&lt;", "<");
  s = ReplaceAllLiteral<char>(s, "&quot;", "\"");
  s = ReplaceAllLiteral<char>(s, "&nbsp;", " ");
  // The first " youtube;" in any letter case goes (ASCII folding keeps byte positions).
  if (const auto hit = FindNoCase(s, " youtube;"); hit != std::string::npos) s.erase(hit, 9);
  // Trimming comes last because "&nbsp;" has become a blank and the removal above can leave blanks
  // at the end.
  return std::string(TrimBlanks(s));
}

std::string MakeSafeFileName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The dot goes too, so an extension must be added after this call: "a.b-c" gives "abc". Text
  // made only of these characters gives an empty name. All of them are ASCII, so UTF-8 sequences
  // pass whole.
  for (char c : text) {
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
      case '-':
      case '(':
      case ')':
      case '.':
      case '[':
      case ']':
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ExtractNumber(std::string_view text) {
  std::string s(text);
  // Commas go first, or "1,234 views" would give "1" instead of "1234". The number stays text, so
  // its length cannot overflow anything.
  std::erase(s, ',');
  Regex digits("(\\d+)");
  if (digits.Exec(s)) return std::string(digits.Group(1));
  return s;
}

std::string InternetErrorText(std::int32_t code) {
  std::string text = platform::InternetMessageText(code);
  // The cast keeps UTF-8 bytes above 127 from comparing as negative and being cut off as blanks.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
    text.pop_back();
  return text;
}

std::string NetworkErrorText(std::int32_t code) {
  std::string text = InternetErrorText(code);
  // Also used when trimming left nothing; the system's message is not trimmed here.
  if (text.empty()) text = platform::SystemErrorMessage(code);
  return text;
}

bool IsValidVideoId(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::ranges::all_of(id, IsVideoIdChar);
}

}  // namespace qlm
