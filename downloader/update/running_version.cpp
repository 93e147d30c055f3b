#include "platform/process.h"
#include "platform/shell_services.h"
#include "update/version_number.h"

namespace qlm::update {

VersionNumber RunningVersion() {
  if (const auto words = platform::ReadFixedFileInfo(platform::ProgramFilePath());
      words && (*words)[0] == 0xFEEF04BD) {
    // File version: major.minor in the high word, patch.build in the low one.
    return {{(*words)[2] >> 16, (*words)[2] & 0xFFFF, (*words)[3] >> 16, (*words)[3] & 0xFFFF}};
  }
  return ParseVersion(QLM_VERSION).value_or(VersionNumber{});
}

}  // namespace qlm::update
