/*
 * Replaces the desktop shell for tests: opening, starting and revealing are noted in the loop
 * state, and questions are answered from values set there beforehand. Those functions need an
 * Application. Folder paths, environment expansion, local time and tree deletion use the real
 * system instead and work without one.
 */
#include "platform/shell_services.h"

#include <unistd.h>

#include <chrono>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ctime>
#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/headless/loop_state.h"

namespace qlm::platform {

void ShellOpen(WindowId, std::string_view target, std::string_view parameters) {
  headless::Loop().shellOpened.emplace_back(std::string(target), std::string(parameters));
}

bool StartProgram(WindowId, std::string_view program, std::string_view parameters, bool elevated) {
  headless::Loop().started.push_back({std::string(program), std::string(parameters), elevated});
  // The request is recorded even when the answer is false.
  return headless::Loop().startAnswer;
}

Installation InstalledAs(std::string_view) {
  return headless::Loop().installation;
}

void RevealInFolder(WindowId, std::string_view path) {
  headless::Loop().revealed.emplace_back(path);
}

std::optional<std::string> BrowseForFolder(WindowId, std::string_view, std::string_view) {
  // The answer is not used up: repeated calls get the same folder until it is changed.
  return headless::Loop().browseAnswer;
}

// A variable that is set but empty counts as missing. With neither variable usable the result is
// empty.
std::string RoamingAppDataFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  return {};
}

std::string ProgramFilePath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink does not write a terminating zero, so the length comes from its return value; failure
  // gives an empty string.
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Replaces %NAME% pairs from left to right. With HOME=/u, "%HOME%/x" becomes "/u/x"; a lone
// percent sign, as in "50%", ends the search and is copied with the rest.
std::optional<std::string> ExpandEnvironmentText(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('%', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::string name(text.substr(open + 1, close - open - 1));
    // An empty name, written "%%", is not looked up and keeps both signs.
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value) {
      out += value;
      // Scanning resumes after the inserted value, so percent signs inside it are not expanded
      // again.
      i = close + 1;
    } else {
      out.append(text.substr(open, close - open + 1));  // undefined: kept as written
      i = close + 1;
    }
  }
  out.append(text.substr(i));
  return out;
}

OsVersion SystemVersion() {
  return {headless::Loop().osMajor, headless::Loop().osMinor};
}

NumberSeparators UserNumberSeparators() {
  return {};
}

LocalTime LocalTimeNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,          tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     static_cast<int>(ms)};
}

void DeleteTreeSilently(std::string_view folder) {
  std::error_code ec;
  // The error_code overload reports failure through `ec` rather than throwing, and the result is
  // dropped.
  std::filesystem::remove_all(std::filesystem::path(std::string(folder)), ec);
}

namespace headless {

const std::vector<std::pair<std::string, std::string>>& ShellOpened() {
  return Loop().shellOpened;
}
const std::vector<StartedProgram>& Started() {
  return Loop().started;
}
void SetStartAnswer(bool started) {
  Loop().startAnswer = started;
}
void SetInstallation(Installation installation) {
  Loop().installation = installation;
}
const std::vector<std::string>& Revealed() {
  return Loop().revealed;
}
void SetSystemVersion(unsigned major, unsigned minor) {
  Loop().osMajor = major;
  Loop().osMinor = minor;
}
void SetBrowseAnswer(std::optional<std::string> folder) {
  Loop().browseAnswer = std::move(folder);
}
const std::vector<WindowId>& RaisedWindows() {
  return Loop().raised;
}

}  // namespace headless
}  // namespace qlm::platform
