/*
 * Keeps the clipboard as an optional string in the loop state, beside a flag for whose text it is.
 * Both setters store text and flag before they notify the watchers, so a watcher reads a matching
 * pair.
 */
#include "platform/clipboard.h"

#include "platform/headless/headless.h"
#include "platform/headless/loop_state.h"

namespace qlm::platform {

std::optional<std::string> GetClipboardText() {
  return headless::Loop().clipboard;
}

bool SetClipboardText(std::string_view utf8) {
  headless::Loop().clipboard = std::string(utf8);
  headless::Loop().clipboardOurs = true;
  headless::NotifyClipboardWatchers();
  return true;
}

bool ClipboardSetByThisProgram() {
  return headless::Loop().clipboardOurs;
}

namespace headless {

// Acts as another program's copy; nullopt leaves a clipboard without text.
void SetForeignClipboardText(std::optional<std::string> text) {
  Loop().clipboard = std::move(text);
  Loop().clipboardOurs = false;
  NotifyClipboardWatchers();
  RunUntilIdle();
}

}  // namespace headless
}  // namespace qlm::platform
