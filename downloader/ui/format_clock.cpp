#include "ui/format_clock.h"

#include <cstdio>

namespace qlm::ui {

std::string FormatClock(std::int64_t s) {
  // A negative count (a feed's duration is the server's word) is no time at all.
  if (s < 0) s = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

}  // namespace qlm::ui
