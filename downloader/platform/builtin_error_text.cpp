/*
 * Turns a fixed set of Internet error numbers into English texts through one switch, so the
 * wording depends neither on the system's message tables nor on its language.
 */
#include "platform/error_text.h"

namespace qlm::platform {

std::string BuiltInInternetMessage(int code) {
  switch (code) {
    case 12002:
      return "The operation timed out";
    case 12004:
      return "An internal error occurred";
    case 12005:
      return "The URL is invalid";
    case 12006:
      return "The URL does not use a recognized protocol";
    case 12007:
      return "The server name or address could not be resolved";
    case 12017:
      return "The operation was canceled";
    case 12029:
      return "A connection with the server could not be established";
    case 12030:
      return "The connection with the server was terminated abnormally";
    case 12031:
      return "The connection with the server was reset";
    case 12152:
      return "The server returned an invalid or unrecognized response";
    case 12156:
      return "The redirection failed";
    case 12157:
      return "An error occurred in the secure channel support";
    // Any other number gives an empty string rather than a generic text, so a caller can test for
    // "no message": 12002 has a text, 12003 has none.
    default:
      return {};
  }
}

}  // namespace qlm::platform
