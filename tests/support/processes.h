#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace sablorin::testing {

inline constexpr uid_t kNobody = 65534;

/** The user an ordinary-user case runs as: nobody when the tests run as root. */
inline uid_t OrdinaryUser() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }

/** Starts `work` in a child process, whose exit code is what it gives. */
inline pid_t StartChild(const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  return pid;
}

/** The child's exit code, or -1 when it was killed. */
inline int WaitForChild(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/** Runs `work` in a child process and gives its exit code, or -1 when it was killed. */
inline int RunInChild(const std::function<int()>& work) { return WaitForChild(StartChild(work)); }

/** Runs `work` as the ordinary user (in a child that drops root, when the tests are root). */
inline bool RunAsOrdinaryUser(const std::function<bool()>& work) {
  if (::geteuid() != 0) return work();
  return RunInChild([&] {
           const bool dropped =
               ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
           return dropped && work() ? 0 : 1;
         }) == 0;
}

}  // namespace sablorin::testing
