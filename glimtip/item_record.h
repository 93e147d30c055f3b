// The list-view item record (LVITEMW) that asks the desktop's list view for an item's text,
// in the two layouts a reader must be able to write: the 32-bit one (pointer at 20, capacity
// at 24) and the 64-bit one (pointer at 24, capacity at 32). The text area follows at offset
// 52 of the same buffer in the list view's process.
#pragma once

#include <cstdint>
#include <span>

namespace glimtip {

enum class ItemLayout : std::uint8_t { Bits32, Bits64 };

inline constexpr std::size_t kItemTextOffset = 52;
inline constexpr std::int32_t kItemTextCapacity = 100;  // characters, the zero included
inline constexpr std::size_t kItemBufferSize = 572;

// Writes the record at the start of `buffer` (at least 52 bytes, the rest left as it is) for
// a buffer that sits at `remoteAddress` in the list view's process.
void WriteItemRecord(std::span<std::uint8_t> buffer, ItemLayout layout,
                     std::uint64_t remoteAddress);

}  // namespace glimtip
