#include "shell/language.h"

#include <array>

#include "base/files.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "platform/process.h"
#include "platform/system_files.h"
#include "shell/message_template.h"
#include "shell/public_funs.h"

namespace qlm {
namespace {

struct LanguageState {
  std::string currentFile;
  std::optional<IniFile> cache;
};

LanguageState& State() {
  static LanguageState state;
  return state;
}

struct CharsetName {
  std::string_view name;
  std::uint8_t value;
};

// The names the font character sets go by, with their numbers.
constexpr std::array<CharsetName, 18> kCharsets = {{
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},
    {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},
    {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},
    {"TURKISH_CHARSET", 162},
    {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},
    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},
    {"EASTEUROPE_CHARSET", 238},
}};

struct ErrorEntry {
  std::string_view engineText;
  std::string_view key;
  std::string_view defaultText;
};

// The downloader's and the job's own texts, "%1".."%9" standing for what varies (numbers, a
// file name, a system message). The default is the engine's text itself.
constexpr std::array<ErrorEntry, 31> kEngineTexts = {{
    {"The connection closed after %1 of %2 bytes.", "ConnectionClosedOf", ""},
    {"The connection closed after %1 bytes.", "ConnectionClosed", ""},
    {"The stream ended after %1 of %2 bytes.", "StreamEndedOf", ""},
    {"The stream ended after %1 bytes.", "StreamEnded", ""},
    {"The server's data changed.", "ServerDataChanged", ""},
    {"Cannot write the data file: %1", "CannotWriteData", ""},  // in lists of earlier runs
    // The specific reasons first: the last one takes any.
    {"Cannot write to %1: the folder does not exist and cannot be made. Choose another folder.",
     "CannotWriteNoFolder", ""},
    {"Cannot write to %1: the folder is read-only. Choose another folder.", "CannotWriteReadOnly",
     ""},
    {"Cannot write to %1: the disk is full. Free some space, then try again.",
     "CannotWriteDiskFull", ""},
    {"Cannot write to %1: %2.", "CannotWriteTo", ""},
    {"The HTTP client could not be created.", "NoHttpClient", ""},
    {"The HTTP client failed.", "HttpClientFailed", ""},
    {"The request was cancelled.", "RequestCancelled", ""},
    {"HTTP error", "HttpError", ""},
    {"The answer of the video service could not be read.", "BadServiceAnswer", ""},
    {"The address does not name a video (it has no identifier made of a video's characters).",
     "BadVideoId", ""},
    {"The finished download could not be moved to \"%1\"; its data stays in \"%2\".",
     "CannotMoveFile", ""},
    // Reason phrases of the HTTP statuses a video service answers with.
    {"Bad Request", "Http400", ""},
    {"Unauthorized", "Http401", ""},
    {"Forbidden", "Http403", ""},
    {"Not Found", "Http404", ""},
    {"Proxy Authentication Required", "Http407", ""},
    {"Request Timeout", "Http408", ""},
    {"Gone", "Http410", ""},
    {"Range Not Satisfiable", "Http416", ""},
    {"Requested Range Not Satisfiable", "Http416", ""},
    {"Too Many Requests", "Http429", ""},
    {"Internal Server Error", "Http500", ""},
    {"Bad Gateway", "Http502", ""},
    {"Service Unavailable", "Http503", ""},
    {"Gateway Timeout", "Http504", ""},
}};

// These texts are compared whole, without gaps. A default may be worded differently from the
// engine's text, as in the work thread entry, so the wording changes even when no language file is
// loaded.
constexpr std::array<ErrorEntry, 6> kErrorTable = {{
    {"Fail to login.", "FailLogin", "Fail to login."},
    {"Can not create work thread.", "FailCreateThread", "Fail to create work thread."},
    {"Can not create download object.", "FailToStartDownload", "Can not create download object."},
    {"Fail to get search data.", "FailSearch", "Fail to get search data"},
    {"Download time out.", "DownLoadTimeOut", "Download time out."},
    {"Can not get video info.", "FailGetVideoInfo", "Can not get video info."},
}};

// While the cache is empty each call tries the file again, so one that appears later is picked up.
// Null means no file could be read; a returned pointer holds until the next ReloadLanguageFile.
const IniFile* Cache() {
  LanguageState& s = State();
  if (!s.cache) ReloadLanguageFile();
  return s.cache ? &*s.cache : nullptr;
}

}  // namespace

const std::string& CurrentLanguageFile() {
  return State().currentFile;
}

// Leaves the cache alone: once a file is cached, lookups go on answering from it until
// ReloadLanguageFile runs.
void SetCurrentLanguageFile(std::string_view path) {
  State().currentFile = std::string(path);
}

