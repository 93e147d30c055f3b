// The reversible text scrambler of stored login passwords: hexadecimal digit pairs from a
// random seed, the key's 16-bit units used in turn, modulus 255.
#pragma once

#include <string>
#include <string_view>

namespace qlm {

// The key used when a caller passes an empty one (a setting; default "Mosk Tarpin").
const std::string& DefaultScrambleKey();
void SetDefaultScrambleKey(std::string_view key);

std::string ScrambleText(std::string_view text, std::string_view key);
// As above with a given seed (0..255) instead of a random one.
std::string ScrambleTextWithSeed(std::string_view text, std::string_view key, unsigned seed);
std::string UnscrambleText(std::string_view text, std::string_view key);

}  // namespace qlm
