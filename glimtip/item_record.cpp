#include "item_record.h"

#include <cstring>

namespace glimtip {
namespace {

template <typename T>
void Put(std::span<std::uint8_t> buffer, std::size_t offset, T value) {
  std::memcpy(buffer.data() + offset, &value, sizeof value);  // little-endian, as Windows
}

}  // namespace

void WriteItemRecord(std::span<std::uint8_t> buffer, ItemLayout layout,
                     std::uint64_t remoteAddress) {
  constexpr std::uint32_t kTextWanted = 1;  // LVIF_TEXT
  const std::uint64_t text = remoteAddress + kItemTextOffset;
  Put<std::uint32_t>(buffer, 0, kTextWanted);
  Put<std::int32_t>(buffer, 4, 0);  // item: the message's wParam names it
  Put<std::int32_t>(buffer, 8, 0);  // sub-item
  if (layout == ItemLayout::Bits32) {
    Put<std::uint32_t>(buffer, 20, static_cast<std::uint32_t>(text));
    Put<std::int32_t>(buffer, 24, kItemTextCapacity);
  } else {
    // The whole address: a 64-bit process may place the buffer above 4 GiB.
    Put<std::uint64_t>(buffer, 24, text);
    Put<std::int32_t>(buffer, 32, kItemTextCapacity);
  }
}

}  // namespace glimtip
