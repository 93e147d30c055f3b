// The portable copy's update: its files are replaced in its own folder, not by an installer.
// A verified release zip is unpacked into "<folder>Update\staged\" (only the program's own
// files: the two programs and the language files; the user's config.ini and lists are never
// taken from it), marked ready last. The next start, before anything else, moves each staged
// file into place with the file it replaces renamed aside ("<name>.old"; a running program may
// be renamed, not overwritten) and starts the new program on trial (portable_trial.h); that
// one removes the ".old" files once its window is up.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qlm::update {

// A file of the release zip we take, as a path relative to the program folder with '/' (or
// "" for any other entry): "Quillmar/VelmoDownloader.exe" -> "VelmoDownloader.exe".
std::string PortableFileOf(std::string_view zipName);

// True when a file can be created in `folder` (the program folder of a portable copy).
bool FolderWritable(const std::string& folder);

// Unpacks the verified zip at `zipPath` for the program folder `appFolder` (with separator).
// False (nothing staged) when the archive is damaged or lacks the program.
bool StagePortableUpdate(const std::string& zipPath, const std::string& appFolder);
// The same for an archive read already (through the handle that proved it). `endsAfter`, for
// the tests that stop the program there, is asked after each file is written; true ends the
// staging on the spot, as a killed program would (nothing cleaned up).
bool StagePortableArchive(std::string_view archive, const std::string& appFolder,
                          const std::function<bool(int filesWritten)>& endsAfter = {});

enum class SwapResult { NothingStaged, Swapped, Failed };
// Moves staged files into place, recording each first. On a failure every file moved so far
// is put back and the staged files are dropped (the program stays as it was).
SwapResult ApplyStagedUpdate(const std::string& appFolder);

// Removes the files a swap put aside (not while the swap is on trial); those still in use
// stay for a later try. True when none is left.
bool RemoveReplacedFiles(const std::string& appFolder);

}  // namespace qlm::update
