/*
 * Keeps a small record beside the program while newly swapped-in files are on trial; the record's
 * existence is the whole state. It is written with a start count of 0, the first start raises that
 * to 1, and a confirmed start deletes it. A start that finds 1 knows the one before was never
 * confirmed, and the record's list then tells the rollback what to restore or remove.
 */
#include "update/portable_trial.h"

#include <algorithm>
#include <string_view>

#include "base/files.h"
#include "platform/file_system.h"
#include "update/portable_update.h"

namespace qlm::update {
namespace {

// The folder passed in must end with a separator, as the name is simply appended.
std::string RecordPath(const std::string& app) {
  return app + "Update" + PathSeparator() + "swapped";
}

struct Record {
  int starts = 0;
  std::vector<SwappedFile> files;
};

// One line for the count, then one per file, such as "starts=0", "old Quillmar.exe"; "new " marks
// a file that had no predecessor.
std::string Text(const Record& r) {
  std::string out = "starts=" + std::to_string(r.starts) + "\n";
  for (const SwappedFile& f : r.files) out += (f.hadOld ? "old " : "new ") + f.name + "\n";
  return out;
}

// Only the program's own files are ever named: a damaged record cannot aim anywhere else.
bool OwnFile(std::string_view name) {
  std::string zipName = "Quillmar/" + std::string(name);
  std::replace(zipName.begin(), zipName.end(), '\\', '/');
  return !PortableFileOf(zipName).empty();
}

std::optional<Record> Read(const std::string& app) {
  const auto bytes = ReadFileBytes(RecordPath(app), 64 * 1024);
  if (!bytes) return std::nullopt;
  Record r;
  std::string_view text = *bytes;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (first) {
      first = false;
      // A damaged first line thus leads to a rollback rather than to another trial.
      r.starts = line == "starts=0" ? 0 : 1;  // anything else: a start came before
      continue;
    }
    const bool hadOld = line.starts_with("old "), added = line.starts_with("new ");
    // Both prefixes are four characters long, and testing them first keeps substr(4) from throwing
    // on a shorter line.
    if ((hadOld || added) && OwnFile(line.substr(4)))
      r.files.push_back({std::string(line.substr(4)), hadOld});
  }
  return r;
}

}  // namespace

bool WriteSwapRecord(const std::string& appFolder, const std::vector<SwappedFile>& files) {
  return CreateFolders(FolderOf(RecordPath(appFolder))) &&
         WriteFileAtomic(RecordPath(appFolder), Text(Record{0, files}));
}

TrialStart BeginStart(const std::string& appFolder) {
  auto record = Read(appFolder);
  if (!record) return TrialStart::None;
  if (record->starts > 0) return TrialStart::NeverConfirmed;
  // Stored before the new version gets to run, so that even a crash leaves the count behind.
  record->starts = 1;
  // Not counted, the start cannot be told from the first one after a kill: roll back now.
  if (!WriteFileAtomic(RecordPath(appFolder), Text(*record))) return TrialStart::NeverConfirmed;
  return TrialStart::First;
}

void ConfirmSwap(const std::string& appFolder) {
  platform::RemoveFile(RecordPath(appFolder));
}

bool SwapOnTrial(const std::string& appFolder) {
  return platform::FileExists(RecordPath(appFolder));
}

bool RollBackSwap(const std::string& appFolder) {
  const auto record = Read(appFolder);
  if (!record) return true;
  bool ok = true;
  for (const SwappedFile& f : record->files) {
    const std::string target = appFolder + f.name, aside = target + ".old";
    if (f.hadOld) {
      // Not aside: the swap never reached this file, and the old one is still in place.
      if (platform::FileExists(aside)) ok = platform::MoveFileReplacing(aside, target) && ok;
    } else if (platform::FileExists(target)) {
      // The operation stands before "&& ok", here and above, so one failure does not keep the
      // remaining files from being tried.
      ok = platform::RemoveFile(target) && ok;
    }
  }
  if (ok) {
    ConfirmSwap(appFolder);
  } else {
    // The full list can be kept: on the next try, files already restored have no ".old" beside
    // them and removed ones no longer exist, so both are passed over.
    Record left = *record;
    left.starts = 1;  // the next start tries again before it runs anything
    WriteFileAtomic(RecordPath(appFolder), Text(left));
  }
  return ok;
}

TrialResult WatchTrial(platform::ChildProcess& child, const std::string& appFolder,
                       std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (!SwapOnTrial(appFolder)) return TrialResult::Confirmed;
    // The record is looked at once more after the child's end, as it may have confirmed since the
    // test above; the time limit below does the same.
    if (child.Ended(100))
      return SwapOnTrial(appFolder) ? TrialResult::Failed : TrialResult::Confirmed;
    if (std::chrono::steady_clock::now() >= until) {
      child.Terminate();
      return SwapOnTrial(appFolder) ? TrialResult::Failed : TrialResult::Confirmed;
    }
  }
}

}  // namespace qlm::update
