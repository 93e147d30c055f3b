/*
 * Wraps process-level calls: token privileges, memory trimming, a file's version data and
 * immediate exit. Handles are held by UniqueHandle, so early returns close them too.
 */
#include "platform/process.h"

#include <windows.h>

#include <vector>

#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

using win32::UniqueHandle;

bool EnablePrivilege(std::string_view name) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw))
    return false;
  UniqueHandle token(raw);
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueW(nullptr, win32::Wide(name).c_str(), &tp.Privileges[0].Luid))
    return false;
  return AdjustTokenPrivileges(token.get(), FALSE, &tp, sizeof tp, nullptr, nullptr) != 0;
}

void EmptyWorkingSet() {
  UniqueHandle self(OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId()));
  // Passing -1 for both limits asks the system to move as many pages as possible out of the
  // working set; they come back on demand.
  if (self) SetProcessWorkingSetSize(self.get(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

std::optional<FixedVersionWords> ReadFixedFileInfo(std::string_view file) {
  const std::wstring w = win32::Wide(file);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(w.c_str(), &ignored);
  // Zero also covers a file that simply has no version resource.
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(w.c_str(), 0, size, data.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info ||
      len < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  // info points into data, so the numbers are copied out before the buffer is freed. Each MS/LS
  // word packs two 16-bit parts: 0x00020005 reads as 2.5.
  return FixedVersionWords{
      info->dwSignature,     info->dwStrucVersion,     info->dwFileVersionMS,
      info->dwFileVersionLS, info->dwProductVersionMS, info->dwProductVersionLS,
      info->dwFileFlagsMask, info->dwFileFlags,        info->dwFileOS,
      info->dwFileType,      info->dwFileSubtype};
}

void ExitProcessNow(int code) {
  // Objects on the stack are not destroyed, so nothing that relies on a destructor runs.
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace qlm::platform
