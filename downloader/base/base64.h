// Base64 (RFC 4648, with padding) for binary data stored as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlm {

std::string Base64Encode(std::string_view bytes);
// nullopt for anything that is not canonical padded Base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace qlm
