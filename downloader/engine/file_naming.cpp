/*
 * Turns server text and titles into file names the system accepts, and finds names that are not
 * taken. WindowsSafeName works on UTF-16 so its length limit counts the system's units, then
 * returns to UTF-8 for the device name check. UniqueTargetName supplies the numbering and the free
 * test, and FirstFreeName runs the loop over them. Nothing here creates a file or keeps state, so
 * a name found free is only held once the caller claims it.
 */
#include "engine/file_naming.h"

#include <array>

#include "base/files.h"
#include "base/text.h"

namespace qlm {
namespace {

constexpr std::size_t kMaxNameCharacters = 120;

bool IsDeviceName(std::string_view stem) {
  static constexpr std::array<std::string_view, 6> kPlain = {"con", "prn",    "aux",
                                                             "nul", "conin$", "conout$"};
  const std::string lower = ToLowerText(stem);
  for (std::string_view d : kPlain)
    if (lower == d) return true;
  if (!lower.starts_with("com") && !lower.starts_with("lpt")) return false;
  // The prefix test above guarantees three bytes, so substr(3) cannot throw; a bare "com" leaves
  // "" and is no device.
  const std::string_view digit = std::string_view(lower).substr(3);
  // COM1-COM9 and the superscript ones (COM¹, COM², COM³), likewise LPT.
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// Cuts UTF-16 text to at most `units`, never between the halves of a surrogate pair.
std::u16string CutAtCharacter(const std::u16string& s, std::size_t units) {
  if (s.size() <= units) return s;
  // A high surrogate as the last kept unit would lose its low half, so the cut moves one unit
  // back.
  if (units > 0 && s[units - 1] >= 0xD800 && s[units - 1] <= 0xDBFF) --units;
  return s.substr(0, units);
}

}  // namespace

std::string LastPathComponent(std::string_view name) {
  const auto cut = name.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::string WindowsSafeName(std::string_view name) {
  std::u16string w = Utf8ToUtf16(name);
  std::u16string out;
  for (char16_t c : w) {
    // Dropped, not replaced: "a/b" becomes "ab", and a name made only of these ends up empty.
    if (c < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'/' || c == u'\\' ||
        c == u'|' || c == u'?' || c == u'*')
      continue;
    out += c;
  }
  if (out.size() > kMaxNameCharacters) {
    // Keep the extension when there is a short one.
    const auto dot = out.rfind(u'.');
    // The count includes the dot, so at most five units may follow it. With 130 units ending in
    // ".webm", 115 are kept and the 5 of the extension added, 120 in all.
    const std::u16string ext =
        dot != std::u16string::npos && out.size() - dot <= 6 ? out.substr(dot) : std::u16string();
    out = CutAtCharacter(out, kMaxNameCharacters - ext.size()) + ext;
  }
  while (!out.empty() && (out.back() == u'.' || out.back() == u' ')) out.pop_back();
  while (!out.empty() && out.front() == u' ') out.erase(0, 1);
  std::string result = Utf16ToUtf8(out);
  // The system ignores blanks and dots after a device name: "CON .mp4" is CON.
  std::string_view stem = std::string_view(result).substr(0, result.find('.'));
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.remove_suffix(1);
  // The stem ends at the first dot, so "con.tar.gz" becomes "con_.tar.gz" and "CON .mp4" becomes
  // "CON_ .mp4". `stem` views `result` and must not be used after this insert.
  if (IsDeviceName(stem)) result.insert(stem.size(), "_");
  return result;
}

std::string ExtensionOf(std::string_view path) {
  const std::string name = FileNameOf(path);
  const auto dot = name.rfind('.');
  // A name that is nothing but ".mp4" counts as all extension.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsVideoExtension(std::string_view extension) {
  static constexpr std::array<std::string_view, 8> kVideo = {".mp4", ".flv", ".webm", ".3gp",
                                                             ".mkv", ".m4v", ".mov",  ".avi"};
  const std::string lower = ToLowerText(extension);
  for (std::string_view v : kVideo)
    if (lower == v) return true;
  return false;
}

std::string NumberedName(std::string_view path, int n) {
  const std::size_t extension = ExtensionOf(path).size();
  // Only the file name's dot counts, so a dot in a folder's name never draws the number into the
  // path.
  const std::size_t at = path.size() - extension;
  return std::string(path.substr(0, at)) + "(" + std::to_string(n) + ")" +
         std::string(path.substr(at));
}

std::string FirstFreeName(const std::string& first,
                          const std::function<std::string(int n)>& numbered,
                          const std::function<bool(const std::string&)>& isFree, int limit) {
  if (isFree(first)) return first;
  for (int n = 1; n <= limit; ++n)
    if (std::string candidate = numbered(n); isFree(candidate)) return candidate;
  return {};
}

std::string UniqueTargetName(std::string_view fileName, std::string_view folder,
                             std::string_view safeTitle, std::string_view extension,
                             std::string_view ownDataFile) {
  // Jobs that start together must not write into one data file.
  const auto free = [ownDataFile](const std::string& path) {
    const std::string data = path + ".bkd";
    // A continued download keeps its target although its own data file exists; a finished file
    // there still blocks it.
    return !FileExists(path) && (data == ownDataFile || !FileExists(data));
  };
  // The number goes before the extension, so the shell still knows the file as a video.
  const std::string name =
      !safeTitle.empty() ? std::string(safeTitle) + std::string(extension) : FileNameOf(fileName);
  // A title's own dots are not an extension: "Part 1.5" with an empty `extension` gives "Part
  // 1.5(1)".
  const std::size_t stem =
      !safeTitle.empty() ? safeTitle.size() : name.size() - ExtensionOf(name).size();
  return FirstFreeName(
      std::string(fileName),
      [&](int n) {
        // `folder` is joined as it stands, so it must end with its separator.
        return std::string(folder) + name.substr(0, stem) + "(" + std::to_string(n) + ")" +
               name.substr(stem);
      },
      free);
}

}  // namespace qlm
