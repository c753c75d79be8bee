// The database lock's bytes: F_OFD_SETLK first, then F_OFD_SETLKW on a helper thread under a
// per-thread POSIX timer whose signal handler does nothing and is installed without SA_RESTART,
// so that the kernel wait returns EINTR when time is up (the timer fires at the deadline and
// again every few milliseconds after it, so a signal that lands just before the wait starts
// cannot leave it waiting for ever). A kernel wait that outlasts its deadline by the grace is
// left behind, and that file system's waits poll from then on (range_lock.h).
#include "platform/range_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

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

// A timer that signals the thread `thread` at the deadline and every kRefireNanos after it.
class WakeTimer {
 public:
  WakeTimer(std::chrono::steady_clock::time_point deadline, pid_t thread) {
    installWakeHandler();
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = wakeSignal();
    event._sigev_un._tid = thread;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    armed_ = true;
    itimerspec when{};
    when.it_value = monotonicOf(deadline);
    when.it_interval = timespec{0, kRefireNanos};
    ::timer_settime(timer_, TIMER_ABSTIME, &when, nullptr);
  }
  ~WakeTimer() {
    if (armed_) ::timer_delete(timer_);
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;
  bool armed() const { return armed_; }

 private:
  timer_t timer_{};
  bool armed_ = false;
};

int kernelSetLockWait(int fd, struct flock* lock) {
  return ::fcntl(fd, F_OFD_SETLKW, lock);
}

// The file systems (devices) whose kernel waits no signal ends.
std::mutex stubbornMutex;
std::set<dev_t> stubbornDevices;

dev_t deviceOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_dev : dev_t{};
}

// FUSE file systems decide for themselves whether a signal ends a waiting lock request, and
// the kernel waits for the answer to one already sent even when the process is killed: their
// waits poll from the start, so that neither the wait nor the process's end hangs on them.
constexpr long kFuseMagic = 0x65735546;

bool waitsStubbornly(int fd) {
  struct statfs where {};
  if (::fstatfs(fd, &where) == 0 && static_cast<long>(where.f_type) == kFuseMagic) return true;
  const std::lock_guard<std::mutex> guard(stubbornMutex);
  return stubbornDevices.count(deviceOf(fd)) != 0;
}

void markStubborn(int fd) {
  const std::lock_guard<std::mutex> guard(stubbornMutex);
  stubbornDevices.insert(deviceOf(fd));
}

// One kernel wait, shared by the thread that waits and the one that asked for it.
struct KernelWait {
  std::mutex mutex;
  std::condition_variable changed;
  int thread = 0;  // 1 once the waiting thread has its timer
  bool armed = false;
  int timerError = 0;
  bool done = false;
  bool leftBehind = false;
  int result = -1;
  int error = 0;
};

// Waits in the kernel on a helper thread, with its own descriptor of the same open file (so the
// lock it takes is this open file's), until the lock is held, the deadline passes, or it fails.
// kTimedOut also when the wait was left behind.
RangeLockStatus waitInKernel(int fd, std::int64_t byte, short type,
                             std::chrono::steady_clock::time_point deadline, int& error,
                             KernelLockWait kernelWait) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    error = errno;
    return RangeLockStatus::kFailed;
  }
  auto wait = std::make_shared<KernelWait>();
  std::thread([wait, copy, byte, type, deadline, kernelWait] {
    installWakeHandler();
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, wakeSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
    // The timer belongs to this thread, so it can never name a thread that has ended.
    const WakeTimer timer(deadline, static_cast<pid_t>(::syscall(SYS_gettid)));
    {
      const std::lock_guard<std::mutex> guard(wait->mutex);
      wait->thread = 1;
      wait->armed = timer.armed();
      wait->timerError = timer.armed() ? 0 : errno;
    }
    wait->changed.notify_all();
    for (;;) {
      if (!timer.armed()) break;
      struct flock lock = byteLock(byte, type);
      const int result = kernelWait(copy, &lock);
      const int failure = result == 0 ? 0 : errno;
      const std::lock_guard<std::mutex> guard(wait->mutex);
      if (wait->leftBehind) break;  // nobody waits for it now: its descriptor goes, nothing else
      if (result == 0 || failure != EINTR || std::chrono::steady_clock::now() >= deadline) {
        wait->done = true;
        wait->result = result;
        wait->error = failure;
        break;
      }
    }
    ::close(copy);
    wait->changed.notify_all();
  }).detach();

  std::unique_lock<std::mutex> guard(wait->mutex);
  wait->changed.wait(guard, [&] { return wait->thread != 0; });
  if (!wait->armed) {
    // Nothing could end a kernel wait on time: none was begun.
    error = wait->timerError;
    return RangeLockStatus::kFailed;
  }
  const bool ended =
      wait->changed.wait_until(guard, deadline + std::chrono::milliseconds(kKernelWaitGraceMillis),
                               [&] { return wait->done; });
  if (!ended) {
    // A file system whose waits no signal ends: this one ends now, the request goes on alone.
    wait->leftBehind = true;
    markStubborn(fd);
    return RangeLockStatus::kTimedOut;
  }
  if (wait->result == 0) return RangeLockStatus::kHeld;
  error = wait->error;
  if (unsupported(error)) return RangeLockStatus::kUnsupported;
  if (error == EINTR) return RangeLockStatus::kTimedOut;
  return RangeLockStatus::kFailed;
}

// Tries without blocking every kLockRetryMillis until the deadline.
RangeLockStatus retryOnTheClock(int fd, std::int64_t byte, short type,
                                std::chrono::steady_clock::time_point deadline, int& error) {
  for (;;) {
    const auto next =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockRetryMillis);
    if (next >= deadline) return RangeLockStatus::kTimedOut;
    std::this_thread::sleep_until(next);
    struct flock lock = byteLock(byte, type);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return RangeLockStatus::kHeld;
    error = errno;
    if (unsupported(error)) return RangeLockStatus::kUnsupported;
    if (error != EAGAIN && error != EACCES && error != EINTR) return RangeLockStatus::kFailed;
  }
}

// Takes one byte's lock, waiting until `deadline`.
RangeLockStatus lockByte(int fd, std::int64_t byte, short type,
                         std::chrono::steady_clock::time_point deadline, int& error,
                         KernelLockWait kernelWait) {
  struct flock lock = byteLock(byte, type);
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return RangeLockStatus::kHeld;
  error = errno;
  if (unsupported(error)) return RangeLockStatus::kUnsupported;
  if (error != EAGAIN && error != EACCES && error != EINTR) return RangeLockStatus::kFailed;
  if (std::chrono::steady_clock::now() >= deadline) return RangeLockStatus::kTimedOut;
  if (waitsStubbornly(fd)) return retryOnTheClock(fd, byte, type, deadline, error);
  return waitInKernel(fd, byte, type, deadline, error, kernelWait);
}

void unlockByte(int fd, std::int64_t byte) {
  struct flock lock = byteLock(byte, F_UNLCK);
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

RangeLockStatus lockDatabaseRange(int fd, LockMode mode,
                                  std::chrono::steady_clock::time_point deadline, int& error,
                                  KernelLockWait kernelWait) {
  if (kernelWait == nullptr) kernelWait = kernelSetLockWait;
  const short type = mode == LockMode::kShared ? F_RDLCK : F_WRLCK;
  RangeLockStatus status = lockByte(fd, kLockGateByte, type, deadline, error, kernelWait);
  if (status != RangeLockStatus::kHeld) return status;
  status = lockByte(fd, kLockDatabaseByte, type, deadline, error, kernelWait);
  unlockByte(fd, kLockGateByte);
  return status;
}

}  // namespace acdir
