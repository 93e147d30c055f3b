// Replacing a file whole, the same on every backend: the two primitives in the right order.
#include "platform/file_system.h"

namespace qlm::platform {

bool ReplaceFileWhole(std::string_view path, std::string_view bytes) {
  const std::string tmp = std::string(path) + ".tmp";
  if (WriteWholeFile(tmp, bytes) && MoveFileReplacing(tmp, path)) return true;
  RemoveFile(tmp);
  return false;
}

}  // namespace qlm::platform
