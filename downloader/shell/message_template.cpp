#include "shell/message_template.h"

namespace qlm {
namespace {

int GapAt(std::string_view pattern, std::size_t i) {
  if (i + 1 >= pattern.size() || pattern[i] != '%') return 0;
  const char d = pattern[i + 1];
  return d >= '1' && d <= '9' ? d - '0' : 0;
}

bool Match(std::string_view pattern, std::size_t p, std::string_view text, std::size_t t,
           std::vector<std::string>& values) {
  while (p < pattern.size()) {
    if (const int gap = GapAt(pattern, p)) {
      for (std::size_t end = t + 1; end <= text.size(); ++end) {
        if (values.size() < static_cast<std::size_t>(gap)) values.resize(gap);
        values[gap - 1] = std::string(text.substr(t, end - t));
        if (Match(pattern, p + 2, text, end, values)) return true;
      }
      return false;
    }
    if (t >= text.size() || pattern[p] != text[t]) return false;
    ++p;
    ++t;
  }
  return t == text.size();
}

}  // namespace

std::optional<std::vector<std::string>> MatchTemplate(std::string_view pattern,
                                                      std::string_view text) {
  std::vector<std::string> values;
  if (!Match(pattern, 0, text, 0, values)) return std::nullopt;
  return values;
}

std::string FillTemplate(std::string_view pattern, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const int gap = GapAt(pattern, i);
    if (gap && static_cast<std::size_t>(gap) <= values.size()) {
      out += values[gap - 1];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace qlm
