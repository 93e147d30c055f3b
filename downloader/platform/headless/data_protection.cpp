#include "platform/data_protection.h"

namespace qlm::platform {
namespace {

// Test stand-in only: a tag plus inverted bytes, so that "protected" and "clear" differ.
constexpr std::string_view kTag = "QLM-HEADLESS-PROTECTED:";

}  // namespace

std::optional<std::string> ProtectForUser(std::string_view secret) {
  std::string out(kTag);
  for (char c : secret) out += static_cast<char>(~static_cast<unsigned char>(c));
  return out;
}

std::optional<std::string> UnprotectForUser(std::string_view blob) {
  if (blob.substr(0, kTag.size()) != kTag) return std::nullopt;
  std::string out;
  for (char c : blob.substr(kTag.size())) out += static_cast<char>(~static_cast<unsigned char>(c));
  return out;
}

}  // namespace qlm::platform
