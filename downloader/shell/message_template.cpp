#include "shell/message_template.h"

namespace qlm {
namespace {

int GapAt(std::string_view pattern, std::size_t i) {
  if (i + 1 >= pattern.size() || pattern[i] != '%') return 0;
  const char d = pattern[i + 1];
  return d >= '1' && d <= '9' ? d - '0' : 0;
}

// The pattern as literal pieces with a gap after each but the last.
struct Pieces {
  std::vector<std::string_view> literals;  // gaps + 1 of them
  std::vector<int> gaps;                   // the gap numbers, in order
};

Pieces Split(std::string_view pattern) {
  Pieces out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (const int gap = GapAt(pattern, i)) {
      out.literals.push_back(pattern.substr(from, i - from));
      out.gaps.push_back(gap);
      from = i + 2;
      ++i;
    }
  out.literals.push_back(pattern.substr(from));
  return out;
}

}  // namespace

// Each gap ends where the next piece first occurs one character or more after its start; the
// last piece ends the text. Taking the first occurrence never loses a match (what follows a
// piece starts with a gap, which takes any extra characters), so this finds the shortest gaps
// in one pass over the text, however the text is shaped.
std::optional<std::vector<std::string>> MatchTemplate(std::string_view pattern,
                                                      std::string_view text) {
  const Pieces p = Split(pattern);
  if (!text.starts_with(p.literals.front())) return std::nullopt;
  if (p.gaps.empty()) {
    if (text.size() != pattern.size()) return std::nullopt;
    return std::vector<std::string>{};
  }
  const std::string_view last = p.literals.back();
  if (text.size() < last.size() || !text.ends_with(last)) return std::nullopt;
  const std::size_t end = text.size() - last.size();  // where the last gap must end
  std::vector<std::string> values;
  std::size_t t = p.literals.front().size();
  for (std::size_t g = 0; g < p.gaps.size(); ++g) {
    std::size_t gapEnd = end;
    if (g + 1 < p.gaps.size()) {
      const std::string_view next = p.literals[g + 1];
      gapEnd = next.empty() ? t + 1 : text.find(next, t + 1);
      if (gapEnd == std::string_view::npos || gapEnd + next.size() > end) return std::nullopt;
    }
    if (gapEnd <= t || gapEnd > end) return std::nullopt;
    const auto slot = static_cast<std::size_t>(p.gaps[g]);
    if (values.size() < slot) values.resize(slot);
    values[slot - 1] = std::string(text.substr(t, gapEnd - t));
    t = gapEnd + (g + 1 < p.gaps.size() ? p.literals[g + 1].size() : 0);
  }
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
