// Recognising engine texts by their pattern: the shortest gaps, and texts a server shaped to
// make a matcher work hard.
#include "shell/message_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "shell/language.h"

namespace qlm {
namespace {

using Values = std::optional<std::vector<std::string>>;

TEST(MessageTemplateTest, GapsTakeTheShortestTextThatFits) {
  struct Case {
    const char* pattern;
    const char* text;
    Values want;
  };
  const Case cases[] = {
      {"after %1 of %2 bytes.", "after 5 of 9 bytes.", std::vector<std::string>{"5", "9"}},
      // The first " of " ends the first gap; the second gap takes the rest.
      {"after %1 of %2 bytes.", "after 1 of 2 of 3 bytes.",
       std::vector<std::string>{"1", "2 of 3"}},
      {"%1%2", "abc", std::vector<std::string>{"a", "bc"}},
      {"%2 then %1", "b then a", std::vector<std::string>{"a", "b"}},
      {"x%1x", "xxx", std::vector<std::string>{"x"}},
      {"no gaps", "no gaps", std::vector<std::string>{}},
      {"no gaps", "no gaps!", std::nullopt},
      {"a%1b", "ab", std::nullopt},     // a gap is never empty
      {"a%1", "a", std::nullopt},       // nor at the end
      {"ab%1ba", "aba", std::nullopt},  // the ends may not overlap
      {"after %1 of %2 bytes.", "after 1 of 2 bytes", std::nullopt},
      {"after %1 of %2 bytes.", "before 1 of 2 bytes.", std::nullopt},
      {"%1: %2", ": x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchTemplate(c.pattern, c.text), c.want) << c.text;
}

// What trying every split would find: the first match with the shortest gaps first.
bool TryEverySplit(std::string_view pattern, std::size_t p, std::string_view text, std::size_t t,
                   std::vector<std::string>& values) {
  if (p == pattern.size()) return t == text.size();
  if (pattern[p] == '%' && p + 1 < pattern.size() && pattern[p + 1] >= '1' &&
      pattern[p + 1] <= '9') {
    const auto slot = static_cast<std::size_t>(pattern[p + 1] - '0');
    for (std::size_t end = t + 1; end <= text.size(); ++end) {
      if (values.size() < slot) values.resize(slot);
      values[slot - 1] = std::string(text.substr(t, end - t));
      if (TryEverySplit(pattern, p + 2, text, end, values)) return true;
    }
    return false;
  }
  return t < text.size() && pattern[p] == text[t] &&
         TryEverySplit(pattern, p + 1, text, t + 1, values);
}

TEST(MessageTemplateTest, FindsWhatTryingEverySplitFinds) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  const auto pick = [&](std::string_view from, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    // Patterns of "ab", gaps and blanks; texts of the same letters, so matches are common.
    std::string pattern;
    const int parts = std::uniform_int_distribution<int>(1, 5)(rng);
    for (int k = 0; k < parts; ++k)
      pattern += std::uniform_int_distribution<int>(0, 2)(rng) == 0
                     ? "%" + std::to_string(std::uniform_int_distribution<int>(1, 3)(rng))
                     : pick("ab ", std::uniform_int_distribution<int>(0, 3)(rng));
    const std::string text = pick("ab ", std::uniform_int_distribution<int>(0, 9)(rng));
    std::vector<std::string> values;
    const Values want = TryEverySplit(pattern, 0, text, 0, values) ? Values(values) : std::nullopt;
    ASSERT_EQ(MatchTemplate(pattern, text), want)
        << "seed " << seed << " pattern \"" << pattern << "\" text \"" << text << "\"";
  }
}

// A server's text shaped like an engine text that almost fits, long enough that trying every
// split would take minutes: it is answered (unchanged: it fits no pattern) at once.
TEST(MessageTemplateTest, ALongTextShapedLikeAPatternIsAnsweredInOnePass) {
  for (const std::size_t k : {200u, 3000u, 13000u}) {
    std::string text = "The connection closed after ";
    for (std::size_t i = 0; i < k; ++i) text += "1 of ";
    text += "2 bytes";
    EXPECT_EQ(ErrorMessageText(text), text) << k;
    // With the period it is the engine's text: the first gap is "1", the second the rest.
    const auto values = MatchTemplate("The connection closed after %1 of %2 bytes.", text + ".");
    ASSERT_TRUE(values) << k;
    EXPECT_EQ((*values)[0], "1");
    EXPECT_EQ((*values)[1].size(), 5 * (k - 1) + 1);
  }
}

}  // namespace
}  // namespace qlm
