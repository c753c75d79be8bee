// posix_spawnp with a pipe on standard input. SIGPIPE is held back while writing, so that a
// command that leaves without reading shows as input not taken, not as the end of this process.
#include "platform/command_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace acdir {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Blocks SIGPIPE for its lifetime and takes back one raised meanwhile.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeBlocked() {
    const timespec zero{0, 0};
    while (::sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
};

// Closes the descriptors it holds, on every path.
struct PipeEnds {
  int fd[2] = {-1, -1};
  ~PipeEnds() {
    for (int f : fd) {
      if (f >= 0) ::close(f);
    }
  }
  void close(int end) {
    ::close(fd[end]);
    fd[end] = -1;
  }
};

}  // namespace

CommandResult runWithInput(const std::vector<std::string>& argv, std::string_view input) {
  if (argv.empty()) fail(EINVAL, "no command");
  std::vector<std::string> args = argv;
  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  PipeEnds pipe;
  if (::pipe2(pipe.fd, O_CLOEXEC) != 0) fail(errno, "pipe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe.fd[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, cargs[0], &actions, &attributes, cargs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) fail(spawned, argv[0]);
  pipe.close(0);

  CommandResult result;
  {
    SigpipeBlocked hold;
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = ::write(pipe.fd[1], input.data() + done, input.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR) {
        break;  // EPIPE: the command closed its input
      }
    }
    result.inputTaken = done == input.size();
    pipe.close(1);
  }

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail(errno, "waitpid");
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace acdir
