// LPT1 over a host file, device or FIFO. The entry is opened once, in append mode and without
// blocking, so that a FIFO without a reader or a busy device shows as not ready rather than
// hanging the program, and kept open while the entry names it (one stat() per status or write);
// a write that cannot go on waits in poll() up to the timeout. SIGPIPE is held back while writing,
// so that a reader going away is an error, not an end.
#include "platform/lpt_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/dos_path.h"

namespace acdir {
namespace fs = std::filesystem;

namespace {

int openPort(const fs::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Blocks SIGPIPE for its lifetime and swallows one raised meanwhile.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHold() {
    if (!wasPending_) {
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

}  // namespace

ErrorCode printerErrorOfErrno(int errnum) {
  switch (errnum) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorCode::kOutOfPaper;
    case EAGAIN:
    case ETIMEDOUT:
      return ErrorCode::kDeviceTimeout;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
    case ELOOP:
    case EBUSY:
      return ErrorCode::kDeviceUnavailable;
    default:
      return ErrorCode::kDeviceFault;  // EIO, EPIPE and anything else the device reports
  }
}

HostPrinterPort::HostPrinterPort(fs::path currentDirectory, std::chrono::milliseconds writeTimeout)
    : currentDirectory_(std::move(currentDirectory)), writeTimeout_(writeTimeout) {}

std::optional<fs::path> HostPrinterPort::entryPath() const {
  std::optional<std::string> devices = findEntryIgnoringCase(currentDirectory_, "dosdevices");
  if (!devices) return std::nullopt;
  std::optional<std::string> lpt = findEntryIgnoringCase(currentDirectory_ / *devices, "lpt1");
  if (!lpt) return std::nullopt;
  return currentDirectory_ / *devices / *lpt;
}

HostPrinterPort::~HostPrinterPort() {
  closeEntry();
}

int HostPrinterPort::openEntry() {
  if (fd_ >= 0) return fd_;
  std::optional<fs::path> path = entryPath();
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  const int fd = openPort(*path);
  if (fd < 0) return -1;
  struct stat target {};
  if (::fstat(fd, &target) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  fd_ = fd;
  openedPath_ = *path;
  device_ = target.st_dev;
  inode_ = target.st_ino;
  return fd_;
}

void HostPrinterPort::closeEntry() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void HostPrinterPort::dropTargetNoLongerNamed() {
  if (fd_ < 0) return;
  auto namesTarget = [&](const fs::path& path) {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
  };
  if (namesTarget(openedPath_)) return;
  // The name as opened is gone or names something else; the entry may have another case now.
  const std::optional<fs::path> path = entryPath();
  if (path && *path != openedPath_ && namesTarget(*path)) {
    openedPath_ = *path;
    return;
  }
  closeEntry();
}

std::uint8_t HostPrinterPort::status() {
  dropTargetNoLongerNamed();
  if (fd_ >= 0) {
    // Open already: ready unless the other end has gone (a FIFO whose reader left).
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) >= 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0) {
      return kPrinterReady;
    }
    closeEntry();
  }
  return openEntry() >= 0 ? kPrinterReady : kPrinterNotReady;
}

void HostPrinterPort::write(std::string_view bytes) {
  dropTargetNoLongerNamed();
  const int fd = openEntry();
  if (fd < 0) {
    const int err = errno;
    std::optional<fs::path> path = entryPath();
    if (!path) throw PrinterError(ErrorCode::kDeviceUnavailable, 0, "no dosdevices/lpt1");
    throw PrinterError(printerErrorOfErrno(err), 0, path->string() + ": " + std::strerror(err));
  }
  SigpipeHold hold;
  std::size_t done = 0;
  auto fail = [&](ErrorCode code, const std::string& why) {
    closeEntry();
    throw PrinterError(code, done, "dosdevices/lpt1: " + why);
  };
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int ready;
      do {
        ready = ::poll(&p, 1, static_cast<int>(writeTimeout_.count()));
      } while (ready < 0 && errno == EINTR);
      if (ready == 0) fail(ErrorCode::kDeviceTimeout, "timed out");
      if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        fail(ErrorCode::kDeviceFault, "device gone");
      }
      continue;
    }
    if (n == 0) fail(ErrorCode::kOutOfPaper, "no more room");
    const int err = errno;
    fail(printerErrorOfErrno(err), std::strerror(err));
  }
}

}  // namespace acdir
