#include "platform/power.h"

#include <windows.h>
#include <powrprof.h>

#include "platform/win32/handle.h"

namespace qlm::platform {

namespace {

// A program may shut the machine down only with this privilege switched on in its token.
bool EnableShutdownPrivilege() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw))
    return false;
  const win32::UniqueHandle token(raw);
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
    return false;
  AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
  return GetLastError() == ERROR_SUCCESS;
}

}  // namespace

bool RequestPowerAction(PowerAction action) {
  if (action == PowerAction::Sleep) return SetSuspendState(FALSE, FALSE, FALSE) != FALSE;
  EnableShutdownPrivilege();  // without it the request below is refused and says so
  return ExitWindowsEx(EWX_SHUTDOWN | EWX_POWEROFF,
                       SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

}  // namespace qlm::platform
