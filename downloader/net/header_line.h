// One line of a response's head: the value of a named header.
#pragma once

#include <optional>
#include <string_view>

#include "base/ascii.h"

namespace qlm::net {

// The value of `line` when it is the header `name` (without regard to case, the colon right
// after the name), without the blanks and tabs before it; nullopt for any other line.
constexpr std::optional<std::string_view> HeaderValue(std::string_view line,
                                                      std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      !EqualsNoCase(line.substr(0, name.size()), name))
    return std::nullopt;
  std::string_view value = line.substr(name.size() + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  return value;
}

}  // namespace qlm::net
