/*
 * Checks Regex from compiling to matching and replacing. The constructor takes the pattern,
 * IsValid and CompileError tell whether it compiled, Exec finds the first match, ExecNext goes on
 * from there, and Group and GroupOffset describe the current match. Exec returns false both for no
 * match and for an error, so the tests also look at Failed to tell the two apart.
 */
#include "base/regex.h"

#include <gtest/gtest.h>

#include <vector>

namespace qlm {
namespace {

// One search: the pattern may match anywhere in the subject, as "WATCH" does in "a Watch b",
// unless it carries its own anchors.
struct MatchCase {
  const char* pattern;
  RegexOptions options;
  std::string subject;
  bool matches;
  const char* group1;  // expected group 1 when it matches (nullptr: not checked)
};

TEST(Regex, ModifiersAndGroups) {
  // The rows using these options pin the defaults: letter case counts, quantifiers are greedy, a
  // dot matches a line break, and "^" matches only at the start of the subject.
  const RegexOptions def;
  RegexOptions ci;
  ci.caseInsensitive = true;
  RegexOptions lazy;
  lazy.greedy = false;
  RegexOptions noDotAll;
  noDotAll.dotMatchesNewline = false;
  RegexOptions multi;
  multi.multiLine = true;

  const MatchCase cases[] = {
      {"watch\\?v=(.*)", def, "http://x/watch?v=abc", true, "abc"},
      {"WATCH", def, "watch", false, nullptr},
      {"WATCH", ci, "a Watch b", true, nullptr},
      {"<b>(.*)</b>", def, "<b>1</b><b>2</b>", true, "1</b><b>2"},
      {"<b>(.*)</b>", lazy, "<b>1</b><b>2</b>", true, "1"},
      {"<b>(.+?)</b>", def, "<b>1</b><b>2</b>", true, "1"},
      {"a(.)b", def, "a\nb", true, "\n"},
      {"a(.)b", noDotAll, "a\nb", false, nullptr},
      {"end$", def, "the end\n", false, nullptr},  // "$" only at the very end
      {"end$", def, "the end", true, nullptr},
      {"^two", def, "one\ntwo", false, nullptr},
      {"^two", multi, "one\ntwo", true, nullptr},
      {"(x)?y", def, "y", true, ""},                // unset group reads empty
      {"\\x{E9}(t)", def, "\xC3\xA9t", true, "t"},  // UTF-8 subject, code point pattern
      {"(\\d+)", def, "itag=22&", true, "22"},
  };
  for (const auto& c : cases) {
    Regex re(c.pattern, c.options);
    ASSERT_TRUE(re.IsValid()) << c.pattern << ": " << re.CompileError();
    EXPECT_EQ(re.Exec(c.subject), c.matches) << c.pattern << " on " << c.subject;
    // A subject that does not match is an ordinary result and must not set the error flag.
    EXPECT_FALSE(re.Failed());
    if (c.matches && c.group1) {
      EXPECT_EQ(re.Group(1), c.group1) << c.pattern;
    }
  }
}

TEST(Regex, ExecNextWalksEveryMatch) {
  Regex re("itag=(\\d+)");
  const std::string subject = "itag=5,itag=18,foo,itag=22";
  std::vector<std::string> found;
  // Each group is stored as a string of its own before ExecNext moves on to another match.
  for (bool ok = re.Exec(subject); ok; ok = re.ExecNext()) found.emplace_back(re.Group(1));
  EXPECT_EQ(found, (std::vector<std::string>{"5", "18", "22"}));
  EXPECT_EQ(re.GroupOffset(0), std::string::npos);  // no current match after the last
}

TEST(Regex, EmptyMatchesAdvanceAndTerminate) {
  Regex re("x*");
  const std::string subject =
      "a\xC3\xA9"
      "b";  // empty matches step over whole characters
  int count = 0;
  // The cap of 100 turns an endless run of empty matches into a wrong count instead of a hang. The
  // subject has four bytes but three characters; stepping by bytes would give 5, not 4.
  for (bool ok = re.Exec(subject); ok && count < 100; ok = re.ExecNext()) ++count;
  EXPECT_EQ(count, 4);  // before a, before é, before b, at the end
}

TEST(Regex, ReplaceAllInsertsTheTextLiterally) {
  Regex re("(\\\\u0026|&amp;)");
  // The first alternative matches the six characters of a written-out escape, backslash included,
  // not an ampersand.
  EXPECT_EQ(re.ReplaceAll("a\\u0026b&amp;c", "&"), "a&b&c");
  Regex dollar("o");
  // "$1" and "\0" are not read as group references, so each of the two o's becomes those four
  // characters.
  EXPECT_EQ(dollar.ReplaceAll("foo", "$1\\0"), "f$1\\0$1\\0");
  Regex none("zzz");
  EXPECT_EQ(none.ReplaceAll("unchanged", "x"), "unchanged");
}

TEST(Regex, ALiteralMatchesExactlyItsText) {
  for (const std::string text : {"www.example.com:8080", "a.b*c+d?(e)[f]{2}|g^h$i\\j/k",
                                 "caf\xc3\xa9 \xe2\x82\xac", "-_ #~"}) {
    // With both anchors the literal must account for the whole subject, so an unescaped special
    // character cannot pass by matching just a part.
    Regex re("^" + RegexLiteral(text) + "$");
    ASSERT_TRUE(re.IsValid()) << text << ": " << re.CompileError();
    EXPECT_TRUE(re.Exec(text)) << text;
    std::string other = text;
    // Every text starts with a one-byte character, so replacing that byte changes one character
    // and keeps the UTF-8 valid.
    other[0] = other[0] == 'X' ? 'Y' : 'X';
    EXPECT_FALSE(re.Exec(other)) << text;
  }
  Regex dots("^" + RegexLiteral("a.b") + "$");
  EXPECT_FALSE(dots.Exec("axb"));
}

TEST(Regex, BadPatternIsNoMatchWithError) {
  Regex re("(unclosed");
  EXPECT_FALSE(re.IsValid());
  EXPECT_FALSE(re.CompileError().empty());
  EXPECT_FALSE(re.Exec("(unclosed"));
  EXPECT_TRUE(re.Failed());
  EXPECT_EQ(re.Group(0), "");
}

TEST(Regex, CatastrophicBacktrackingStopsWithErrorFlag) {
  // The final "!" keeps "$" from matching after the letters. For (a+)+ there are 2^39 ways to
  // split 40 letters into groups, so the search has to be given up, and Failed tells this from a
  // plain mismatch.
  const std::string subject = std::string(40, 'a') + "!";
  for (const char* pattern : {"(a+)+$", "(a|aa)+$", "(\\w+\\s?)+$"}) {
    Regex re(pattern);
    EXPECT_FALSE(re.Exec(subject)) << pattern;
    EXPECT_TRUE(re.Failed()) << pattern;
  }
  // The same matcher still works on an ordinary subject afterwards.
  Regex re("(a+)+$");
  EXPECT_TRUE(re.Exec("aaa"));
  EXPECT_FALSE(re.Failed());
}

TEST(Regex, InvalidUtf8SubjectDoesNotBreakMatching) {
  Regex re("v=(\\w+)");
  // FF, FE and the lone C3 at the end are not valid UTF-8, yet the ASCII text between them must
  // still be found.
  const std::string subject = "\xFF\xFE junk v=abc \xC3";
  ASSERT_TRUE(re.Exec(subject));
  EXPECT_EQ(re.Group(1), "abc");
}

TEST(Regex, ContainsHelper) {
  RegexOptions ci;
  ci.caseInsensitive = true;
  EXPECT_TRUE(RegexContains("http://www\\.example\\.com/watch\\?v=.*",
                            "see HTTP://WWW.EXAMPLE.COM/watch?v=x", ci));
  // A pattern that does not compile gives false, even on a subject with the same text.
  EXPECT_FALSE(RegexContains("[", "[", ci));
}

}  // namespace
}  // namespace qlm
