// UrlDecodeAll: the pass-by-pass rule of text_helpers.h, simulated on a linked list of the
// text's characters with the "%" filed by token, so that a pass touches only the places its
// token occurs. Every replacement removes characters, so the work is O(n log n) at most.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/regex.h"
#include "base/text.h"
#include "engine/text_helpers.h"

namespace qlm {
namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// What a token (a "%" and up to two characters) is replaced by; nothing when empty.
std::u16string Replacement(std::u16string_view token) {
  const int d1 = token.size() > 1 ? HexDigit(token[1]) : -1;
  const int d2 = token.size() > 2 ? HexDigit(token[2]) : -1;
  if (d1 >= 0 && d2 >= 0) return std::u16string(1, static_cast<char16_t>(d1 * 16 + d2));
  if (d1 >= 0 && token.size() > 2 && token[2] == u' ')
    return std::u16string(1, static_cast<char16_t>(d1));
  return {};
}

// The rule itself, one whole pass per token: for the last few characters of a text.
std::u16string DecodeByPasses(std::u16string s) {
  for (std::size_t pct = s.find(u'%'); pct != std::u16string::npos; pct = s.find(u'%')) {
    const std::u16string token = s.substr(pct, 3);
    s = ReplaceAllLiteral<char16_t>(s, token, Replacement(token));
  }
  return s;
}

// The text as a linked list of characters. Every "%" is filed under its token (the "%" and
// the two characters after it) when it appears or its token changes; entries that went stale
// are skipped when their token's turn comes.
class TokenText {
 public:
  explicit TokenText(std::u16string text)
      : ch_(std::move(text)), next_(ch_.size()), prev_(ch_.size()), alive_(ch_.size(), 1) {
    const int n = static_cast<int>(ch_.size());
    for (int i = 0; i < n; ++i) {
      next_[At(i)] = i + 1 < n ? i + 1 : -1;
      prev_[At(i)] = i - 1;
    }
    head_ = n > 0 ? 0 : -1;
    for (int i = 0; i < n; ++i) File(i);
  }

  std::u16string Decode() {
    // Nothing before the first "%" changes again, so the search for it only moves on.
    for (int from = head_;;) {
      int p = from;
      while (p >= 0 && ch_[At(p)] != u'%') p = next_[At(p)];
      if (p < 0) return Text(-1);
      const std::u16string token = TokenAt(p);
      if (token.size() < 3) return Text(p) + DecodeByPasses(Tail(p));  // at the very end
      const int before = prev_[At(p)];
      Pass(token);
      from = before >= 0 ? next_[At(before)] : head_;
    }
  }

 private:
  static std::size_t At(int i) { return static_cast<std::size_t>(i); }

  // Every occurrence of `token`, left to right, not overlapping, replaced.
  void Pass(const std::u16string& token) {
    const std::uint64_t key = KeyOf(token);
    const std::u16string with = Replacement(token);
    std::vector<int> places = std::move(filed_[key]);
    filed_[key].clear();
    std::sort(places.begin(), places.end());  // node ids follow the text
    places.erase(std::unique(places.begin(), places.end()), places.end());
    int consumed = -1;
    for (const int a : places) {
      if (!alive_[At(a)] || ch_[At(a)] != u'%' || KeyAt(a) != key) continue;  // stale
      if (a <= consumed) {  // inside the last match: stays for a later pass
        filed_[key].push_back(a);
        continue;
      }
      consumed = Replace(a, with);
    }
  }

