// Pictures kept by name for the forms (skin parts, icons), loaded once.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "gfx/bitmap32.h"

namespace qlm::fw {

class PictureStore {
 public:
  void Put(std::string name, gfx::Bitmap32 picture);
  // Decodes PNG or JPEG bytes under `name`; false (and nothing stored) when they are broken.
  bool PutEncoded(std::string name, std::string_view bytes);
  const gfx::Bitmap32* Get(std::string_view name) const;  // null when unknown
  std::size_t Count() const { return pictures_.size(); }

 private:
  std::map<std::string, gfx::Bitmap32, std::less<>> pictures_;
};

}  // namespace qlm::fw
