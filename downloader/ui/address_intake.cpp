#include "ui/address_intake.h"

#include <algorithm>

#include "base/regex.h"
#include "base/text.h"
#include "engine/text_helpers.h"
#include "shell/service_hosts.h"

namespace qlm::ui {

std::vector<std::string> ExtractWatchUrls(std::string_view text, bool* tooLong) {
  std::vector<std::string> out;
  if (text.empty() || text.size() > kMaxIntakeBytes) return out;
  // The URL test's pattern, bounded where an address in running text ends.
  RegexOptions options;
  options.caseInsensitive = true;
  // The host as written; an identifier of the identifier's characters (ASCII: no caseless rule
  // widens them); the rest of the address up to a blank (any kind), a control or format
  // character, a quote or an angle bracket.
  Regex re("http://" + RegexLiteral(VideoWebHost()) +
               "/watch\\?v=(?-i:[A-Za-z0-9_-])+[^\\s\"'<>\\p{Z}\\p{Cc}\\p{Cf}]*",
           options);
  if (!re.IsValid()) return out;
  for (bool hit = re.Exec(text); hit; hit = re.ExecNext()) {
    std::string_view url = re.Group(0);
    while (!url.empty() && std::string_view(".,;:!?)]}").find(url.back()) != std::string_view::npos)
      url.remove_suffix(1);
    if (url.size() > kMaxAddressBytes) {
      if (tooLong) *tooLong = true;
      continue;
    }
    if (!IsWatchUrl(url)) continue;
    if (std::find(out.begin(), out.end(), url) == out.end()) out.emplace_back(url);
  }
  return out;
}

void AppendWatchUrls(std::string_view text, std::vector<std::string>& into, bool* tooLong) {
  for (std::string& url : ExtractWatchUrls(text, tooLong))
    if (std::find(into.begin(), into.end(), url) == into.end()) into.push_back(std::move(url));
}

std::string InternetShortcutUrl(std::string_view fileText) {
  bool inSection = false;
  for (std::string_view line : SplitLines(fileText)) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.starts_with('[')) {
      inSection = SameTextNoCase(line, "[InternetShortcut]");
      continue;
    }
    if (inSection && line.size() > 4 && SameTextNoCase(line.substr(0, 4), "URL="))
      return std::string(line.substr(4));
  }
  return {};
}

std::string HandOffText(const std::vector<std::string>& arguments) {
  // A second start reads no settings, so it cannot tell addresses: the running program finds
  // them. Every argument that fits goes whole on its own line, its control characters as line
  // breaks (an address ends there); one too long to fit is left out, not the rest.
  std::string out;
  for (const std::string& a : arguments) {
    if (out.size() + a.size() + 1 > kMaxIntakeBytes) continue;
    for (const char c : a) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '\n' : c;
    out += '\n';
  }
  return out;
}

}  // namespace qlm::ui
