// Host realisation of the tools' stream files: POSIX descriptors, fstat, mkstemp and rename.
#include "platform/stream_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <ostream>

namespace acdir {
namespace {

std::string systemText(int error) {
  return std::strerror(error);
}

// "64 MiB" for a limit of whole mebibytes, the bytes otherwise.
std::string limitText(std::uint64_t limit) {
  if (limit % (1u << 20) == 0) return std::to_string(limit >> 20) + " MiB";
  return std::to_string(limit) + " bytes";
}

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISFIFO(mode)) return "a pipe";
  return "no regular file";
}

// Reads `fd` to its end or past `limit`.
std::string readDescriptor(int fd, const std::string& name, std::uint64_t limit, InputText& in) {
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      in.error = "cannot read " + name + ": " + systemText(errno);
      return {};
    }
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
    if (bytes.size() > limit) {
      in.error = name + " is larger than " + limitText(limit);
      return {};
    }
  }
}

}  // namespace

InputText readInputFile(const std::string& path, std::uint64_t limit) {
  InputText in;
  const bool standardInput = path == "-";
  const std::string name = standardInput ? std::string("standard input") : path;
  int fd = STDIN_FILENO;
  if (!standardInput) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      in.error = "cannot read " + name + ": " + systemText(errno);
      return in;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      in.error = "cannot read " + name + ": " + systemText(errno);
    } else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
      in.error =
          name + " is " + kindOf(st.st_mode) + " (give a file, a pipe or - for standard input)";
    } else if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) {
      in.error = name + " is larger than " + limitText(limit);
    }
    if (!in.error.empty()) {
      ::close(fd);
      return in;
    }
  }
  in.bytes = readDescriptor(fd, name, limit, in);
  if (!standardInput) ::close(fd);
  return in;
}

DescriptorBuffer::~DescriptorBuffer() {
  flushBuffer();
}

std::string DescriptorBuffer::errorText() const {
  return systemText(error_);
}

bool DescriptorBuffer::writeAll(const char* s, std::size_t n) {
  while (n > 0 && error_ == 0) {
    const ssize_t done = ::write(fd_, s, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error_ = done < 0 ? errno : EIO;
      break;
    }
    s += done;
    n -= static_cast<std::size_t>(done);
  }
  return error_ == 0;
}

ReplacingFile::~ReplacingFile() {
  discard();
}

bool ReplacingFile::fail(const std::string& what) {
  error_ = what + ": " + systemText(errno);
  discard();
  return false;
}

void ReplacingFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool ReplacingFile::open(const std::string& path) {
  path_ = path;
  const std::filesystem::path target(path);
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  struct stat named {};
  const bool exists = ::lstat(path.c_str(), &named) == 0;
  const bool link = exists && S_ISLNK(named.st_mode);
  struct stat st = named;
  const bool reached = link ? ::stat(path.c_str(), &st) == 0 : exists;
  if (link) {
    // The rule the kernel applies with protected symlinks, applied here on every system: a link
    // that another user put in a directory everybody may write is not followed, as anybody
    // could have planted it there to make this program write where they choose.
    struct stat dir {};
    if (::stat(directory.c_str(), &dir) == 0 && (dir.st_mode & (S_ISVTX | S_IWOTH)) != 0 &&
        named.st_uid != ::geteuid() && named.st_uid != dir.st_uid) {
      error_ = "cannot write " + path +
               ": it is a symbolic link that another user made in a directory others can write";
      return false;
    }
  }
  if (reached && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return fail("cannot write " + path);
  }
  if (reached && !S_ISREG(st.st_mode)) {
    if (link) {
      error_ = "cannot write " + path + ": it is a symbolic link to " + kindOf(st.st_mode) +
               " (name the device or pipe itself)";
      return false;
    }
    // A device or a pipe named itself (/dev/null, a FIFO) is written into as it is, never
    // replaced; O_NOFOLLOW so that a link put in its place meanwhile is not followed.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd_ < 0) return fail("cannot write " + path);
    return true;
  }
  // Appended, as GCC's -O3 misreads a concatenation (-Wrestrict).
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  std::string name = (directory / hidden).string();
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) return fail("cannot write " + path);
  temporary_ = name;
  // The permission bits of the regular file replaced (never its set-user-ID, set-group-ID or
  // sticky bit), or those of a new file under the umask: a link is replaced by a new file that
  // takes nothing from the file the link led to.
  mode_t mode = 0;
  if (exists && !link) {
    mode = st.st_mode & 0777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) return fail("cannot write " + path);
  return true;
}

bool ReplacingFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return fail("cannot write " + path_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

bool ReplacingFile::commit() {
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return fail("cannot write " + path_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail("cannot write " + path_);
  if (temporary_.empty()) return true;  // a device or a pipe, written into
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return fail("cannot write " + path_);
  temporary_.clear();
  const std::filesystem::path target(path_);
  const std::string directory = target.has_parent_path() ? target.parent_path().string() : ".";
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint64_t>(st.st_nlink)};
}

int runWithStandardOutput(std::string_view program, const std::function<int(std::ostream&)>& body) {
  std::signal(SIGPIPE, SIG_IGN);
  int status = 0;
  bool broken = false;
  std::optional<std::string> failure;
  {
    DescriptorBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    status = body(out);
    failure = writeFailure(out);
    broken = buffer.brokenPipe();
  }
  if (broken) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
  if (!failure && ::close(STDOUT_FILENO) != 0 && errno != EBADF) failure = systemText(errno);
  if (failure && status != 2) {
    std::cerr << program << ": cannot write standard output: " << *failure << '\n';
    status = 2;
  }
  return status;
}

bool standardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace acdir
