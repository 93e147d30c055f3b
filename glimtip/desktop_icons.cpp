/*
 * Finds a desktop icon by its label and returns its position by questioning a list view that
 * belongs to another process. FindDesktopIcon asks for the item count, reads the texts one by one
 * and fetches the position of the first match. Each read opens the owning process, allocates a
 * buffer there, sends a message carrying that buffer's address and copies the answer back. Text
 * requests also depend on whether that process is 32-bit or 64-bit, since the record holds a
 * pointer.
 */
#include "desktop_icons.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "remote_memory.h"

namespace glimtip {
namespace {

constexpr std::size_t kCopyBytes = 1024;  // both ways; the page-sized buffers hold it

BOOL CALLBACK CollectListView(HWND top, LPARAM found) {
  if (HWND view = FindWindowExW(top, nullptr, L"SHELLDLL_DefView", nullptr))
    if (HWND list = FindWindowExW(view, nullptr, L"SysListView32", nullptr))
      *reinterpret_cast<HWND*>(found) = list;
  return TRUE;  // the last one enumerated wins
}

HMODULE Kernel32() {
  HMODULE module = GetModuleHandleW(L"KERNEL32.DLL");
  return module ? module : LoadLibraryW(L"KERNEL32.DLL");
}

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);

// Looks the function up at run time, so the program still loads where kernel32 does not export it;
// callers treat null as a plain "no".
template <typename Fn>
Fn Kernel32Function(const char* name) {
  HMODULE module = Kernel32();
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

bool Windows64Bit() {
  auto getNativeSystemInfo = Kernel32Function<GetNativeSystemInfoFn>("GetNativeSystemInfo");
  if (!getNativeSystemInfo) return false;
  SYSTEM_INFO info{};
  getNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

bool IsWow64(HANDLE process) {
  auto isWow64Process = Kernel32Function<IsWow64ProcessFn>("IsWow64Process");
  BOOL wow = FALSE;
  return isWow64Process && isWow64Process(process, &wow) && wow;
}

}  // namespace

HWND FindDesktopListView() {
  HWND list = nullptr;
  EnumWindows(CollectListView, reinterpret_cast<LPARAM>(&list));
  return list;
}

bool IsWow64On64BitWindows() {
  if (!Kernel32Function<IsWow64ProcessFn>("IsWow64Process")) return false;
  if (!IsWow64(GetCurrentProcess())) return false;
  return Windows64Bit();
}

ItemLayout ItemLayoutOf(HANDLE listOwner) {
  if constexpr (sizeof(void*) == 4) {
    // A 32-bit reader: Explorer is 64-bit exactly on 64-bit Windows.
    return IsWow64On64BitWindows() ? ItemLayout::Bits64 : ItemLayout::Bits32;
  } else {
    // A 64-bit reader runs on 64-bit Windows; the list's process may still be a 32-bit one.
    return Windows64Bit() && !IsWow64(listOwner) ? ItemLayout::Bits64 : ItemLayout::Bits32;
  }
}

std::wstring ReadItemText(HWND list, int index) {
  ProcessHandle process(list);
  if (!process) return {};
  // Declared after process, so it is destroyed first and frees its memory while the handle is
  // still open.
  RemoteBuffer remote(process.get(), kItemBufferSize);
  if (!remote) return {};
  // The zeros are sent along with the record, so the text area starts out empty on both sides. The
  // useful part is 52 + 100 * 2 = 252 bytes, well inside the 1024 copied.
  std::vector<std::uint8_t> local(4096, 0);
  WriteItemRecord(local, ItemLayoutOf(process.get()), remote.Address());
  const std::span<std::uint8_t> copied(local.data(), kCopyBytes);
  if (!remote.Write(copied)) return {};
  // SendMessageW returns only after the list view has handled the message, so the buffer can be
  // read straight afterwards.
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), remote.AsParam());
  if (!remote.Read(copied)) return {};
  std::wstring text;
  // Stops after 99 characters even if no zero turns up; the last one read, at i = 98, sits at
  // bytes 248 and 249.
  for (std::size_t i = 0; i < kItemTextCapacity - 1; ++i) {
    wchar_t c = 0;
    std::memcpy(&c, local.data() + kItemTextOffset + i * sizeof c, sizeof c);
    if (c == 0) break;
    text += c;
  }
  return text;
}

std::optional<POINT> ReadItemPosition(HWND list, int index) {
  ProcessHandle process(list);
  if (!process) return std::nullopt;
  // A POINT is two 32-bit integers in both 32-bit and 64-bit processes, so 8 bytes suffice and no
  // layout has to be chosen.
  RemoteBuffer remote(process.get(), 8);
  if (!remote) return std::nullopt;
  SendMessageW(list, LVM_GETITEMPOSITION, static_cast<WPARAM>(index), remote.AsParam());
  std::uint8_t bytes[8] = {};
  if (!remote.Read(bytes)) return std::nullopt;
  std::int32_t x = 0, y = 0;
  std::memcpy(&x, bytes, 4);
  std::memcpy(&y, bytes + 4, 4);
  return POINT{x, y};
}

std::optional<POINT> FindDesktopIcon(std::wstring_view label) {
  HWND list = FindDesktopListView();
  const LRESULT count = list ? SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : 0;
  for (int i = 0; i < count; ++i)
    if (ReadItemText(list, i) == label) return ReadItemPosition(list, i);
  return std::nullopt;
}

}  // namespace glimtip
