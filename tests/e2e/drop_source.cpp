// Drags a text to a screen point and drops it there, as a browser drags a link:
// drop_source X Y TEXT. Exit code 0 when a window took the drop.
#include <windows.h>
#include <shellapi.h>

#include "support/win32_drag.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 4) return 2;
  const bool dropped = qlm::test::DragTextTo(_wtoi(argv[1]), _wtoi(argv[2]), argv[3]);
  LocalFree(argv);
  return dropped ? 0 : 1;
}
