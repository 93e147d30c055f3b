/*
 * Converts between the system's ANSI code page and UTF-16. Both directions call the system
 * function twice, first for the length and then to fill a string of exactly that size, and return
 * an empty string when the first call reports failure.
 */
#include "platform/codepage.h"

#include <windows.h>

namespace qlm::platform {

std::u16string AnsiToUtf16(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* w = reinterpret_cast<const wchar_t*>(text.data());
  // Characters the code page lacks become "?".
  const int n =
      WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), out.data(), n, "?", nullptr);
  return out;
}

}  // namespace qlm::platform
