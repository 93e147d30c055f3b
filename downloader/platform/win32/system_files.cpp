/*
 * Answers questions about files, folders and drives, and removes files by ordinary and native
 * means. UTF-8 paths are converted on the way in and found names on the way out, while failures
 * come back as false, an empty optional or an empty list. Functions that may be absent from a
 * system are looked up by name at run time, and a missing one counts as a failure or as nothing to
 * do. The redirection guard relies on the WOW64 check and undoes its change when it goes out of
 * scope.
 */
#include "platform/system_files.h"

#include <windows.h>
#include <shlwapi.h>
#include <winternl.h>

#include "platform/win32/long_path.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

using win32::Narrow;
using win32::Wide;
using win32::WidePath;

namespace {

// Looks only in modules already loaded, so there is no reference to release. The caller's Fn must
// match the real signature and calling convention, as the casts check nothing.
template <typename Fn>
Fn SystemFunction(const wchar_t* module, const char* name) {
  HMODULE m = GetModuleHandleW(module);
  return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

}  // namespace

bool PathExists(std::string_view path) {
  // The attributes call takes the long form; the shell's path check stops at 260 characters.
  return !path.empty() && GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);
  using GetNativeSystemInfoFn = void(WINAPI*)(SYSTEM_INFO*);
  auto isWow = SystemFunction<IsWow64ProcessFn>(L"kernel32.dll", "IsWow64Process");
  auto native = SystemFunction<GetNativeSystemInfoFn>(L"kernel32.dll", "GetNativeSystemInfo");
  if (!isWow || !native) return false;
  BOOL wow = FALSE;
  if (!isWow(GetCurrentProcess(), &wow) || !wow) return false;
  // The native call is needed because the plain one describes the emulated processor to a 32-bit
  // process.
  SYSTEM_INFO si{};
  native(&si);
  return si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

// Redirection is switched per thread, so the object must be destroyed on the thread that made it.
// Until then, System32 paths used on that thread reach the real folder, not SysWOW64.
FsRedirectionOff::FsRedirectionOff() {
  if (!IsWow64()) return;
  using DisableFn = BOOL(WINAPI*)(PVOID*);
  if (auto fn = SystemFunction<DisableFn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection"))
    active_ = fn(&oldState_) != 0;
}

FsRedirectionOff::~FsRedirectionOff() {
  // Revert only what was really disabled, as oldState_ has meaning only after a successful
  // disable.
  if (!active_) return;
  using RevertFn = BOOL(WINAPI*)(PVOID);
  if (auto fn = SystemFunction<RevertFn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection"))
    fn(oldState_);
}

bool ClearFileAttributes(std::string_view path) {
  // This replaces the whole attribute set, so read-only, hidden and system all go at once.
  return SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

bool NativeDeleteFile(std::string_view path) {
  using ToNtPathFn = BOOLEAN(NTAPI*)(PCWSTR, UNICODE_STRING*, PWSTR*, void*);
  using NtDeleteFileFn = NTSTATUS(NTAPI*)(OBJECT_ATTRIBUTES*);
  using FreeStringFn = void(NTAPI*)(UNICODE_STRING*);
  auto toNt = SystemFunction<ToNtPathFn>(L"ntdll.dll", "RtlDosPathNameToNtPathName_U");
  auto del = SystemFunction<NtDeleteFileFn>(L"ntdll.dll", "NtDeleteFile");
  auto freeString = SystemFunction<FreeStringFn>(L"ntdll.dll", "RtlFreeUnicodeString");
  // All three are required before starting, because the converted path is allocated by one and
  // freed by another.
  if (!toNt || !del || !freeString) return false;
  UNICODE_STRING ntPath{};
  if (!toNt(WidePath(path).c_str(), &ntPath, nullptr, nullptr)) return false;
  OBJECT_ATTRIBUTES attrs{};
  // attrs only points at ntPath, so the string must stay allocated until the delete call has
  // returned.
  InitializeObjectAttributes(&attrs, &ntPath, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  const NTSTATUS status = del(&attrs);
  freeString(&ntPath);
  return status >= 0;
}

// A null target means delete. The file stays in place until the next restart, and the request
// needs administrator rights.
bool ScheduleDeleteOnReboot(std::string_view path) {
  return MoveFileExW(WidePath(path).c_str(), nullptr,
                     MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
}

std::optional<std::int64_t> FindEntrySize(std::string_view path) {
  const std::wstring w = Wide(path);
  // With no buffer the call returns the length including the terminator, on success with one the
  // length without it. For C:\a\b.txt need is 11 and got is 10.
  const DWORD need = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (need == 0) return std::nullopt;
  std::wstring full(need, L'\0');
  const DWORD got = GetFullPathNameW(w.c_str(), need, full.data(), nullptr);
  // A result that no longer fits means the path changed between the calls, for instance through a
  // new current folder.
  if (got == 0 || got >= need) return std::nullopt;
  full.resize(got);
  WIN32_FIND_DATAW fd{};
  // The size comes from the directory entry, so the file is not opened and another program's lock
  // on it does not matter.
  HANDLE h = FindFirstFileW(WidePath(Narrow(full)).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(h);
  // The halves form one 64-bit value: high 1 and low 5 give 4294967301.
  return (static_cast<std::int64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
}

std::vector<std::string> ListFolder(std::string_view folder, std::string_view suffix) {
  std::vector<std::string> names;
  std::string pattern(folder);
  // Folder C:\a with suffix .txt becomes C:\a\*.txt; an empty folder gets no separator and so
  // means the current one.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  pattern += suffix;
  WIN32_FIND_DATAW fd{};
  HANDLE h = FindFirstFileW(WidePath(pattern).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view n(fd.cFileName);
    // Subfolders that match are listed too; only the two dot entries are left out. Names come
    // without the folder.
    if (n != L"." && n != L"..") names.push_back(win32::Narrow(n));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

bool IsFixedDrive(char letter) {
  // The drive type call needs the trailing backslash: C becomes C:\.
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
  return GetDriveTypeW(root) == DRIVE_FIXED;
}

std::optional<std::uint64_t> FreeBytesForUser(char letter) {
  const wchar_t drive[] = {static_cast<wchar_t>(letter), L':', 0};
  ULARGE_INTEGER avail{}, total{}, free{};
  if (!GetDiskFreeSpaceExW(drive, &avail, &total, &free)) return std::nullopt;
  // The caller's share, which disk quotas can make smaller than the free space on the drive.
  return avail.QuadPart;
}

}  // namespace qlm::platform
