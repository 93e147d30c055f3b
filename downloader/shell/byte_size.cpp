/*
 * Turns a byte count into display text by choosing the unit from its size, rounding to whole
 * tenths and joining the digits with separators from the system or the caller.
 */
#include "shell/byte_size.h"

#include <cmath>

namespace qlm {
namespace {

std::string Grouped(std::uint64_t value, const std::string& thousands) {
  std::string digits = std::to_string(value);
  std::string out;
  // The leading group takes what is left over from threes: "1234567" has 7 digits, so it starts
  // with "1", then "234" and "567".
  const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits, 0, first);
  for (std::size_t i = first; i < digits.size(); i += 3) {
    out += thousands;
    out.append(digits, i, 3);
  }
  return out;
}

std::string WithTenths(double value, const platform::NumberSeparators& sep, const char* unit) {
  // Rounded half away from zero, as the number formatting does.
  const auto tenths = static_cast<std::uint64_t>(std::llround(std::fabs(value) * 10.0));
  std::string out(value < 0 ? 1 : 0, '-');
  out += Grouped(tenths / 10, sep.thousands);
  out += sep.decimal;
  out += std::to_string(tenths % 10);
  out += ' ';
  out += unit;
  return out;
}

}  // namespace

std::string FormatByteSize(std::int64_t size) {
  return FormatByteSize(size, platform::UserNumberSeparators());
}

std::string FormatByteSize(std::int64_t size, const platform::NumberSeparators& sep) {
  if (size < 1024) {
    // Negating in unsigned arithmetic keeps the lowest 64-bit value from overflowing.
    const std::uint64_t magnitude =
        size < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(size)
                 : static_cast<std::uint64_t>(size);
    std::string out(size < 0 ? 1 : 0, '-');
    out += Grouped(magnitude, sep.thousands);
    out += " Bytes";
    return out;
  }
  const auto v = static_cast<double>(size);
  // The unit is chosen before rounding, so 1048575 bytes reads as 1,024.0 KB.
  if (size < 1048576) return WithTenths(v / 1024.0, sep, "KB");
  if (size < 1073741824) return WithTenths(v / 1048576.0, sep, "MB");
  return WithTenths(v / 1073741824.0, sep, "GB");
}

}  // namespace qlm
