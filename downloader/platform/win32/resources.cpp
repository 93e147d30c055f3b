/*
 * Copies a raw data resource of the running program into a string. The resource memory belongs to
 * the loaded module, so it is not freed here.
 */
#include <windows.h>

#include "platform/resources.h"

#include "platform/win32/wide.h"

namespace qlm::platform {

std::optional<std::string> ResourceBytes(std::string_view name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, win32::Wide(name).c_str(), MAKEINTRESOURCEW(10));  // RCDATA
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

}  // namespace qlm::platform
