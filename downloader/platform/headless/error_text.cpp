/*
 * Answers from the built-in Internet texts and the C library's strerror.
 */
#include "platform/error_text.h"

#include <cstring>

namespace qlm::platform {

std::string InternetMessageText(int code) {
  return BuiltInInternetMessage(code);
}

std::string SystemErrorMessage(int code) {
  // strerror can return a text even for numbers it does not know, so these are turned away first.
  if (code <= 0 || code >= 4096) return {};
  const char* text = std::strerror(code);
  return text ? text : "";
}

}  // namespace qlm::platform
