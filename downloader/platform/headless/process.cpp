#include "platform/process.h"

#include <cstdlib>

namespace qlm::platform {

// No privileges or working-set control here.
bool EnablePrivilege(std::string_view) {
  return false;
}
void EmptyWorkingSet() {}

// Linux executables carry no Windows version resource.
std::optional<FixedVersionWords> ReadFixedFileInfo(std::string_view) {
  return std::nullopt;
}

void ExitProcessNow(int code) {
  std::_Exit(code);
}

}  // namespace qlm::platform
