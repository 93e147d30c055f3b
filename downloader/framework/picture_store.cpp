/*
 * Keeps decoded pictures in a map by name, where storing under a name already there replaces its
 * picture.
 */
#include "framework/picture_store.h"

#include "gfx/picture.h"

namespace qlm::fw {

void PictureStore::Put(std::string name, gfx::Bitmap32 picture) {
  pictures_[std::move(name)] = std::move(picture);
}

bool PictureStore::PutEncoded(std::string name, std::string_view bytes) {
  auto picture =
      gfx::DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!picture) return false;
  Put(std::move(name), std::move(*picture));
  return true;
}

const gfx::Bitmap32* PictureStore::Get(std::string_view name) const {
  // Map nodes stay put, so the pointer survives later insertions of other names.
  const auto it = pictures_.find(name);
  return it == pictures_.end() ? nullptr : &it->second;
}

}  // namespace qlm::fw
