#include "platform/file_system.h"

#include <windows.h>

#include <vector>

#include "platform/win32/handle.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

using win32::UniqueHandle;
using win32::WidePath;

char PathSeparator() {
  return '\\';
}

bool FileExists(std::string_view path) {
  const DWORD a = GetFileAttributesW(WidePath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::string_view path) {
  const DWORD a = GetFileAttributesW(WidePath(path).c_str());
  // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set, so a missing path
  // would look like a directory.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::int64_t> FileSize(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &d) ||
      (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  // A high part of 1 and a low part of 5 make 4,294,967,301 bytes.
  return (static_cast<std::int64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

bool RemoveFile(std::string_view path) {
  return DeleteFileW(WidePath(path).c_str()) != 0;
}

bool MoveFileReplacing(std::string_view from, std::string_view to) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool CreateDirectories(std::string_view path) {
  std::wstring w = WidePath(path);
  while (!w.empty() && (w.back() == L'\\' || w.back() == L'/')) w.pop_back();
  if (w.empty()) return false;
  const DWORD a = GetFileAttributesW(w.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const auto cut = w.find_last_of(L"\\/");
  // Creates missing parents first, from the outside in. The recursion ends at an existing path or
  // below a drive: for `C:\data` the cut is at 2, right after the colon, so no parent is made.
  if (cut != std::wstring::npos && cut > 0 && w[cut - 1] != L':')
    CreateDirectories(win32::Narrow(w.substr(0, cut)));
  // The result is ignored because another process may create the folder first; the check below
  // decides.
  CreateDirectoryW(w.c_str(), nullptr);
  return DirectoryExists(path);
}

bool CreateNewFile(std::string_view path) {
  // CREATE_NEW tests and creates in one step, so of two callers racing for a name only one gets
  // true.
  UniqueHandle h(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(h);
}

std::optional<std::string> ReadWholeFile(std::string_view path, std::int64_t maxBytes) {
  UniqueHandle h(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size) || size.QuadPart > maxBytes) return std::nullopt;
  std::string data(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    DWORD n = 0;
    // ReadFile counts in 32 bits, so 2.5 GiB is asked for as 1, 1 and 0.5 GiB.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - got, 1u << 30));
    if (!ReadFile(h.get(), data.data() + got, want, &n, nullptr) || n == 0) break;
    got += n;
  }
  // Drops the zero-filled tail if the file shrank after its size was taken.
  data.resize(got);
  return data;
}

std::optional<std::string> ReadFileRange(std::string_view path, std::int64_t offset,
                                         std::size_t size) {
  UniqueHandle h(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  if (!h || offset < 0 || !SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN)) return std::nullopt;
  std::string data(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    if (!ReadFile(h.get(), data.data() + got, want, &n, nullptr)) return std::nullopt;
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  return data;
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  // CREATE_ALWAYS empties an existing file at once, so a false return further down can leave it
  // cut short.
  UniqueHandle h(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!WriteFile(h.get(), bytes.data() + done, want, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return FlushFileBuffers(h.get()) != 0;
}

}  // namespace qlm::platform

namespace qlm::platform {
namespace {

// A FindFirstFileW search, closed with FindClose.
class FindHandle {
 public:
  explicit FindHandle(HANDLE h) : h_(h) {}
  ~FindHandle() {
    if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

}  // namespace

std::vector<std::string> FileNamesEndingWith(std::string_view folder, std::string_view suffix) {
  std::vector<std::string> out;
  std::string pattern(folder);
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  const std::wstring tail = win32::Wide(suffix);
  WIN32_FIND_DATAW found{};
  const FindHandle find(FindFirstFileW(WidePath(pattern).c_str(), &found));
  if (!find.Valid()) return out;
  // FindFirstFileW has already filled in the first entry, so the loop fetches the next one at its
  // end.
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring_view name(found.cFileName);
    // The length test keeps the offset from wrapping. The comparison ignores case by ordinal
    // rules: `Report.TMP` with the suffix `.tmp` is compared from offset 6 and matches.
    if (name.size() >= tail.size() &&
        CompareStringOrdinal(name.data() + (name.size() - tail.size()),
                             static_cast<int>(tail.size()), tail.c_str(),
                             static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL)
      out.push_back(win32::Narrow(name));
  } while (FindNextFileW(find.get(), &found));
  return out;
}

}  // namespace qlm::platform
