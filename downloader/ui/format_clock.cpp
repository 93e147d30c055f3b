#include "ui/format_clock.h"

#include <cstdio>

namespace qlm::ui {

std::string FormatClock(std::int64_t s) {
  char text[64];
  if (s < 0)
    std::snprintf(text, sizeof text, "00:00:%lld", static_cast<long long>(s));
  else
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

}  // namespace qlm::ui
