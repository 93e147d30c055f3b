// SHA-256 and ECDSA P-256 signature checks by the system's own cryptography (CNG on Windows;
// the headless build uses libcrypto). What the update check trusts, so nothing of our own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qlm::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

std::optional<Sha256Digest> Sha256Of(std::string_view bytes);
// Reads the file in pieces; nullopt when it cannot be read to its end.
std::optional<Sha256Digest> Sha256OfFile(std::string_view path);

// True only when `signature` (r‖s, 32 bytes each) is a valid ECDSA signature of SHA-256(data)
// under the P-256 public key `publicKey` (the point's X‖Y, 32 bytes each).
bool VerifyP256Sha256(std::span<const std::uint8_t, 64> publicKey, std::string_view data,
                      std::span<const std::uint8_t, 64> signature);

}  // namespace qlm::platform
