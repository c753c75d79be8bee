// The DOS file system over POSIX files: record files through pread/pwrite on one descriptor,
// whole text files, pattern deletion, and the mapping of host failures to error codes. Every
// descriptor is opened close-on-exec, so a hand-over to another program leaks none of them.
#include "platform/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/dos_path.h"

namespace acdir {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwErrno(int errnum, const fs::path& path,
                             ErrorCode missing = ErrorCode::kFileNotFound) {
  throw DosError(errorCodeOfErrno(errnum, missing), path.string() + ": " + std::strerror(errnum));
}

// Opens with EINTR retried; -1 and errno on failure.
int openRetrying(const fs::path& path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Writes all of `data` at `offset` (or at the file position when offset < 0). A write that the
// host takes only in part and then refuses ends as disk full when no better code is known.
void writeAll(int fd, const std::uint8_t* data, std::size_t length, off_t offset,
              const fs::path& path) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = offset < 0 ? ::write(fd, data + done, length - done)
                           : ::pwrite(fd, data + done, length - done, offset + off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, path);
    }
    if (n == 0) throw DosError(ErrorCode::kDiskFull, path.string() + ": short write");
    done += static_cast<std::size_t>(n);
  }
}

// fsync that tolerates targets which cannot be synced (pipes, character devices).
int syncDescriptor(int fd) {
  if (::fsync(fd) == 0) return 0;
  if (errno == EINVAL || errno == EROFS) return 0;
  return errno;
}

// Makes a new directory entry durable.
void syncDirectory(const fs::path& directory) {
  int fd = openRetrying(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  int err = syncDescriptor(fd);
  ::close(fd);
  if (err != 0) throwErrno(err, directory, ErrorCode::kPathNotFound);
}

// Opens `path` without blocking (a FIFO would wait for its other end) and keeps the descriptor
// only for a regular file: a directory, FIFO, socket or device is refused with 70, as DOS
// answers "access denied" for a name that is no file. Returns -1 with errno when the open
// itself fails.
int openRegularFile(const fs::path& path, int flags, mode_t mode = 0666) {
  const int fd = openRetrying(path, flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool directory = S_ISDIR(st.st_mode);
    ::close(fd);
    throw DosError(ErrorCode::kPermissionDenied,
                   path.string() + (directory ? ": is a directory" : ": is no regular file"));
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

class HostRecordFile : public RecordFile {
 public:
  HostRecordFile(int fd, std::size_t recordLength, fs::path path, bool created, bool writable)
      : fd_(fd),
        recordLength_(recordLength),
        path_(std::move(path)),
        created_(created),
        writable_(writable) {}
  ~HostRecordFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  HostRecordFile(const HostRecordFile&) = delete;
  HostRecordFile& operator=(const HostRecordFile&) = delete;

  std::size_t recordLength() const override { return recordLength_; }

  void read(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    const off_t offset = offsetOf(recordNumber);
    const std::size_t length = std::min(out.size(), recordLength_);
    std::size_t done = 0;
    while (done < length) {
      ssize_t n = ::pread(fd_, out.data() + done, length - done, offset + off_t(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throwErrno(errno, path_);
      }
      if (n == 0) break;  // end of file: the rest reads as zero bytes
      done += static_cast<std::size_t>(n);
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::uint8_t{0});
  }

  void write(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    if (!writable_) throw DosError(ErrorCode::kBadFileMode, path_.string() + ": opened to read");
    const off_t offset = offsetOf(recordNumber);
    const std::size_t length = std::min(data.size(), recordLength_);
    writeAll(fd_, data.data(), length, offset, path_);
  }

  void close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    int err = syncDescriptor(fd);
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) throwErrno(err, path_);
    if (created_) syncDirectory(path_.parent_path());
  }

  std::uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throwErrno(errno, path_);
    return static_cast<std::uint64_t>(st.st_size);
  }

 private:
  off_t offsetOf(std::int64_t recordNumber) const {
    // Record numbers run from 1; the offset must fit the host's file offsets.
    if (recordNumber < 1 || fd_ < 0 ||
        recordNumber - 1 >
            std::numeric_limits<off_t>::max() / static_cast<std::int64_t>(recordLength_) - 1) {
      throw DosError(fd_ < 0 ? ErrorCode::kBadFileNameOrNumber : ErrorCode::kBadRecordNumber,
                     path_.string());
    }
    return static_cast<off_t>((recordNumber - 1) * static_cast<std::int64_t>(recordLength_));
  }

  int fd_;
  std::size_t recordLength_;
  fs::path path_;
  bool created_;
  bool writable_;
};

// Owns a descriptor for the short text operations.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

HostFileSystem::HostFileSystem(fs::path currentDirectory)
    : currentDirectory_(std::move(currentDirectory)) {}

bool HostFileSystem::exists(const std::string& dosPath) {
  try {
    HostLocation location = DosPathMapper(currentDirectory_).resolve(dosPath);
    return location.exists && !location.name.empty();
  } catch (const DosError&) {
    return false;
  }
}

std::unique_ptr<RecordFile> HostFileSystem::openRecords(const std::string& dosPath,
                                                        std::size_t recordLength) {
  return open(dosPath, recordLength, true);
}

std::unique_ptr<RecordFile> HostFileSystem::openRecordsToRead(const std::string& dosPath,
                                                              std::size_t recordLength) {
  return open(dosPath, recordLength, false);
}

std::unique_ptr<RecordFile> HostFileSystem::open(const std::string& dosPath,
                                                 std::size_t recordLength, bool writable) {
  if (recordLength == 0) throw DosError(ErrorCode::kBadFileMode, dosPath);
  HostLocation location = DosPathMapper(currentDirectory_).resolve(dosPath);
  if (location.name.empty()) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  const fs::path path = location.path();
  const int access = writable ? O_RDWR : O_RDONLY;
  bool created = false;
  int fd = openRegularFile(path, access);
  if (fd < 0 && errno == ENOENT) {
    // A missing file is created, also by an open to read (it is then read as empty).
    fd = openRegularFile(path, O_RDWR | O_CREAT | O_EXCL);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = openRegularFile(path, access);  // a race
  }
  if (fd < 0) throwErrno(errno, path, ErrorCode::kPathNotFound);
  return std::make_unique<HostRecordFile>(fd, recordLength, path, created, writable);
}

void HostFileSystem::removeMatching(const std::string& dosPattern) {
  HostLocation location = DosPathMapper(currentDirectory_).resolve(dosPattern, true);
  if (location.name.empty()) return;  // a directory is no file pattern
  std::vector<fs::path> victims;
  std::error_code ec;
  fs::directory_iterator it(location.directory, ec);
  if (ec) throwErrno(ec.value(), location.directory, ErrorCode::kPathNotFound);
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) throwErrno(ec.value(), location.directory, ErrorCode::kPathNotFound);
    const std::string name = it->path().filename().string();
    if (!matchesDosPattern(location.name, name)) continue;
    std::error_code statError;
    if (!fs::is_regular_file(it->path(), statError)) continue;  // files only, links to files too
    victims.push_back(it->path());
  }
  for (const fs::path& victim : victims) {
    if (::unlink(victim.c_str()) != 0 && errno != ENOENT) throwErrno(errno, victim);
  }
  if (!victims.empty()) syncDirectory(location.directory);
}

