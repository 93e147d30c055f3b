// The texts of the write failures (the same on every backend).
#include "platform/file_failure.h"

namespace qlm::platform {

std::string WriteFailureText(FileFailure kind, std::string_view folder,
                             std::string_view systemText) {
  // A lone separator stays, so the root "/" is still named, while "/tmp//" becomes "/tmp". An
  // empty folder passes through unchanged.
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
    folder.remove_suffix(1);
  const std::string at = "Cannot write to " + std::string(folder) + ": ";
  switch (kind) {
    case FileFailure::FolderMissing:
      return at + "the folder does not exist and cannot be made. Choose another folder.";
    case FileFailure::ReadOnly:
      return at + "the folder is read-only. Choose another folder.";
    case FileFailure::DiskFull:
      return at + "the disk is full. Free some space, then try again.";
    // None and Other have no words of their own and go on to the system's text.
    default:
      break;
  }
  // The sentence gets its own full stop below, so "Access is denied.\r\n" is first cut to "Access
  // is denied". A text of nothing but such characters ends up empty and takes the fallback
  // wording.
  while (!systemText.empty() && (systemText.back() == '.' || systemText.back() == ' ' ||
                                 systemText.back() == '\n' || systemText.back() == '\r'))
    systemText.remove_suffix(1);
  return at + std::string(systemText.empty() ? "the system refused" : systemText) + ".";
}

}  // namespace qlm::platform
