// The first start of a release swapped into a portable copy, and the way back. The swap writes
// a record ("<folder>Update\swapped") of every file it moves, before it moves one; the new
// program counts its start in the record and removes it once its window is up. Until then
// the release is on trial: the program that swapped watches the new one, and puts the old
// files back when it cannot start, ends before its window or does not reach it in time. A
// start that finds a trial which never ended (both were killed) puts them back too.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace qlm::update {

struct SwappedFile {
  std::string name;     // relative to the program folder, this system's separators
  bool hadOld = false;  // the swap put an older file aside as "<name>.old"
};

// Written before the first file moves.
bool WriteSwapRecord(const std::string& appFolder, const std::vector<SwappedFile>& files);

enum class TrialStart {
  None,            // no swap on trial
  First,           // the new program's first start: go on, and confirm once the window is up
  NeverConfirmed,  // a start on trial came before and never reached its window: roll back
};
// Asked at every start once nothing is staged; counts this start in the record.
TrialStart BeginStart(const std::string& appFolder);

// The window is up: the release is kept.
void ConfirmSwap(const std::string& appFolder);
bool SwapOnTrial(const std::string& appFolder);

// Every file the record names as it was before the swap (files the release added removed);
// the record goes last. False when a file could not be put back (the record stays, for the
// next start to try again).
bool RollBackSwap(const std::string& appFolder);

enum class TrialResult { Confirmed, Failed };
// Watches the new program's first start until it confirms, ends or `limit` passes (then it is
// ended).
TrialResult WatchTrial(platform::ChildProcess& child, const std::string& appFolder,
                       std::chrono::milliseconds limit);

}  // namespace qlm::update
