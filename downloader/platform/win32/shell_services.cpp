/*
 * Offers shell and system services in UTF-8: opening and starting programs, folder dialogs, known
 * paths, install detection, version, time and locale. Each function converts its text to wide
 * form, makes the system call and converts the result back. Most are independent of each other;
 * the folder functions share ComScope for COM and UniquePidl for the shell's item lists. Failure
 * comes back as an empty or default value, or goes unreported where the function returns nothing.
 */
#include "platform/shell_services.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "platform/win32/wide.h"

namespace qlm::platform {

using win32::Narrow;
using win32::Wide;

namespace {

class ComScope {
 public:
  // S_FALSE, meaning COM was already initialized on this thread, counts as success and still needs
  // its matching CoUninitialize. A thread already in the other threading mode fails here and must
  // not be uninitialized.
  ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

struct PidlDeleter {
  void operator()(ITEMIDLIST* p) const { CoTaskMemFree(p); }
};
using UniquePidl = std::unique_ptr<ITEMIDLIST, PidlDeleter>;

UniquePidl ParseShellName(std::string_view name) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return nullptr;
  std::wstring w = Wide(name);
  ITEMIDLIST* pidl = nullptr;
  // The result code is not needed: on failure pidl stays null, and a null root makes the folder
  // dialog start at the desktop.
  desktop->ParseDisplayName(nullptr, nullptr, w.data(), nullptr, &pidl, nullptr);
  desktop->Release();
  return UniquePidl(pidl);
}

}  // namespace

void ShellOpen(WindowId owner, std::string_view target, std::string_view parameters) {
  const std::wstring t = Wide(target), p = Wide(parameters);
  ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", t.c_str(),
                parameters.empty() ? nullptr : p.c_str(), nullptr, SW_SHOWNORMAL);
}

bool StartProgram(WindowId owner, std::string_view program, std::string_view parameters,
                  bool elevated) {
  const std::wstring file = Wide(program), p = Wide(parameters);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOASYNC finishes the launch before the call returns, which matters when the calling thread
  // ends soon or pumps no messages. NO_UI suppresses the system's error box, leaving the report to
  // the caller.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = reinterpret_cast<HWND>(owner);
  info.lpVerb = elevated ? L"runas" : L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : p.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&info)) return true;
  // A system without the elevation verb (no user accounts to switch) starts it as it is; a
  // prompt the user refused stays refused.
  if (!elevated || GetLastError() != ERROR_NO_ASSOCIATION) return false;
  info.lpVerb = L"open";
  return ShellExecuteExW(&info) != FALSE;
}

