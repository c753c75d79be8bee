// The database lock's bytes taken with F_OFD_SETLKW under a time limit: a per-thread POSIX timer
// sends a signal whose handler does nothing and is installed without SA_RESTART, so the kernel
// wait returns EINTR when time is up. The timer fires at the deadline and again every few
// milliseconds after it, so a signal that lands just before the wait starts cannot leave it
// waiting for ever.
#include "platform/range_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace acdir {

namespace {

constexpr long kRefireNanos = 5'000'000;  // 5 ms

int wakeSignal() {
  return SIGRTMIN + 4;
}

void ignoreWake(int) {}

void installWakeHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = ignoreWake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait must return
    ::sigaction(wakeSignal(), &action, nullptr);
  });
}

bool unsupported(int error) {
  // EINVAL: a kernel without open file description locks.
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

struct flock byteLock(std::int64_t byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(byte);
  lock.l_len = 1;
  lock.l_pid = 0;  // required for open file description locks
  return lock;
}

timespec monotonicOf(std::chrono::steady_clock::time_point at) {
  // steady_clock is CLOCK_MONOTONIC; convert through the difference to now, so no assumption on
  // the clocks' epochs is needed.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const auto left =
      std::chrono::duration_cast<std::chrono::nanoseconds>(at - std::chrono::steady_clock::now());
  std::int64_t nanos = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec +
                       std::max<std::int64_t>(left.count(), 0);
  return timespec{static_cast<time_t>(nanos / 1'000'000'000),
                  static_cast<long>(nanos % 1'000'000'000)};
}

// A timer that signals this thread at the deadline and every kRefireNanos after it, with the
// signal unblocked while it lives.
class WakeTimer {
 public:
  explicit WakeTimer(std::chrono::steady_clock::time_point deadline) {
    installWakeHandler();
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = wakeSignal();
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    armed_ = true;
    itimerspec when{};
    when.it_value = monotonicOf(deadline);
    when.it_interval = timespec{0, kRefireNanos};
    ::timer_settime(timer_, TIMER_ABSTIME, &when, nullptr);
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, wakeSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &saved_);
  }
  ~WakeTimer() {
    if (!armed_) return;
    ::timer_delete(timer_);
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;
  bool armed() const { return armed_; }

 private:
  timer_t timer_{};
  bool armed_ = false;
  sigset_t saved_{};
};

// Takes one byte's lock; waits in the kernel until `deadline`.
RangeLockStatus lockByte(int fd, std::int64_t byte, short type,
                         std::chrono::steady_clock::time_point deadline, int& error) {
  struct flock lock = byteLock(byte, type);
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return RangeLockStatus::kHeld;
  error = errno;
  if (unsupported(error)) return RangeLockStatus::kUnsupported;
  if (error != EAGAIN && error != EACCES && error != EINTR) return RangeLockStatus::kFailed;
  if (std::chrono::steady_clock::now() >= deadline) return RangeLockStatus::kTimedOut;
  WakeTimer timer(deadline);
  if (!timer.armed()) {
    error = errno;
    return RangeLockStatus::kFailed;
  }
  for (;;) {
    lock = byteLock(byte, type);
    if (::fcntl(fd, F_OFD_SETLKW, &lock) == 0) return RangeLockStatus::kHeld;
    error = errno;
    if (unsupported(error)) return RangeLockStatus::kUnsupported;
    if (error != EINTR) return RangeLockStatus::kFailed;
    if (std::chrono::steady_clock::now() >= deadline) return RangeLockStatus::kTimedOut;
  }
}

void unlockByte(int fd, std::int64_t byte) {
  struct flock lock = byteLock(byte, F_UNLCK);
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

RangeLockStatus lockDatabaseRange(int fd, LockMode mode,
                                  std::chrono::steady_clock::time_point deadline, int& error) {
  const short type = mode == LockMode::kShared ? F_RDLCK : F_WRLCK;
  RangeLockStatus status = lockByte(fd, kLockGateByte, type, deadline, error);
  if (status != RangeLockStatus::kHeld) return status;
  status = lockByte(fd, kLockDatabaseByte, type, deadline, error);
  unlockByte(fd, kLockGateByte);
  return status;
}

}  // namespace acdir
