// Stands in for a video player: registered as the program that opens ".mp4" files, it appends
// the path it was given (UTF-8, one line) to the file QLM_OPENED_LOG names. Exit code 0 when
// it was written.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t log[MAX_PATH];
  if (!GetEnvironmentVariableW(L"QLM_OPENED_LOG", log, MAX_PATH)) return 2;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 2) return 2;
  const std::string line = Utf8(argv[1]) + "\n";
  LocalFree(argv);
  FILE* file = _wfopen(log, L"ab");
  if (!file) return 1;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
