#include "platform/win32/long_path.h"

#include "platform/win32/wide.h"

namespace qlm::platform::win32 {
namespace {

// The absolute path the system would make of `path` (relative parts, "." and "..", forward
// slashes resolved); empty when it cannot.
std::wstring FullPath(const std::wstring& path) {
  const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return {};
  std::wstring full(need, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return {};
  full.resize(got);
  return full;
}

}  // namespace

std::wstring WidePath(std::string_view utf8) {
  std::wstring path = Wide(utf8);
  if (path.size() < kShortPathLimit) return path;
  if (path.starts_with(LR"(\\?\)") || path.starts_with(LR"(\\.\)")) return path;
  std::wstring full = FullPath(path);
  if (full.empty()) return path;
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

}  // namespace qlm::platform::win32