std::string HostFileSystem::readText(const std::string& dosPath) {
  HostLocation location = DosPathMapper(currentDirectory_).resolve(dosPath);
  if (location.name.empty()) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  if (!location.exists) throw DosError(ErrorCode::kFileNotFound, dosPath);
  const fs::path path = location.path();
  // The name is there: a link to nothing is a path that leads nowhere, not a missing file.
  Descriptor d{openRegularFile(path, O_RDONLY)};
  if (d.fd < 0) throwErrno(errno, path, ErrorCode::kPathNotFound);
  std::string text;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(d.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, path);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

void HostFileSystem::writeText(const std::string& dosPath, const std::string& content) {
  HostLocation location = DosPathMapper(currentDirectory_).resolve(dosPath);
  if (location.name.empty()) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  const fs::path path = location.path();
  Descriptor d{openRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC)};
  if (d.fd < 0) throwErrno(errno, path, ErrorCode::kPathNotFound);
  writeAll(d.fd, reinterpret_cast<const std::uint8_t*>(content.data()), content.size(), -1, path);
  int err = syncDescriptor(d.fd);
  int fd = d.fd;
  d.fd = -1;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) throwErrno(err, path);
  if (!location.exists) syncDirectory(location.directory);
}

std::optional<std::string> HostFileSystem::hostPathOf(const std::string& dosPath) {
  try {
    HostLocation location = DosPathMapper(currentDirectory_).resolve(dosPath);
    if (!location.exists || location.name.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::is_directory(location.path(), ec)) return std::nullopt;
    return location.path().string();
  } catch (const DosError&) {
    return std::nullopt;
  }
}

}  // namespace acdir
