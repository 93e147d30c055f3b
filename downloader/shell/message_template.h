// Texts with numbered gaps ("The connection closed after %1 of %2 bytes."): recognising an
// engine text by its pattern, and filling a translation's gaps with what was recognised.
// The gaps are filled literally, never through a format function, so a translation with
// "%s" or "%n" in it cannot read or write anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlm {

// What `text` holds in each gap "%1".."%9" of `pattern` (each gap at least one character,
// the shortest that fits), or nullopt when the text does not have the pattern's shape.
std::optional<std::vector<std::string>> MatchTemplate(std::string_view pattern,
                                                      std::string_view text);
// `pattern` with "%1".."%9" replaced by `values` (a gap without a value stays as written).
std::string FillTemplate(std::string_view pattern, const std::vector<std::string>& values);

}  // namespace qlm
