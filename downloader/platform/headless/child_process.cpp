/*
 * Starts a program with posix_spawn and follows it through its process id. The constructor splits
 * the parameter line into an argument vector, and a failed start leaves the id at -1, which the
 * other methods test. Ended polls waitpid and records when the child has been collected, because
 * its id must not be waited for or signalled after that.
 */
#include "platform/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qlm::platform {
namespace {

// The arguments of a Windows-style command line: blanks separate, double quotes group.
std::vector<std::string> SplitArguments(std::string_view line) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false, any = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone makes an argument, so "" yields an empty one, and a "b c" gives two: a, then
      // b c.
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(std::move(current));
      // The string may just have been moved from, so it is cleared to a known state before reuse.
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) out.push_back(std::move(current));
  return out;
}

}  // namespace

struct ChildProcess::Impl {
  pid_t pid = -1;
  bool reaped = false;
};

ChildProcess::ChildProcess(std::string_view program, std::string_view parameters)
    : impl_(std::make_unique<Impl>()) {
  std::vector<std::string> args{std::string(program)};
  for (std::string& a : SplitArguments(parameters)) args.push_back(std::move(a));
  // Pointers are taken only once args is complete, since a growing vector would move its strings
  // and leave them dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args.front().c_str(), nullptr, nullptr, argv.data(), environ) == 0)
    impl_->pid = pid;
}

ChildProcess::~ChildProcess() {
  // Collects a child that has already ended, without blocking for one that still runs.
  if (impl_->pid > 0 && !impl_->reaped) waitpid(impl_->pid, nullptr, WNOHANG);
}

bool ChildProcess::Started() const {
  return impl_->pid > 0;
}

bool ChildProcess::Ended(int milliseconds) {
  // A program that never started counts as ended, so callers do not wait for it.
  if (impl_->pid <= 0 || impl_->reaped) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    // Checked before the deadline, so a wait of 0 still looks once.
    if (waitpid(impl_->pid, nullptr, WNOHANG) == impl_->pid) {
      impl_->reaped = true;
      return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::Terminate() {
  if (Ended(0)) return;
  kill(impl_->pid, SIGKILL);
  // SIGKILL takes effect asynchronously; this waits up to five seconds to collect the child.
  Ended(5000);
}

}  // namespace qlm::platform
