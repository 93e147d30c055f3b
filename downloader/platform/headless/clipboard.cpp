#include "platform/clipboard.h"

#include "platform/headless/loop_state.h"

namespace qlm::platform {

std::optional<std::string> GetClipboardText() {
  return headless::Loop().clipboard;
}

bool SetClipboardText(std::string_view utf8) {
  headless::Loop().clipboard = std::string(utf8);
  return true;
}

}  // namespace qlm::platform
