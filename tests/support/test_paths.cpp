/*
 * Joins a relative path to a root fixed at compile time, in the running system's form.
 */
#include "support/test_paths.h"

namespace qlm::test {
namespace {

std::string Native(std::string path) {
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
  // /src/a.txt becomes Z:\src\a.txt, so the root must be absolute.
  return "Z:" + path;
#else
  return path;
#endif
}

}  // namespace

std::string SourcePath(std::string_view relative) {
  return Native(std::string(QLM_SOURCE_DIR) + "/" + std::string(relative));
}

std::string BuildPath(std::string_view relative) {
  return Native(std::string(QLM_BUILD_DIR) + "/" + std::string(relative));
}

}  // namespace qlm::test
