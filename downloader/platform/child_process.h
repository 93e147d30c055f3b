// A program started by this one and watched: whether it still runs, and ending it. The child
// keeps running when the owner goes (nothing is ended by the destructor).
#pragma once

#include <memory>
#include <string_view>

namespace qlm::platform {

class ChildProcess {
 public:
  // Starts the program file `program` (a full path) with `parameters` (arguments as a Windows
  // command line writes them: separated by blanks, grouped by double quotes).
  ChildProcess(std::string_view program, std::string_view parameters);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const;
  // True once the program has ended (waiting at most `milliseconds` for it).
  bool Ended(int milliseconds);
  // Ends it now (when it still runs).
  void Terminate();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qlm::platform
