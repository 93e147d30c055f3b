// Language files: "Languages\<name>.ini" beside the program. The process-wide current
// language file and its in-memory cache, the lookups every form uses, and language switching.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/download_config.h"

namespace qlm {

// The language file in use ("" before the first LoadLanguage).
const std::string& CurrentLanguageFile();
void SetCurrentLanguageFile(std::string_view path);
// Drops the cache and reads CurrentLanguageFile again when it exists.
void ReloadLanguageFile();

// The key's text in the current language (even an empty one), else `defaultText`.
std::string ReadLanguageText(std::string_view section, std::string_view key,
                             std::string_view defaultText);
std::string LanguageFontName();  // "Tahoma" by default
int LanguageFontSize();          // 8 by default
std::uint8_t LanguageCharset();  // DEFAULT_CHARSET without a language file

inline constexpr std::uint8_t kDefaultCharset = 1;
// The character-set names of fonts ("ANSI_CHARSET", "RUSSIAN_CHARSET", ...), without case.
std::optional<std::uint8_t> CharsetFromName(std::string_view name);

// The engine's fixed English error texts turned into the current language; others unchanged.
std::string ErrorMessageText(std::string_view text);

// Base names of "Languages\*.ini" under `appPath`, in the file system's order.
std::vector<std::string> EnumerateLanguages(std::string_view appPath);
// The name a language shows in the lists: its "Lang"/"NativeLanguage", else the base name.
std::string NativeLanguageName(std::string_view appPath, std::string_view baseName);
// Full path of a language's file.
std::string LanguageFilePath(std::string_view appPath, std::string_view baseName);

// What LoadLanguage needs from the main window.
struct LanguageHooks {
  // Shows the fatal error box (text, caption) and returns when it is closed.
  std::function<void(const std::string& text, const std::string& caption)> showFatalError;
  // The translation pass over every existing form.
  std::function<void()> translateAll;
  // Ends the process (the product ends it at once with the given code).
  std::function<void(int)> exitProcess;
};

// Switches to `baseName` (falling back to English.ini; with neither, the fatal error box and
// the end of the process) and re-translates.
void LoadLanguage(TDownloadConfig& config, std::string_view baseName, const LanguageHooks& hooks);

// The fatal texts, fixed and never translated.
inline constexpr std::string_view kLanguageFatalText =
    "Can not load language file, please re-install the program to fix the issue.";
inline constexpr std::string_view kLanguageFatalCaption = "Error";

}  // namespace qlm
