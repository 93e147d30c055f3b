// Paths of files in the source tree as the running test program sees them (under Wine the
// Linux root is drive Z:).
#pragma once

#include <string>
#include <string_view>

namespace qlm::test {

std::string SourcePath(std::string_view relative);  // relative uses '/'
std::string BuildPath(std::string_view relative);

}  // namespace qlm::test
