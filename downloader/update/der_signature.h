// ECDSA signatures as `openssl dgst -sign` writes them (DER: SEQUENCE of two INTEGERs) turned
// into the fixed r‖s form the system's verifier takes, for P-256 (32 bytes each).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qlm::update {

using RawSignature = std::array<std::uint8_t, 64>;

// nullopt for anything but one well-formed DER signature with nothing after it, whose two
// numbers are positive and fit 32 bytes.
std::optional<RawSignature> RawSignatureFromDer(std::string_view der);

}  // namespace qlm::update
