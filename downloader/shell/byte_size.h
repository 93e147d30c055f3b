// Byte counts as the user reads them: "1,023 Bytes", "1.5 KB", "5.0 GB".
#pragma once

#include <cstdint>
#include <string>

#include "platform/shell_services.h"

namespace qlm {

// Bytes below 1024 (negative ones too) as a whole number, otherwise KB/MB/GB with one
// decimal rounded to the nearest tenth; thousands grouped with the user's separators.
std::string FormatByteSize(std::int64_t size);
std::string FormatByteSize(std::int64_t size, const platform::NumberSeparators& separators);

}  // namespace qlm
