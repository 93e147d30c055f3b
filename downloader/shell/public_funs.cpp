/*
 * Helpers over the platform layer that turn missing files, failed calls and empty text into plain
 * results such as false, -1 or the unchanged text. The file test takes a path as the process sees
 * it first and, in a WOW64 process, looks again with redirection off. Opening in the shell and
 * recognising a web address share one scheme test, so both agree on what starts an address. No
 * function keeps data of its own between calls.
 */
#include "shell/public_funs.h"

#include "base/ascii.h"
#include "base/files.h"
#include "base/regex.h"
#include "base/text.h"
#include "platform/process.h"
#include "platform/shell_services.h"
#include "platform/system_files.h"

namespace qlm {
namespace {

// The second look is made only under WOW64. `off` is still alive while the return value is
// computed, so redirection is off for just that one test.
bool ExistsEitherWay(const std::string& path) {
  if (platform::PathExists(path)) return true;
  if (!platform::IsWow64()) return false;
  platform::FsRedirectionOff off;
  return platform::PathExists(path);
}

// A dot counts only after the last separator or colon: in "C:\app.v2\tool" the last dot is at 6
// and the last separator at 9, so there is no extension.
bool HasExtension(std::string_view path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  const auto sep = path.find_last_of("\\/:");
  return sep == std::string_view::npos || dot > sep;
}

bool HasWebScheme(std::string_view text) {
  const std::string lower = ToLowerText(text.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

// An invalid pattern gives false just as a failed search does, so callers cannot tell the two
// apart.
bool MatchesPattern(std::string_view pattern, std::string_view text) {
  RegexOptions options;
  options.caseInsensitive = true;
  Regex re(pattern, options);
  return re.IsValid() && re.Exec(text);
}

bool FileExistsEx(std::string_view path) {
  if (path.empty()) return false;
  const std::string p(path);
  if (ExistsEitherWay(p)) return true;
  if (HasExtension(p)) return false;
  for (const char* ext : {".exe", ".com", ".bat", ".cmd", ".dll"})
    if (ExistsEitherWay(p + ext)) return true;
  return false;
}

bool ForceDeleteFile(std::string_view path) {
  if (!platform::PathExists(path)) return true;
  // The attributes go first because Windows refuses to delete a read-only file.
  platform::ClearFileAttributes(path);
  return platform::NativeDeleteFile(path);
}

std::int64_t FileSize64(std::string_view name) {
  return platform::FindEntrySize(name).value_or(-1);
}

std::string IncludeBackslash(std::string_view path) {
  if (path.empty()) return {};
  std::string out(path);
  // back() needs a non-empty string, which the early return guarantees.
  if (!IsPathSeparator(out.back())) out += PathSeparator();
  return out;
}

std::string ExpandEnvText(std::string_view text) {
  return platform::ExpandEnvironmentText(text).value_or(std::string(text));
}

bool DeleteOnReboot(std::string_view path) {
  return platform::PathExists(path) && platform::ScheduleDeleteOnReboot(path);
}

std::string ProgramFolder() {
  return FolderOf(platform::ProgramFilePath());
}

std::string AppDataFolder() {
  return IncludeBackslash(platform::RoamingAppDataFolder());
}

void ReadFixedVersionInfo(std::string_view file, TFixedFileInfo& d) {
  const auto w = platform::ReadFixedFileInfo(file);
  if (!w) return;
  // The values are assigned by position, so the fields of TFixedFileInfo must keep the order of
  // the eleven words.
  d = {(*w)[0], (*w)[1], (*w)[2], (*w)[3], (*w)[4], (*w)[5],
       (*w)[6], (*w)[7], (*w)[8], (*w)[9], (*w)[10]};
}

bool BrowseForFolder(platform::WindowId owner, std::string_view title, std::string_view root,
                     std::string& chosenPath) {
  auto path = platform::BrowseForFolder(owner, title, root);
  if (!path) return false;
  chosenPath = std::move(*path);
  return true;
}

bool EnablePrivilege(std::string_view name) {
  return platform::EnablePrivilege(name);
}

void TrimWorkingSet() {
  // The result is ignored: the working set is emptied with or without the privilege.
  EnablePrivilege("SeDebugPrivilege");
  platform::EmptyWorkingSet();
}

void OpenInShell(platform::WindowId owner, std::string_view text) {
  if (TrimBlanks(text).empty()) return;
  const platform::OsVersion v = platform::SystemVersion();
  // Only an address goes to the browser; a path that merely contains "http" is no address.
  if (v.major == 6 && v.minor > 1 && HasWebScheme(text))
    platform::ShellOpen(owner, "IExplore.EXE", text);
  else
    platform::ShellOpen(owner, text);
}

bool IsWebAddress(std::string_view text) {
  if (!HasWebScheme(text)) return false;
  const std::string lower = ToLowerText(text.substr(0, 8));
  const std::size_t hostStart = lower.starts_with("https://") ? 8 : 7;
  if (text.size() <= hostStart) return false;
  // Without the cast, UTF-8 bytes above 127 would be negative where char is signed and would be
  // refused as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 32 || c == '"') return false;
  return true;
}

}  // namespace qlm
