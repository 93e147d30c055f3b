// Seconds as a clock: "hh:mm:ss", each part at least two digits (100 hours: "100:00:00").
#pragma once

#include <cstdint>
#include <string>

namespace qlm::ui {

// A negative count gives "00:00:00".
std::string FormatClock(std::int64_t seconds);

}  // namespace qlm::ui