  std::u16string TokenAt(int a) const {
    std::u16string t;
    for (int i = a, k = 0; i >= 0 && k < 3; i = next_[At(i)], ++k) t += ch_[At(i)];
    return t;
  }
  static std::uint64_t KeyOf(std::u16string_view t) {
    std::uint64_t key = t.size();
    for (const char16_t c : t) key = key << 16 | c;
    return key;
  }
  std::uint64_t KeyAt(int a) const {  // KeyOf(TokenAt(a)) without building the token
    std::uint64_t chars = 0, size = 0;
    for (int i = a; i >= 0 && size < 3; i = next_[At(i)], ++size) chars = chars << 16 | ch_[At(i)];
    return size << (16 * size) | chars;
  }
  void File(int a) {
    if (ch_[At(a)] == u'%') filed_[KeyAt(a)].push_back(a);
  }
  void Unlink(int i) {
    const int p = prev_[At(i)], n = next_[At(i)];
    if (p >= 0)
      next_[At(p)] = n;
    else
      head_ = n;
    if (n >= 0) prev_[At(n)] = p;
    alive_[At(i)] = 0;
  }
  // Replaces the three characters from `a` and returns the id of the last of them.
  int Replace(int a, const std::u16string& with) {
    const int n1 = next_[At(a)], n2 = next_[At(n1)];
    int before = prev_[At(a)];
    Unlink(n1);
    Unlink(n2);
    if (with.empty()) {
      Unlink(a);
    } else {
      ch_[At(a)] = with[0];
      File(a);
    }
    // The tokens of the two characters before the change end differently now.
    for (int k = 0; k < 2 && before >= 0; ++k, before = prev_[At(before)]) File(before);
    return n2;
  }
  std::u16string Text(int stop) const {  // up to node `stop` (exclusive; -1 = all)
    std::u16string out;
    for (int i = head_; i >= 0 && i != stop; i = next_[At(i)]) out += ch_[At(i)];
    return out;
  }
  std::u16string Tail(int from) const {
    std::u16string out;
    for (int i = from; i >= 0; i = next_[At(i)]) out += ch_[At(i)];
    return out;
  }

  std::u16string ch_;
  std::vector<int> next_, prev_;
  std::vector<char> alive_;
  int head_ = -1;
  std::unordered_map<std::uint64_t, std::vector<int>> filed_;
};

// One level at once, when that is what the passes would do: every "%" is followed by two hex
// digits, and each token that gives a "%" is followed by two literal hex digits that do not
// make a "%" again. Then no token overlaps another or changes before its turn, whatever the
// order of the passes, and decoding them all left to right leaves what the passes would go
// on from. Works on UTF-8 in place: hex digits are single bytes, and a decoded character
// (U+0000-U+00FF, one UTF-16 unit as the rule counts) never takes more bytes than its token.
// False (and `s` untouched) when the level does not qualify.
bool DecodeOneLevel(std::string& s) {
  const std::size_t n = s.size();
  auto hex = [&](std::size_t i) { return i < n ? HexDigit(static_cast<unsigned char>(s[i])) : -1; };
  for (std::size_t i = s.find('%'); i != std::string::npos; i = s.find('%', i + 3)) {
    const int d1 = hex(i + 1), d2 = hex(i + 2);
    if (d1 < 0 || d2 < 0) return false;
    if (d1 * 16 + d2 == '%') {
      const int d3 = hex(i + 3), d4 = hex(i + 4);
      if (d3 < 0 || d4 < 0 || d3 * 16 + d4 == '%') return false;
    }
  }
  std::size_t w = 0;
  for (std::size_t r = 0; r < n;) {
    if (s[r] != '%') {
      s[w++] = s[r++];
      continue;
    }
    const unsigned c = static_cast<unsigned>(hex(r + 1) * 16 + hex(r + 2));
    r += 3;
    if (c < 0x80) {
      s[w++] = static_cast<char>(c);
    } else {
      s[w++] = static_cast<char>(0xC0 | c >> 6);
      s[w++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  s.resize(w);
  return true;
}

}  // namespace

std::string UrlDecodeAll(std::string_view text) {
  std::string decoded(text);
  // Whole levels while they qualify and stay cheap (a long "%2525..." chain has as many
  // levels as links: it goes to the token simulation instead).
  for (std::size_t work = 0; decoded.find('%') != std::string::npos; work += decoded.size())
    if (work > 8 * text.size() + 64 || !DecodeOneLevel(decoded)) break;
  // The rest by the rule itself, which counts characters (UTF-16 units).
  if (decoded.find('%') != std::string::npos)
    decoded = Utf16ToUtf8(TokenText(Utf8ToUtf16(decoded)).Decode());
  Regex commaDigits(",\\d{1,2}");
  return commaDigits.ReplaceAll(decoded, "");
}

}  // namespace qlm
