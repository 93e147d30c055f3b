/*
 * Turns numeric error codes into message text. InternetMessageText tries wininet's message table,
 * then the system's, then the built-in texts, moving on while the text is empty;
 * SystemErrorMessage asks the system alone and may return an empty string.
 */
#include "platform/error_text.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace qlm::platform {
namespace {

// The system allocates the buffer, so it is freed here after copying. Inserts such as %1 stay as
// they are, since no arguments are passed.
std::string Format(DWORD flags, HMODULE module, int code) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, module,
                     static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n > 0 && buffer) text = win32::Narrow(std::wstring_view(buffer, n));
  if (buffer) LocalFree(buffer);
  return text;
}

}  // namespace

std::string InternetMessageText(int code) {
  std::string text;
  if (HMODULE wininet = LoadLibraryExW(L"wininet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    text = Format(FORMAT_MESSAGE_FROM_HMODULE, wininet, code);
    FreeLibrary(wininet);
  }
  if (text.empty()) text = Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
  // Some systems (Wine among them) carry no texts for these numbers.
  if (text.empty()) text = BuiltInInternetMessage(code);
  return text;
}

std::string SystemErrorMessage(int code) {
  return Format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
}

}  // namespace qlm::platform