void ReloadLanguageFile() {
  LanguageState& s = State();
  // Dropped before the checks, so that a missing or unreadable file leaves no texts of the former
  // language behind.
  s.cache.reset();
  if (s.currentFile.empty() || !FileExists(s.currentFile)) return;
  IniFile ini;
  if (ini.Load(s.currentFile)) s.cache = std::move(ini);
}

std::string ReadLanguageText(std::string_view section, std::string_view key,
                             std::string_view defaultText) {
  if (section.empty() || key.empty()) return std::string(defaultText);
  if (const IniFile* ini = Cache())
    if (auto v = ini->Read(section, key)) return std::move(*v);
  return std::string(defaultText);
}

std::string LanguageFontName() {
  return ReadLanguageText("Translation", "DefaultFont", "Tahoma");
}

int LanguageFontSize() {
  const IniFile* ini = Cache();
  if (!ini) return 8;
  const auto v = ParseInteger(ini->ReadString("Translation", "DefaultFontSize", "8"));
  // Accepts 1 to 999; zero, negative or unparsable sizes give 8.
  return v && *v > 0 && *v < 1000 ? static_cast<int>(*v) : 8;
}

// The fallbacks differ: no language file gives 1, a file without the key counts as ANSI_CHARSET
// and gives 0, and an unknown name gives 1.
std::uint8_t LanguageCharset() {
  const IniFile* ini = Cache();
  if (!ini) return kDefaultCharset;
  return CharsetFromName(ini->ReadString("Translation", "DefaultCharSet", "ANSI_CHARSET"))
      .value_or(kDefaultCharset);
}

std::optional<std::uint8_t> CharsetFromName(std::string_view name) {
  for (const CharsetName& c : kCharsets)
    if (SameTextNoCase(c.name, name)) return c.value;
  return std::nullopt;
}

std::string ErrorMessageText(std::string_view text) {
  for (const ErrorEntry& e : kErrorTable)
    if (text == e.engineText) return ReadLanguageText("Message", e.key, e.defaultText);
  // The first template that fits wins, so the "of" forms must stand before the shorter ones: "The
  // connection closed after 5 of 10 bytes." would also fit "The connection closed after %1 bytes."
  // with "5 of 10" as %1. Values are kept by gap number, which lets a translation put %2 before
  // %1.
  for (const ErrorEntry& e : kEngineTexts)
    if (const auto values = MatchTemplate(e.engineText, text))
      return FillTemplate(ReadLanguageText("Message", e.key, e.engineText), *values);
  return std::string(text);
}

std::string LanguageFilePath(std::string_view appPath, std::string_view baseName) {
  return std::string(appPath) + "Languages" + PathSeparator() + std::string(baseName) + ".ini";
}

std::vector<std::string> EnumerateLanguages(std::string_view appPath) {
  std::vector<std::string> names;
  for (std::string& file : platform::ListFolder(std::string(appPath) + "Languages", ".ini")) {
    // Cuts the ".ini" that ListFolder was asked for: "German.ini" goes from 10 characters to 6.
    // The subtraction is unsigned, so it relies on names of at least four characters.
    file.resize(file.size() - 4);
    names.push_back(std::move(file));
  }
  return names;
}

std::string NativeLanguageName(std::string_view appPath, std::string_view baseName) {
  const std::string path = LanguageFilePath(appPath, baseName);
  if (!FileExistsEx(path)) return std::string(baseName);
  // Read straight from the file, not through the cache.
  IniFile ini;
  // The cache holds the current language alone, and loading into a local store leaves it
  // undisturbed while other languages are looked at.
  ini.Load(path);
  return ini.ReadString("Lang", "NativeLanguage", baseName);
}

void LoadLanguage(TDownloadConfig& config, std::string_view baseName, const LanguageHooks& hooks) {
  config.LanguageFile = LanguageFilePath(config.AppPath, baseName);
  if (FileExistsEx(config.LanguageFile)) {
    SetCurrentLanguageFile(config.LanguageFile);
    config.Language = std::string(baseName);
  } else {
    // On this path config.Language keeps its earlier value and config.LanguageFile the path that
    // was asked for; only the current file moves to English.
    SetCurrentLanguageFile(LanguageFilePath(config.AppPath, "English"));
    if (!FileExistsEx(CurrentLanguageFile())) {
      if (hooks.showFatalError)
        hooks.showFatalError(std::string(kLanguageFatalText), std::string(kLanguageFatalCaption));
      if (hooks.exitProcess)
        hooks.exitProcess(0);
      else
        platform::ExitProcessNow(0);
      // An exitProcess hook may return, unlike a real process end; stopping here keeps the reload
      // and the translation pass from running.
      return;
    }
  }
  // Has to come before translateAll, whose lookups would otherwise still find the former
  // language's cached texts.
  ReloadLanguageFile();
  if (hooks.translateAll) hooks.translateAll();
}

}  // namespace qlm
