// Message texts for error numbers: the Internet library's and the system's tables.
#pragma once

#include <string>

namespace qlm::platform {

// The Internet library's text for `code`, else the system's; "" when neither knows it.
std::string InternetMessageText(int code);
// The system's message for an error number ("" when it has none).
std::string SystemErrorMessage(int code);
// Our own texts for the Internet error numbers the HTTP client produces (a fallback for
// systems whose tables lack them); "" for other numbers.
std::string BuiltInInternetMessage(int code);

}  // namespace qlm::platform
