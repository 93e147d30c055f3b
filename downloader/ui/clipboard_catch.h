// Which copied watch addresses are worth asking about: each address once per run, never one
// the program copied itself, never one already in the download list.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qlm::ui {

class ClipboardCatch {
 public:
  // The addresses of a new clipboard text to offer. Every address seen here is remembered,
  // also those of the program's own copies, so none of them asks again.
  std::vector<std::string> Offer(const std::optional<std::string>& text, bool copiedByProgram,
                                 const std::function<bool(std::string_view)>& alreadyListed);

 private:
  std::set<std::string, std::less<>> seen_;
};

}  // namespace qlm::ui
