#pragma once

// A crash while a secret file is written: the writing runs in a forked child, killed just
// before one step of create_secret_file. Test code only.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "storage/secret_file.hpp"

namespace quillmere::storage::testing {

inline SecretFileStep& crash_step() {
  static SecretFileStep step = SecretFileStep::CreateTemporary;
  return step;
}

// Runs `write` in a child process that dies by SIGKILL on reaching `step`; true when it did.
inline bool killed_at(SecretFileStep step, const std::function<void()>& write) {
  crash_step() = step;
  const pid_t child = ::fork();
  if (child == -1) return false;
  if (child == 0) {
    set_secret_file_step_hook([](SecretFileStep s) {
      if (s == crash_step()) ::raise(SIGKILL);
      return 0;
    });
    write();
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace quillmere::storage::testing
