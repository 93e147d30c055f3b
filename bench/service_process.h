// What the benchmarks share: a child process started with its output where asked, and the
// local video service in a process of its own (so it shares neither threads nor CPU
// accounting with what is measured).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

class ServiceProcess {
 public:
  // `catalogueFile` empty: the service's sample catalogue.
  ServiceProcess(const char* program, const std::string& catalogueFile) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> args{program, "--port", "0"};
    if (!catalogueFile.empty()) args.insert(args.end(), {"--catalogue", catalogueFile});
    pid_ = Spawn(args, fds[1]);
    close(fds[1]);
    char line[128] = {};
    FILE* out = fdopen(fds[0], "r");
    if (out && std::fgets(line, sizeof line, out)) {
      const char* at = std::strstr(line, "127.0.0.1:");
      if (at) authority_ = std::string(at, std::strcspn(at, "\r\n"));
    }
    if (out) std::fclose(out);
  }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;
  ~ServiceProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Authority() const { return authority_; }

 private:
  pid_t pid_ = -1;
  std::string authority_;
};
