// execv() hand-over with the process state the next program should start from, restored when
// the exec fails.
#include "platform/exec_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

namespace acdir {

namespace {

// Marks every descriptor above 2 close-on-exec, so that none leaks into the next program.
void closeOnExecAboveStderr() {
#if defined(CLOSE_RANGE_CLOEXEC)
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  const long max = ::sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (max > 0 ? max : 1024); ++fd) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

ExecLauncher::ExecLauncher(std::function<void()> beforeExec) : beforeExec_(std::move(beforeExec)) {}

void ExecLauncher::replaceProcess(const std::string& hostPath) {
  std::fflush(nullptr);
  if (beforeExec_) beforeExec_();
  closeOnExecAboveStderr();

  sigset_t none, oldMask;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, &oldMask);
  struct sigaction oldPipe {};
  ::sigaction(SIGPIPE, nullptr, &oldPipe);
  const bool pipeIgnored = oldPipe.sa_handler == SIG_IGN;
  if (pipeIgnored) ::signal(SIGPIPE, SIG_DFL);

  std::string program = hostPath;
  char* const argv[] = {program.data(), nullptr};
  ::execv(program.c_str(), argv);
  lastError_ = errno;

  if (pipeIgnored) ::sigaction(SIGPIPE, &oldPipe, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
}

}  // namespace acdir
