#include "framework/access_key.h"

#include "base/ascii.h"

namespace qlm::fw {

AccessKeyCaption ParseAccessKey(std::string_view caption) {
  AccessKeyCaption out;
  out.shown.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&' || i + 1 >= caption.size()) {
      out.shown += caption[i];
      continue;
    }
    ++i;  // the mark goes; "&&" leaves one "&"
    if (caption[i] != '&' && out.keyAt < 0) {
      const char c = AsciiLower(caption[i]);
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        out.keyAt = static_cast<int>(out.shown.size());
        out.key = c;
      }
    }
    out.shown += caption[i];
  }
  return out;
}

std::string LiteralCaption(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

std::string AccessKeyShortcut(char key) {
  if (key == 0) return {};
  return std::string("Alt+") + AsciiUpper(key);
}

}  // namespace qlm::fw
