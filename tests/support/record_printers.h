// How tests print the settings records they compare: one "name=value" per field (a
// password only as set or empty), instead of gtest's byte dump of the whole record.
#pragma once

#include <ostream>

#include "shell/download_config.h"

namespace qlm {

void PrintTo(const TProxyInfo& p, std::ostream* out);
void PrintTo(const TDownloadConfig& c, std::ostream* out);

}  // namespace qlm
