// Per-user data protection for stored secrets (DPAPI on Windows).
//
// The headless build has no such service: it only tags the bytes so that the round trip and
// the "not protected" case behave as on Windows. It protects nothing and is for tests only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlm::platform {

std::optional<std::string> ProtectForUser(std::string_view secret);
// nullopt when `blob` was not protected by this user on this system.
std::optional<std::string> UnprotectForUser(std::string_view blob);

}  // namespace qlm::platform
