#include "shell/scrambler.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "base/text.h"

namespace qlm {
namespace {

std::string& KeySetting() {
  static std::string key = "Mosk Tarpin";
  return key;
}

std::u16string KeyUnits(std::string_view key) {
  return Utf8ToUtf16(key.empty() ? std::string_view(KeySetting()) : key);
}

void AppendHex(std::string& out, unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X", v);
  out += buf;
}

// Up to two characters read as a hexadecimal number; 0 when they are not one.
unsigned HexValue(std::u16string_view s) {
  if (s.empty()) return 0;
  unsigned v = 0;
  for (char16_t c : s) {
    unsigned d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else
      return 0;
    v = v * 16 + d;
  }
  return v;
}

unsigned RandomSeed() {
  // Seeded from the clock; two calls in a row never draw the same seed.
  thread_local std::mt19937 gen(
      static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  thread_local unsigned last = 256;
  unsigned s;
  do s = gen() % 256;
  while (s == last);
  last = s;
  return s;
}

}  // namespace

const std::string& DefaultScrambleKey() {
  return KeySetting();
}
void SetDefaultScrambleKey(std::string_view key) {
  KeySetting() = std::string(key);
}

std::string ScrambleText(std::string_view text, std::string_view key) {
  return ScrambleTextWithSeed(text, key, RandomSeed());
}

std::string ScrambleTextWithSeed(std::string_view text, std::string_view key, unsigned seed) {
  const std::u16string units = Utf8ToUtf16(text);
  const std::u16string k = KeyUnits(key);
  std::string out;
  AppendHex(out, seed);
  unsigned v = seed;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const unsigned ku = k.empty() ? 0 : k[i % k.size()];
    v = ((v + units[i]) % 255) ^ ku;
    AppendHex(out, v);
  }
  if (out.size() == 22) {
    for (std::size_t pos : {18u, 14u, 8u, 4u}) out.insert(pos, 1, '-');
  }
  return out;
}

std::string UnscrambleText(std::string_view text, std::string_view key) {
  std::u16string s = Utf8ToUtf16(text);
  std::erase(s, u'-');
  const std::u16string k = KeyUnits(key);
  unsigned p = HexValue(std::u16string_view(s).substr(0, 2));
  std::size_t pos = 3;  // 1-based read position
  std::size_t keyIndex = 0;
  std::u16string out;
  do {
    const std::u16string_view pair =
        pos - 1 < s.size() ? std::u16string_view(s).substr(pos - 1, 2) : std::u16string_view();
    const unsigned q = HexValue(pair);
    const unsigned ku = k.empty() ? 0 : k[keyIndex++ % k.size()];
    const unsigned d = q ^ ku;
    const unsigned c = p < d ? d - p : d - p + 255;
    // A previous value of 255 is 0 modulo 255: a 0 after it can only have been a 255 (a
    // character code 0 is never scrambled). Random seeds met this about once in 255 runs.
    out += static_cast<char16_t>(c == 0 ? 255 : c);
    p = q;
    pos += 2;
  } while (s.size() > pos);
  return Utf16ToUtf8(out);
}

}  // namespace qlm
