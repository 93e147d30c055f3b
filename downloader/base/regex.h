// Regular expressions over UTF-8 text (PCRE2, JIT where available).
//
// The matcher the engine's patterns are written for: case-insensitive matching switchable,
// "." matching line breaks, greedy or lazy quantifiers, "^"/"$" at the ends of the whole text,
// groups numbered from 1. Runaway patterns are cut off by match/depth/heap limits: a limit hit
// reports "no match" and sets Failed(), it never hangs. Compiled patterns are cached (shared by all
// threads).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qlm {

struct RegexOptions {
  bool caseInsensitive = false;
  bool dotMatchesNewline = true;
  bool greedy = true;      // false: every quantifier takes as little as it can
  bool multiLine = false;  // false: "^" and "$" match only at the ends of the text
};

class Regex {
 public:
  explicit Regex(std::string_view pattern, RegexOptions options = {});
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  ~Regex();

  bool IsValid() const;
  const std::string& CompileError() const { return compileError_; }

  // Searches `subject` from its start. `subject` must outlive the groups read afterwards.
  bool Exec(std::string_view subject);
  // Searches again after the end of the previous match (one character further after an
  // empty match).
  bool ExecNext();
  // The last search ended by a limit or an engine error rather than by a plain "no match".
  bool Failed() const { return failed_; }

  int GroupCount() const;                // capturing groups of the pattern
  std::string_view Group(int n) const;   // 0 = whole match; "" when unset
  std::size_t GroupOffset(int n) const;  // byte offset in the subject; npos when unset
  bool GroupMatched(int n) const;

  // Every match replaced by `literal` (inserted as is, no group references). On a limit
  // hit the text from there on is kept unchanged and Failed() is set.
  std::string ReplaceAll(std::string_view subject, std::string_view literal);

  struct Compiled;  // a compiled pattern, shared through the per-thread cache
  struct MatchState;

 private:
  bool Search(std::size_t from);

  std::shared_ptr<const Compiled> compiled_;
  std::unique_ptr<MatchState> state_;
  std::string compileError_;
  std::string_view subject_;
  bool matched_ = false;
  bool failed_ = false;
};

// `text` as a pattern that matches exactly it (ASCII punctuation escaped), so a setting such
// as a host name can be part of a pattern without its dots matching any character.
std::string RegexLiteral(std::string_view text);

// One-shot helper: true when `pattern` matches anywhere in `text`.
bool RegexContains(std::string_view pattern, std::string_view text, RegexOptions options = {});

}  // namespace qlm
