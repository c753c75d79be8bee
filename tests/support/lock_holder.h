// Another program holding the database lock: a child process that opens a file, takes a read or
// write lock on the database byte alone (as a program that follows the lock's description in
// doc/data-files.md, without the gate byte), and holds it until it is released, for a given
// time, or until the child dies.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/range_lock.h"

namespace acdir::testing {

class LockHolder {
 public:
  // Returns once the child holds the lock on `hostPath` (exclusive: a write lock). The child
  // lets go when release() is called, when the LockHolder goes, or after `holdFor`.
  LockHolder(const std::string& hostPath, LockMode mode,
             std::chrono::milliseconds holdFor = std::chrono::hours(1)) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(hostPath.c_str(), mode == LockMode::kShared ? O_RDONLY : O_RDWR);
      struct flock lock {};
      lock.l_type = mode == LockMode::kShared ? F_RDLCK : F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = kLockDatabaseByte;
      lock.l_len = 1;
      const char held = fd >= 0 && ::fcntl(fd, F_OFD_SETLKW, &lock) == 0 ? 'L' : 'E';
      (void)!::write(ready[1], &held, 1);
      pollfd wait{release[0], POLLIN, 0};
      ::poll(&wait, 1, static_cast<int>(holdFor.count()));
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 0;
    const bool answered = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    if (!answered || held != 'L') {
      this->release();
      throw std::runtime_error("the child could not lock " + hostPath);
    }
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Lets go of the lock and waits for the child to end.
  void release() {
    if (pid_ <= 0) return;
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

}  // namespace acdir::testing
