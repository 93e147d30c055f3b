/*
 * Passes the addresses found in a clipboard text through a remembered set.
 */
#include "ui/clipboard_catch.h"

#include "ui/address_intake.h"

namespace qlm::ui {

std::vector<std::string> ClipboardCatch::Offer(
    const std::optional<std::string>& text, bool copiedByProgram,
    const std::function<bool(std::string_view)>& alreadyListed) {
  std::vector<std::string> out;
  if (!text) return out;
  for (std::string& url : ExtractWatchUrls(*text)) {
    // Remembered before the later tests, so one skipped as listed stays skipped afterwards.
    if (!seen_.insert(url).second || copiedByProgram) continue;
    if (alreadyListed && alreadyListed(url)) continue;
    out.push_back(std::move(url));
  }
  return out;
}

}  // namespace qlm::ui
