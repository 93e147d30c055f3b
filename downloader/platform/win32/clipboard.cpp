/*
 * Reads and replaces the clipboard's Unicode text, and tells whether this program put the current
 * content there. Both text calls hold the clipboard through ClipboardLock, whose destructor closes
 * it on every return path. Opening it with the application's window makes that window the owner
 * once EmptyClipboard runs, and ClipboardSetByThisProgram relies on this by comparing the owner's
 * process with its own.
 */
#include "platform/clipboard.h"

#include <windows.h>

#include "platform/single_instance.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/wide.h"

namespace qlm::platform {
namespace {

// Holds the clipboard open; another program may hold it for a moment, so retry briefly.
class ClipboardLock {
 public:
  ClipboardLock() {
    for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
      // Opened with a window of ours, so that the clipboard's owner tells our copies apart.
      open_ = OpenClipboard(reinterpret_cast<HWND>(ApplicationWindow())) != 0;
      if (!open_) Sleep(10);
    }
  }
  ~ClipboardLock() {
    if (open_) CloseClipboard();
  }
  ClipboardLock(const ClipboardLock&) = delete;
  ClipboardLock& operator=(const ClipboardLock&) = delete;
  bool Open() const { return open_; }

 private:
  bool open_ = false;
};

}  // namespace

std::optional<std::string> GetClipboardText() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  ClipboardLock clip;
  if (!clip.Open()) return std::nullopt;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  // Declared after `clip`, so it is destroyed first and the memory is unlocked before the
  // clipboard closes.
  win32::GlobalLockGuard lock(data);
  if (!lock.Get()) return std::nullopt;
  const auto* text = static_cast<const wchar_t*>(lock.Get());
  // The block's size bounds the scan in case the text has no terminator: 10 bytes allow at most 5
  // characters.
  const SIZE_T maxChars = GlobalSize(data) / sizeof(wchar_t);
  SIZE_T n = 0;
  while (n < maxChars && text[n]) ++n;
  return win32::Narrow(std::wstring_view(text, n));
}

bool SetClipboardText(std::string_view utf8) {
  const std::wstring w = win32::Wide(utf8);
  ClipboardLock clip;
  if (!clip.Open() || !EmptyClipboard()) return false;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  if (!mem) return false;
  {
    // This scope ends the lock before the handle is passed on. Until SetClipboardData succeeds,
    // each failure must free `mem` here.
    win32::GlobalLockGuard lock(mem);
    if (!lock.Get()) {
      GlobalFree(mem);
      return false;
    }
    memcpy(lock.Get(), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
  }
  if (!SetClipboardData(CF_UNICODETEXT, mem)) {
    GlobalFree(mem);
    return false;
  }
  return true;  // the clipboard owns `mem` now
}

bool ClipboardSetByThisProgram() {
  const HWND owner = GetClipboardOwner();
  if (!owner) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(owner, &process);
  return process == GetCurrentProcessId();
}

}  // namespace qlm::platform
