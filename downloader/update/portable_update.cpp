/*
 * Unpacks a release zip into a staged folder inside the program folder and, in a separate step,
 * swaps that set into place. Staging passes the archive's names through PortableFileOf, writes the
 * accepted files and finishes with a ready marker. ApplyStagedUpdate moves files only from a
 * marked set: the swap record is written first, then each old file is renamed to ".old" before the
 * new one takes its name, and a failure rolls back. The two steps share no memory, just what lies
 * on disk. RemoveReplacedFiles clears the ".old" files later, once the swap is off trial.
 */
#include "update/portable_update.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/files.h"
#include "platform/file_system.h"
#include "platform/shell_services.h"
#include "update/portable_trial.h"
#include "update/zip_reader.h"

namespace qlm::update {
namespace {

constexpr std::string_view kRoot = "Quillmar/";
constexpr std::uint64_t kMaxEntryBytes = 256u << 20;

// `app` must end in a separator, since nothing is put between it and "Update": with '\' as
// separator, "C:\Q\" gives "C:\Q\Update\staged\".
std::string StagedFolder(const std::string& app) {
  return app + "Update" + PathSeparator() + "staged" + PathSeparator();
}
void DropStaged(const std::string& app) {
  platform::DeleteTreeSilently(app + "Update" + PathSeparator() + "staged");
}
// The marker lies inside the staged folder, so DropStaged removes it together with the files it
// vouches for.
std::string ReadyMarker(const std::string& app) {
  return StagedFolder(app) + "ready";
}
// The relative '/' path as a path of this system.
std::string Native(std::string_view relative) {
  std::string out(relative);
  std::replace(out.begin(), out.end(), '/', PathSeparator());
  return out;
}
// A name Windows keeps for a device (whatever extension follows).
bool DeviceName(std::string_view stem) {
  const std::string s = AsciiLowered(stem);
  if (s == "con" || s == "prn" || s == "aux" || s == "nul") return true;
  // The length is tested before s[3] is read. "com1" and "LPT9" are device names here, "com" and
  // "com10" are not.
  return s.size() == 4 && (s.starts_with("com") || s.starts_with("lpt")) && s[3] >= '1' &&
         s[3] <= '9';
}
// The stem must be non-empty and free of dots and separators, so a name can neither climb out of
// its folder ("../x.ini") nor hide a device name before a second extension ("con.a.ini").
bool PlainName(std::string_view name, std::string_view suffix) {
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return false;
  name.remove_suffix(suffix.size());
  if (DeviceName(name)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

}  // namespace

// A list of what is accepted, compared with case: "Quillmar/Languages/German.ini" gives
// "Languages/German.ini", while "quillmar/Glimtip.exe" and "Quillmar/config.ini" give "".
std::string PortableFileOf(std::string_view zipName) {
  if (!zipName.starts_with(kRoot)) return {};
  const std::string_view rest = zipName.substr(kRoot.size());
  if (rest == "VelmoDownloader.exe" || rest == "Glimtip.exe") return std::string(rest);
  if (rest.starts_with("Languages/") && PlainName(rest.substr(10), ".ini"))
    return std::string(rest);
  return {};
}

bool FolderWritable(const std::string& folder) {
  const std::string probe = folder + "~qlm-write-test.tmp";
  if (!platform::CreateNewFile(probe)) return false;
  platform::RemoveFile(probe);
  return true;
}

bool StagePortableUpdate(const std::string& zipPath, const std::string& appFolder) {
  const auto zip = ReadFileBytes(zipPath, std::int64_t{512} << 20);
  return zip && StagePortableArchive(*zip, appFolder);
}

bool StagePortableArchive(std::string_view archive, const std::string& appFolder,
                          const std::function<bool(int filesWritten)>& endsAfter) {
  const auto entries = ListZipEntries(archive);
  if (!entries) return false;
  const std::string staged = StagedFolder(appFolder);
  // Files of an earlier staging must not mix with this one. This comes after the listing, so an
  // archive that cannot be listed leaves the earlier set alone.
  DropStaged(appFolder);
  bool hasProgram = false;
  int written = 0;
  for (const ZipEntry& e : *entries) {
    const std::string relative = PortableFileOf(e.name);
    if (relative.empty()) continue;
    const auto bytes = ReadZipEntry(archive, e, kMaxEntryBytes);
    const std::string target = staged + Native(relative);
    // One bad entry gives up the whole set, so programs and language files of different releases
    // are never staged together.
    if (!bytes || !CreateFolders(FolderOf(target)) || !WriteFileAtomic(target, *bytes)) {
      DropStaged(appFolder);
      return false;
    }
    hasProgram = hasProgram || relative == "VelmoDownloader.exe";
    // Leaves the files without a marker, the state that ApplyStagedUpdate takes for half done and
    // drops.
    if (endsAfter && endsAfter(++written)) return false;
  }
  // Last: only a complete set is ever applied.
  if (!hasProgram || !WriteFileAtomic(ReadyMarker(appFolder), "ready")) {
    DropStaged(appFolder);
    return false;
  }
  return true;
}

SwapResult ApplyStagedUpdate(const std::string& appFolder) {
  const std::string staged = StagedFolder(appFolder);
  if (!platform::FileExists(ReadyMarker(appFolder))) {
    if (platform::DirectoryExists(staged)) DropStaged(appFolder);  // half done
    return SwapResult::NothingStaged;
  }
  // The list is built from the expected names, not from everything in the folder, so the marker is
  // never moved into the program folder.
  std::vector<std::string> files;
  for (const char* name : {"VelmoDownloader.exe", "Glimtip.exe"})
    if (platform::FileExists(staged + name)) files.emplace_back(name);
  const std::string languages = std::string("Languages") + PathSeparator();
  for (const std::string& name : platform::FileNamesEndingWith(staged + languages, ".ini"))
    files.push_back(languages + name);

  // The record first: a swap cut short anywhere is put back from it.
  std::vector<SwappedFile> record;
  for (const std::string& file : files) {
    // An ".old" file left by an earlier swap must go before this one is recorded, or it could pass
    // for the file this swap put aside.
    platform::RemoveFile(appFolder + file + ".old");
    record.push_back({file, platform::FileExists(appFolder + file)});
  }
  bool ok = WriteSwapRecord(appFolder, record);
  for (std::size_t i = 0; ok && i < files.size(); ++i) {
    const std::string target = appFolder + files[i], aside = target + ".old";
    // The order matters: the old file leaves its name first, then the folder is made (a copy may
    // have no Languages yet), then the new file moves in. The first step that fails ends the loop.
    ok = (!record[i].hadOld || platform::MoveFileReplacing(target, aside)) &&
         CreateFolders(FolderOf(target)) && platform::MoveFileReplacing(staged + files[i], target);
  }
  if (!ok) RollBackSwap(appFolder);
  // Dropped after a failure too, so the next start does not try the same set again.
  DropStaged(appFolder);
  return ok ? SwapResult::Swapped : SwapResult::Failed;
}

bool RemoveReplacedFiles(const std::string& appFolder) {
  // Every start asks: one look at the program's own file is all it costs without a swap.
  const std::string program = appFolder + "VelmoDownloader.exe.old";
  if (!platform::FileExists(program)) return true;
  if (SwapOnTrial(appFolder)) return false;  // the way back stays
  // The program that swapped may still be ending, running from its ".old" file.
  const bool removed = platform::RemoveFile(program);
  if (platform::FileExists(appFolder + "Glimtip.exe.old"))
    platform::RemoveFile(appFolder + "Glimtip.exe.old");
  const std::string languages = appFolder + "Languages" + PathSeparator();
  for (const std::string& name : platform::FileNamesEndingWith(languages, ".ini.old"))
    platform::RemoveFile(languages + name);
  return removed;
}

}  // namespace qlm::update
