/*
 * Searches UTF-8 text with PCRE2 under fixed limits on effort. Constructing a Regex turns the
 * options into compile flags and takes the compiled pattern from a process-wide cache; match data,
 * limits and JIT stack belong to the object itself. Exec and ExecNext both run Search, which
 * leaves the offsets of the last match in the match data, where the group readers and ReplaceAll
 * pick them up. Exec comes first, and the subject's bytes must stay alive as long as groups are
 * read, since only a view is kept.
 */
#include "base/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <map>
#include <mutex>
#include <tuple>

namespace qlm {
namespace {

// Enough for every legitimate pattern over a multi-megabyte feed, small enough that
// catastrophic backtracking gives up within a fraction of a second.
constexpr uint32_t kMatchLimit = 10'000'000;
// JIT code does not use the depth and heap limits; they count when the interpreter runs the
// pattern.
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr std::size_t kCacheEntries = 64;

struct CodeDeleter {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
struct JitStackDeleter {
  void operator()(pcre2_jit_stack* s) const { pcre2_jit_stack_free(s); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

// Starts at the machine stack PCRE2 gives JIT code (32 KiB); a pattern that needs more gets
// a stack of its own, up to this size.
constexpr std::size_t kMaxJitStack = 4 << 20;

uint32_t CompileFlags(const RegexOptions& o) {
  // MATCH_INVALID_UTF lets a subject with broken UTF-8 be searched instead of rejected; the broken
  // bytes match nothing.
  uint32_t f = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (o.caseInsensitive) f |= PCRE2_CASELESS;
  if (o.dotMatchesNewline) f |= PCRE2_DOTALL;
  // UNGREEDY swaps the two forms, so a quantifier followed by ? becomes the greedy one.
  if (!o.greedy) f |= PCRE2_UNGREEDY;
  // Without DOLLAR_ENDONLY, $ would also match before a final newline, as a$ would in "a\n".
  if (o.multiLine)
    f |= PCRE2_MULTILINE;
  else
    f |= PCRE2_DOLLAR_ENDONLY;
  return f;
}

}  // namespace

// Holds either code or an error text. CompileCached shares it as const, so nothing may change it
// once it is in the cache.
struct Regex::Compiled {
  std::unique_ptr<pcre2_code, CodeDeleter> code;
  std::string error;
  int groups = 0;
};

// Match data, limits and (when needed) a JIT stack: per Regex object, so that no matcher state
// is shared between threads or kept in thread-local storage.
struct Regex::MatchState {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context{
      pcre2_match_context_create(nullptr)};
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> jitStack;
  MatchState() {
    pcre2_set_match_limit(context.get(), kMatchLimit);
    pcre2_set_depth_limit(context.get(), kDepthLimit);
    pcre2_set_heap_limit(context.get(), kHeapLimitKiB);
  }
};

namespace {

std::shared_ptr<const Regex::Compiled> CompileCached(std::string_view pattern, uint32_t flags);

}  // namespace

Regex::Regex(std::string_view pattern, RegexOptions options)
    : compiled_(CompileCached(pattern, CompileFlags(options))),
      state_(std::make_unique<MatchState>()) {
  if (compiled_->code)
    state_->data.reset(pcre2_match_data_create_from_pattern(compiled_->code.get(), nullptr));
  else
    compileError_ = compiled_->error;
}

Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

// False too for a moved-from object, whose compiled_ is null.
bool Regex::IsValid() const {
  return compiled_ && compiled_->code && state_->data;
}

int Regex::GroupCount() const {
  return IsValid() ? compiled_->groups : 0;
}

bool Regex::Exec(std::string_view subject) {
  subject_ = subject;
  return Search(0);
}

bool Regex::ExecNext() {
  if (!matched_) return false;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(state_->data.get());
  std::size_t from = ov[1];
  // Searching on from the end of an empty match would find it again for ever. With x* on "aé" the
  // empty matches lie at 0, 1 and 3: from 1 the step goes to 2, a continuation byte, and on to 3,
  // the end.
  if (ov[1] == ov[0]) {
    if (from >= subject_.size()) {
      matched_ = false;
      return false;
    }
    ++from;  // step over the whole UTF-8 character after an empty match
    while (from < subject_.size() && (static_cast<unsigned char>(subject_[from]) & 0xC0) == 0x80)
      ++from;
  }
  return Search(from);
}

bool Regex::Search(std::size_t from) {
  matched_ = false;
  failed_ = false;
  if (!IsValid()) {
    failed_ = true;
    return false;
  }
  if (from > subject_.size()) return false;
  // A view's data() may be null for an empty view; PCRE2 wants a real pointer.
  const auto* text = reinterpret_cast<PCRE2_SPTR>(subject_.data() ? subject_.data() : "");
  // Gets the whole subject and a start offset, not a substring, so ^, \b and lookbehind still see
  // what comes before.
  int rc = pcre2_match(compiled_->code.get(), text, subject_.size(), from, 0, state_->data.get(),
                       state_->context.get());
  // One retry with a larger stack, which stays assigned for later searches; a second overflow ends
  // as a failure.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT && !state_->jitStack) {
    state_->jitStack.reset(pcre2_jit_stack_create(64 * 1024, kMaxJitStack, nullptr));
    if (state_->jitStack) {
      pcre2_jit_stack_assign(state_->context.get(), nullptr, state_->jitStack.get());
      rc = pcre2_match(compiled_->code.get(), text, subject_.size(), from, 0, state_->data.get(),
                       state_->context.get());
    }
  }
  if (rc >= 0) {
    matched_ = true;
    return true;
  }
  if (rc != PCRE2_ERROR_NOMATCH) failed_ = true;
  return false;
}

// With (a)|(b) on "b", group 1 is in range but unset.
bool Regex::GroupMatched(int n) const {
  if (!matched_ || n < 0 || n > compiled_->groups) return false;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(state_->data.get());
  return ov[2 * n] != PCRE2_UNSET;
}

std::string_view Regex::Group(int n) const {
  if (!GroupMatched(n)) return {};
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(state_->data.get());
  return subject_.substr(ov[2 * n], ov[2 * n + 1] - ov[2 * n]);
}

std::size_t Regex::GroupOffset(int n) const {
  if (!GroupMatched(n)) return std::string_view::npos;
  return pcre2_get_ovector_pointer(state_->data.get())[2 * n];
}

// Replacing \d+ by # in "a12b3": the match 1..3 adds "a#", the match 4..5 adds "b#", giving
// "a#b#".
std::string Regex::ReplaceAll(std::string_view subject, std::string_view literal) {
  std::string out;
  std::size_t copied = 0;
  for (bool found = Exec(subject); found; found = ExecNext()) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(state_->data.get());
    out.append(subject.substr(copied, ov[0] - copied));
    out.append(literal);
    copied = ov[1];
  }
  out.append(subject.substr(copied));
  return out;
}

bool RegexContains(std::string_view pattern, std::string_view text, RegexOptions options) {
  Regex re(pattern, options);
  return re.Exec(text);
}

namespace {

std::shared_ptr<const Regex::Compiled> CompileCached(std::string_view pattern, uint32_t flags) {
  // Compiled code is read-only and may be matched from any thread; the cache is shared.
  using Key = std::pair<std::string, uint32_t>;
  static std::mutex mutex;
  static std::map<Key, std::shared_ptr<const Regex::Compiled>> cache;
  Key key{std::string(pattern), flags};
  // Held while compiling too, so threads asking for the same new pattern compile it once.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  auto compiled = std::make_shared<Regex::Compiled>();
  int err = 0;
  PCRE2_SIZE errOffset = 0;
  compiled->code.reset(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data() ? pattern.data() : ""),
                    pattern.size(), flags, &err, &errOffset, nullptr));
  if (!compiled->code) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(err, buf, sizeof buf);
    compiled->error = reinterpret_cast<const char*>(buf);
    compiled->error += " at offset " + std::to_string(errOffset);
  } else {
    // Writes into the code, so it must be done before other threads can get at it.
    pcre2_jit_compile(compiled->code.get(), PCRE2_JIT_COMPLETE);  // falls back to the interpreter
    uint32_t groups = 0;
    pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
    compiled->groups = static_cast<int>(groups);
  }
  // Regex objects in use keep their pattern through their own shared_ptr.
  if (cache.size() >= kCacheEntries) cache.clear();
  cache.emplace(std::move(key), compiled);
  return compiled;
}

}  // namespace

std::string RegexLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Turns a.b into a\.b. Letters and digits stay bare, since \d or \1 would have a meaning of
    // its own; a backslash between bytes from 0x80 up would split a UTF-8 character.
    if (u < 0x80 && !std::isalnum(u)) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace qlm
