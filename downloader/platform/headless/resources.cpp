/*
 * Loads a resource as the raw bytes of a file in the resource folder, trying the picture extension
 * before the data one.
 */
#include "platform/resources.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace qlm::platform {

std::optional<std::string> ResourceBytes(std::string_view name) {
  // FORM_SKIN -> <art folder>/form_skin.png (pictures) or .bin (other data)
  std::string file;
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  for (char c : name) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::ifstream in(std::string(QLM_RESOURCE_DIR) + "/" + file + ".png", std::ios::binary);
  if (!in) in.open(std::string(QLM_RESOURCE_DIR) + "/" + file + ".bin", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace qlm::platform