namespace {

// The installer's InstallLocation under `root` ("" when none); a 64-bit program reads the
// 64-bit view, where the installer writes.
std::wstring InstallLocation(HKEY root) {
  // There is room for 520 characters including the zero; a longer value makes the read fail and
  // counts as no location.
  wchar_t value[MAX_PATH * 2]{};
  DWORD size = sizeof value;
  if (RegGetValueW(root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmar",
                   L"InstallLocation", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return {};
  std::wstring location(value);
  // Trailing separators go because the folder it is compared with has none.
  while (!location.empty() && (location.back() == L'\\' || location.back() == L'/'))
    location.pop_back();
  return location;
}

}  // namespace

Installation InstalledAs(std::string_view programFile) {
  std::wstring folder = Wide(programFile);
  // "C:\Apps\Q\q.exe" becomes "C:\Apps\Q". Without a separator the search gives npos, and the min
  // turns that into an erase at the end, which removes nothing instead of throwing.
  folder.erase(std::min(folder.size(), folder.find_last_of(L"\\/")));
  const auto same = [&](const std::wstring& location) {
    return !location.empty() &&
           CompareStringOrdinal(location.c_str(), -1, folder.c_str(), -1, TRUE) == CSTR_EQUAL;
  };
  // The user's own entry is checked first, so it wins when both entries name this folder.
  if (same(InstallLocation(HKEY_CURRENT_USER))) return Installation::PerUser;
  if (same(InstallLocation(HKEY_LOCAL_MACHINE))) return Installation::PerMachine;
  return Installation::None;
}

void RevealInFolder(WindowId owner, std::string_view path) {
  {
    ComScope com;
    const std::wstring w = Wide(path);
    ITEMIDLIST* pidl = nullptr;
    if (SUCCEEDED(SHParseDisplayName(w.c_str(), nullptr, &pidl, 0, nullptr)) && pidl) {
      const UniquePidl item(pidl);
      // No children given: the item's folder opens with the item selected.
      if (SUCCEEDED(SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0))) return;
    }
  }
  // When the item cannot be selected, its folder is opened instead. The separator is kept, so
  // "C:\a.txt" opens "C:\" and not the drive's current folder; a bare name opens nothing.
  const auto cut = path.find_last_of("\\/");
  if (cut != std::string_view::npos) ShellOpen(owner, path.substr(0, cut + 1));
}

std::optional<std::string> BrowseForFolder(WindowId owner, std::string_view title,
                                           std::string_view root) {
  // Declared before the item lists, so COM is released after they are freed. The new dialog style
  // needs COM initialized on this thread.
  ComScope com;
  const std::wstring w = Wide(title);
  UniquePidl rootPidl = ParseShellName(root);
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW bi{};
  bi.hwndOwner = reinterpret_cast<HWND>(owner);
  bi.pidlRoot = rootPidl.get();
  bi.pszDisplayName = display;
  bi.lpszTitle = w.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;  // 0x51
  UniquePidl chosen(SHBrowseForFolderW(&bi));
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(chosen.get(), path) || !path[0]) return std::nullopt;
  // Trailing backslashes are removed down to three characters: "D:\Files\" becomes "D:\Files",
  // while "C:\" stays a root.
  std::string result = Narrow(path);
  while (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

std::string RoamingAppDataFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
    return {};
  return Narrow(path);
}

std::string ProgramFilePath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A result that fills the buffer means the path was cut, so the size doubles, 260 to 520 and
    // on, until there is room to spare.
    if (n < buf.size()) return Narrow(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> ExpandEnvironmentText(std::string_view text) {
  const std::wstring w = Wide(text);
  const DWORD need = ExpandEnvironmentStringsW(w.c_str(), nullptr, 0);
  if (need == 0) return std::nullopt;
  std::wstring out(need, L'\0');
  const DWORD got = ExpandEnvironmentStringsW(w.c_str(), out.data(), need);
  // The value can grow between the two calls if another thread changes the environment; then the
  // text is incomplete and is refused. Both counts include the zero, so "C:\T" gives 5 and is
  // resized to 4.
  if (got == 0 || got > need) return std::nullopt;
  out.resize(got - 1);  // without the terminating zero
  return Narrow(out);
}

OsVersion SystemVersion() {
  // GetVersionEx lies to programs without a manifest; the kernel's own call does not.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
    auto fn = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    // The size field must be set before the call, and zero is the success status. Otherwise a
    // default OsVersion is returned.
    if (fn && fn(&info) == 0) return {info.dwMajorVersion, info.dwMinorVersion};
  }
  return {};
}

LocalTime LocalTimeNow() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  // The weekday, which SYSTEMTIME keeps between month and day, is left out.
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

void DeleteTreeSilently(std::string_view folder) {
  std::wstring from = Wide(folder);
  while (!from.empty() && from.back() == L'\\') from.pop_back();
  // One zero is added here and c_str() supplies the other; without both, the shell would read on
  // past the name.
  from.push_back(L'\0');  // the list ends with two zeros
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // FOF_ALLOWUNDO is absent, so the folder does not go to the recycle bin.
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
  SHFileOperationW(&op);
}

NumberSeparators UserNumberSeparators() {
  NumberSeparators s;
  wchar_t buf[8] = {};
  // A failed query leaves the default from NumberSeparators in place.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, 8) > 0) s.thousands = Narrow(buf);
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 0) s.decimal = Narrow(buf);
  return s;
}

}  // namespace qlm::platform
