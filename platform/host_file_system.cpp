// The DOS file system over POSIX files: record files through pread/pwrite on one descriptor,
// whole text files, pattern deletion, and the mapping of host failures to error codes. Every
// descriptor is opened close-on-exec, so a hand-over to another program leaks none of them.
#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/dos_path.h"
#include "platform/range_lock.h"

namespace acdir {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwErrno(int errnum, const fs::path& path,
                             ErrorCode missing = ErrorCode::kFileNotFound) {
  throw DosError(errorCodeOfErrno(errnum, missing), path.string() + ": " + std::strerror(errnum));
}

// Opens `path`, relative to the directory handle `at` (AT_FDCWD: the process's own), with EINTR
// retried; -1 and errno on failure.
int openAtRetrying(int at, const char* path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = ::openat(at, path, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Writes all of `data` at `offset` (or at the file position when offset < 0). A write that the
// host takes only in part and then refuses ends as disk full when no better code is known.
void writeAll(int fd, const std::uint8_t* data, std::size_t length, off_t offset,
              const std::string& path) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = offset < 0 ? ::write(fd, data + done, length - done)
                           : ::pwrite(fd, data + done, length - done, offset + off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, path);
    }
    if (n == 0) throw DosError(ErrorCode::kDiskFull, path + ": short write");
    done += static_cast<std::size_t>(n);
  }
}

// fsync that tolerates targets which cannot be synced (pipes, character devices).
int syncDescriptor(int fd) {
  if (::fsync(fd) == 0) return 0;
  if (errno == EINVAL || errno == EROFS) return 0;
  return errno;
}

// Syncs `fd` (when `sync`) and closes it; the first error of the two, 0 for none. The descriptor
// is closed either way.
int closeSynced(int fd, bool sync = true) {
  int err = sync ? syncDescriptor(fd) : 0;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err;
}

// Reads up to `length` bytes at `offset` into `out`, as many requests as the host needs; stops at
// the end of the file. Returns how many bytes were read.
std::size_t preadAll(int fd, std::uint8_t* out, std::size_t length, off_t offset,
                     const std::string& path) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd, out + done, length - done, offset + off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, path);
    }
    if (n == 0) break;  // end of file
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Makes a new directory entry durable.
void syncDirectory(const fs::path& directory) {
  int fd = openAtRetrying(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  if (const int err = closeSynced(fd); err != 0) {
    throwErrno(err, directory, ErrorCode::kPathNotFound);
  }
}

// Opens `path` (relative to `at`) without blocking (a FIFO would wait for its other end) and
// keeps the descriptor only for a regular file: a directory, FIFO, socket or device is refused
// with 70, as DOS answers "access denied" for a name that is no file. Returns -1 with errno when
// the open itself fails.
int openRegularFile(int at, const std::string& path, int flags, mode_t mode = 0666) {
  const int fd = openAtRetrying(at, path.c_str(), flags | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool directory = S_ISDIR(st.st_mode);
    ::close(fd);
    throw DosError(ErrorCode::kPermissionDenied,
                   path + (directory ? ": is a directory" : ": is no regular file"));
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

int openRegularFile(const fs::path& path, int flags, mode_t mode = 0666) {
  return openRegularFile(AT_FDCWD, path.native(), flags, mode);
}

class HostRecordFile : public RecordFile {
 public:
  HostRecordFile(int fd, std::size_t recordLength, std::string path, bool created, bool writable,
                 std::shared_ptr<std::uint64_t> activity)
      : fd_(fd),
        recordLength_(recordLength),
        path_(std::move(path)),
        created_(created),
        writable_(writable),
        activity_(std::move(activity)) {}
  ~HostRecordFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  HostRecordFile(const HostRecordFile&) = delete;
  HostRecordFile& operator=(const HostRecordFile&) = delete;

  std::size_t recordLength() const override { return recordLength_; }

  void read(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    readSpan(recordNumber, out.first(std::min(out.size(), recordLength_)));
    // The part of `out` past one record reads as zero bytes too.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), recordLength_)),
              out.end(), std::uint8_t{0});
  }

  // Bytes past the end of the file read as zero bytes.
  std::size_t readSpan(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    ++*activity_;
    const std::size_t done = preadAll(fd_, out.data(), out.size(), offsetOf(recordNumber), path_);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::uint8_t{0});
    return done;
  }

  void write(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    ++*activity_;
    if (!writable_) throw DosError(ErrorCode::kBadFileMode, path_ + ": opened to read");
    const off_t offset = offsetOf(recordNumber);
    const std::size_t length = std::min(data.size(), recordLength_);
    written_ = true;  // even a failed write may have changed the file
    writeAll(fd_, data.data(), length, offset, path_);
  }

  void writeSpan(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    ++*activity_;
    if (!writable_) throw DosError(ErrorCode::kBadFileMode, path_ + ": opened to read");
    const off_t offset = offsetOf(recordNumber);
    written_ = true;
    writeAll(fd_, data.data(), data.size(), offset, path_);
  }

  // Only a file that was written or created has anything to push to the disk; syncing one that
  // was only read would flush the device for nothing.
  void close() override {
    ++*activity_;
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (const int err = closeSynced(fd, written_ || created_); err != 0) throwErrno(err, path_);
    if (created_) syncDirectory(fs::path(path_).parent_path());
  }

  std::uint64_t size() override {
    ++*activity_;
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
                     path_);
    }
    return static_cast<off_t>((recordNumber - 1) * static_cast<std::int64_t>(recordLength_));
  }

  int fd_;
  std::size_t recordLength_;
  std::string path_;
  bool created_;
  bool writable_;
  bool written_ = false;
  std::shared_ptr<std::uint64_t> activity_;  // the file system's count of file operations
};

// The lock's descriptor, and the data directory held open while it is held.
class HostFileLock : public FileLock {
 public:
  HostFileLock(int fd, std::shared_ptr<DirectoryNames::Held> directory,
               std::shared_ptr<HostFileSystem::LockedFile> locked = nullptr)
      : fd_(fd), directory_(std::move(directory)), locked_(std::move(locked)) {}
  ~HostFileLock() override { ::close(fd_); }  // the open file's locks go with it
  HostFileLock(const HostFileLock&) = delete;
  HostFileLock& operator=(const HostFileLock&) = delete;

 private:
  int fd_;
  std::shared_ptr<DirectoryNames::Held> directory_;
  std::shared_ptr<HostFileSystem::LockedFile> locked_;  // what open() finds while it is held
};

// Owns a descriptor for the short text operations.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Writes `content` into a new temporary file beside `path` (".NAME.XXXXXX" in `directory`),
// with the owner and permission bits of `like` (never a set-id or sticky bit) or, without it,
// those a new file gets under the umask, and syncs it. Returns its descriptor and its name in
// `temporary`; on any failure it is removed again and DosError thrown.
int writeTemporaryBeside(const fs::path& directory, const std::string& name, const fs::path& path,
                         const struct stat* like, const std::string& content,
                         std::string& temporary) {
  temporary = (directory / ("." + name + ".XXXXXX")).string();
  Descriptor d{::mkostemp(temporary.data(), O_CLOEXEC)};
  if (d.fd < 0) throwErrno(errno, path, ErrorCode::kPathNotFound);
  const auto fail = [&](int err) {
    ::unlink(temporary.c_str());
    throwErrno(err, path);
  };
  if (like != nullptr) {
    if (::fchown(d.fd, like->st_uid, like->st_gid) != 0 && errno != EPERM) fail(errno);
    if (::fchmod(d.fd, like->st_mode & 0777) != 0) fail(errno);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(d.fd, 0666 & ~mask) != 0) fail(errno);
  }
  try {
    writeAll(d.fd, reinterpret_cast<const std::uint8_t*>(content.data()), content.size(), -1,
             path.native());
  } catch (const DosError&) {
    ::unlink(temporary.c_str());
    throw;
  }
  if (const int err = syncDescriptor(d.fd); err != 0) fail(err);
  const int fd = d.fd;
  d.fd = -1;
  return fd;
}

}  // namespace

HostFileSystem::HostFileSystem(fs::path currentDirectory)
    : currentDirectory_(std::move(currentDirectory)),
      names_(currentDirectory_.native()),
      mapper_(currentDirectory_, names_),
      activity_(std::make_shared<std::uint64_t>(0)) {}

std::optional<std::string> HostFileSystem::exactPathBelow(const std::string& dosPath) {
  auto known = spellings_.find(dosPath);
  if (known == spellings_.end()) {
    std::optional<ExactSpelling> spelling = exactSpellingOf(dosPath);  // a bad name throws
    if (spellings_.size() >= kMostSpellings) spellings_.clear();
    known = spellings_.emplace(dosPath, std::move(spelling)).first;
  }
  if (!known->second) return std::nullopt;
  const std::string root = mapper_.driveRootBelow(known->second->drive);
  if (root.empty()) return known->second->below;
  return root + "/" + known->second->below;
}

int HostFileSystem::openExactSpelling(const std::string& dosPath, int access,
                                      std::string& hostPath) {
  const std::optional<std::string> below = exactPathBelow(dosPath);
  if (!below) return -1;
  const auto [at, name] = reach(*below);
  const int fd = openRegularFile(at, name, access);
  if (fd >= 0) hostPath = hostPathBelow(*below);
  return fd;
}

std::string HostFileSystem::hostPathBelow(const std::string& below) const {
  return currentDirectory_.native() + "/" + below;
}

int HostFileSystem::base() const {
  return names_.anchorHandle() < 0 ? AT_FDCWD : names_.anchorHandle();
}

std::string HostFileSystem::atBase(const std::string& below) const {
  return names_.anchorHandle() < 0 ? hostPathBelow(below) : below;
}

std::pair<int, std::string> HostFileSystem::reach(const std::string& below) const {
  if (std::shared_ptr<DirectoryNames::Held> held = names_.held()) {
    const std::string path = hostPathBelow(below);
    const std::size_t slash = path.rfind('/');
    if (slash == held->path.size() && path.compare(0, slash, held->path) == 0) {
      return {held->handle, path.substr(slash + 1)};
    }
  }
  return {base(), atBase(below)};
}

int HostFileSystem::lockedDescriptor(const std::string& dosPath, bool writable) const {
  const std::shared_ptr<LockedFile> locked = locked_.lock();
  if (!locked || locked->dosPath != dosPath || (writable && !locked->writable)) return -1;
  return ::fcntl(locked->fd, F_DUPFD_CLOEXEC, 0);
}

std::optional<std::string> HostFileSystem::takeTested(const std::string& dosPath) {
  std::optional<Tested> tested = std::move(tested_);
  tested_.reset();
  if (!tested || tested->dosPath != dosPath || tested->activity != *activity_ ||
      std::chrono::steady_clock::now() - tested->at > kTestedFresh) {
    return std::nullopt;
  }
  return std::move(tested->below);
}

bool HostFileSystem::exists(const std::string& dosPath) {
  ++*activity_;
  try {
    if (std::optional<std::string> below = exactPathBelow(dosPath)) {
      struct stat st {};
      const auto [at, name] = reach(*below);
      if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(st.st_mode)) {
          tested_ =
              Tested{dosPath, std::move(*below), *activity_, std::chrono::steady_clock::now()};
        }
        return true;
      }
    }
    HostLocation location = mapper_.resolve(dosPath);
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
  const std::optional<std::string> tested = takeTested(dosPath);
  ++*activity_;
  if (recordLength == 0) throw DosError(ErrorCode::kBadFileMode, dosPath);
  const int access = writable ? O_RDWR : O_RDONLY;
  auto recordFile = [&](int fd, std::string hostPath, bool created) {
    return std::make_unique<HostRecordFile>(fd, recordLength, std::move(hostPath), created,
                                            writable, activity_);
  };
  // The file a held lock has open is not opened again: its descriptor serves the operation too.
  if (const int fd = lockedDescriptor(dosPath, writable); fd >= 0) {
    return recordFile(fd, locked_.lock()->hostPath, false);
  }
  // A path spelled as it is on the host opens at once. The one the existence test has just found
  // to be a regular file is opened as such, without blocking in case it has just been replaced
  // by a FIFO; it stays non-blocking, which a regular file's reads and writes ignore. The exact
  // spelling under the drive root is checked to be a regular file. Everything else (another
  // letter case, a missing file to create, any failure of the open) takes the full lookup.
  if (tested) {
    const auto [at, name] = reach(*tested);
    const int fd = openAtRetrying(at, name.c_str(), access | O_NONBLOCK);
    if (fd >= 0) return recordFile(fd, hostPathBelow(*tested), false);
  }
  {
    std::string hostPath;
    const int fd = openExactSpelling(dosPath, access, hostPath);
    if (fd >= 0) return recordFile(fd, std::move(hostPath), false);
  }
  HostLocation location = mapper_.resolve(dosPath);
  if (location.name.empty()) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  const fs::path path = location.path();
  bool created = false;
  int fd = openRegularFile(path, access);
  if (fd < 0 && errno == ENOENT) {
    // A missing file is created, also by an open to read (it is then read as empty).
    fd = openRegularFile(path, O_RDWR | O_CREAT | O_EXCL);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = openRegularFile(path, access);  // a race
  }
  if (fd < 0) throwErrno(errno, path, ErrorCode::kPathNotFound);
  return recordFile(fd, path.native(), created);
}

void HostFileSystem::removeMatching(const std::string& dosPattern) {
  ++*activity_;
  HostLocation location = mapper_.resolve(dosPattern, true);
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

std::optional<std::vector<std::string>> HostFileSystem::namesMatching(
    const std::string& dosPattern) {
  ++*activity_;
  try {
    HostLocation location = mapper_.resolve(dosPattern, true);
    if (location.name.empty()) return std::nullopt;
    const std::string directory = location.directory.native();
    int fd = -1;
    const std::shared_ptr<DirectoryNames::Held> held = names_.held();
    if (held && held->path == directory) {
      fd = openAtRetrying(held->handle, ".", O_RDONLY | O_DIRECTORY);
    } else if (names_.anchorHandle() >= 0 && names_.anchor() == directory) {
      fd = openAtRetrying(names_.anchorHandle(), ".", O_RDONLY | O_DIRECTORY);
    } else {
      fd = openAtRetrying(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY);
    }
    if (fd < 0) return std::nullopt;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
      ::close(fd);
      return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && matchesDosPattern(location.name, name)) {
        names.push_back(name);
      }
    }
    const bool complete = errno == 0;
    ::closedir(listing);
    if (!complete) return std::nullopt;
    return names;
  } catch (const DosError&) {
    return std::nullopt;
  }
}

std::string HostFileSystem::readText(const std::string& dosPath) {
  ++*activity_;
  // A path spelled as it is on the host opens at once, as open() does; another letter case, a
  // missing file or any failure of that open takes the full lookup.
  std::string exactPath;
  Descriptor d{lockedDescriptor(dosPath, false)};
  if (d.fd >= 0) {
    exactPath = locked_.lock()->hostPath;
  } else {
    d.fd = openExactSpelling(dosPath, O_RDONLY, exactPath);
  }
  fs::path path = exactPath;
  if (d.fd < 0) {
    HostLocation location = mapper_.resolve(dosPath);
    if (location.name.empty()) throw DosError(ErrorCode::kPermissionDenied, dosPath);
    if (!location.exists) throw DosError(ErrorCode::kFileNotFound, dosPath);
    path = location.path();
    // The name is there: a link to nothing is a path that leads nowhere, not a missing file.
    d.fd = openRegularFile(path, O_RDONLY);
    if (d.fd < 0) throwErrno(errno, path, ErrorCode::kPathNotFound);
  }
  // Large reads, so that a file on a share comes in few requests: the buffer grows by doubling
  // until a read finds the end.
  std::string text(std::size_t{1} << 16, '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == text.size()) text.resize(text.size() * 2);
    const std::size_t n = preadAll(d.fd, reinterpret_cast<std::uint8_t*>(text.data()) + done,
                                   text.size() - done, off_t(done), path.native());
    done += n;
    if (done < text.size()) break;  // the end was found
  }
  text.resize(done);
  return text;
}

void HostFileSystem::writeText(const std::string& dosPath, const std::string& content) {
  ++*activity_;
  HostLocation location = mapper_.resolve(dosPath);
  if (location.name.empty()) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  const fs::path path = location.path();
  Descriptor d{openRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC)};
  if (d.fd < 0) throwErrno(errno, path, ErrorCode::kPathNotFound);
  writeAll(d.fd, reinterpret_cast<const std::uint8_t*>(content.data()), content.size(), -1,
           path.native());
  const int fd = std::exchange(d.fd, -1);
  if (const int err = closeSynced(fd); err != 0) throwErrno(err, path);
  if (!location.exists) syncDirectory(location.directory);
}

void HostFileSystem::writeCopy(const std::string& originalDosPath, const std::string& dosPath,
                               const std::string& content) {
  ++*activity_;
  HostLocation original = mapper_.resolve(originalDosPath);
  HostLocation location = mapper_.resolve(dosPath);
  if (original.name.empty() || location.name.empty()) {
    throw DosError(ErrorCode::kPermissionDenied, dosPath);
  }
  const fs::path path = location.path();
  struct stat st {};
  if (::stat(original.path().c_str(), &st) != 0) throwErrno(errno, original.path());
  std::string temporary;
  Descriptor d{
      writeTemporaryBeside(location.directory, location.name, path, &st, content, temporary)};
  const auto fail = [&](int err) {
    ::unlink(temporary.c_str());
    throwErrno(err, path);
  };
  // writeTemporaryBeside has synced it.
  const int fd = std::exchange(d.fd, -1);
  if (const int err = closeSynced(fd, false); err != 0) fail(err);
  // A link, unlike a rename, never replaces a file that took the name meanwhile.
  if (::link(temporary.c_str(), path.c_str()) != 0) fail(errno);
  ::unlink(temporary.c_str());
  syncDirectory(location.directory);
}

std::unique_ptr<FileLock> HostFileSystem::replaceWhole(const std::string& dosPath,
                                                       const std::string& content, bool locked) {
  ++*activity_;
  HostLocation location = mapper_.resolve(dosPath);
  if (location.name.empty()) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  const fs::path path = location.path();
  struct stat st {};
  const bool exists = location.exists && ::lstat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    throw DosError(ErrorCode::kPermissionDenied, path.string() + ": is no regular file");
  }
  // A file this user may not write keeps its bytes, as it would when written in place.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    throwErrno(errno, path);
  }
  std::string temporary;
  Descriptor d{writeTemporaryBeside(location.directory, location.name, path, exists ? &st : nullptr,
                                    content, temporary)};
  const auto fail = [&](int err) {
    ::unlink(temporary.c_str());
    throwErrno(err, path);
  };
  if (locked) {
    // Nobody else can know the temporary file yet: the lock is free.
    int error = 0;
    if (lockDatabaseRange(d.fd, LockMode::kExclusive, std::chrono::steady_clock::now(), error) !=
        RangeLockStatus::kHeld) {
      fail(error != 0 ? error : ENOLCK);
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
  syncDirectory(location.directory);
  if (!locked) return nullptr;
  const int fd = d.fd;
  d.fd = -1;
  return std::make_unique<HostFileLock>(fd, names_.hold(location.directory.native()));
}

std::optional<std::string> HostFileSystem::hostPathOf(const std::string& dosPath) {
  ++*activity_;
  try {
    HostLocation location = mapper_.resolve(dosPath);
    if (!location.exists || location.name.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::is_directory(location.path(), ec)) return std::nullopt;
    return location.path().string();
  } catch (const DosError&) {
    return std::nullopt;
  }
}

LockResult HostFileSystem::lockFile(const std::string& dosPath, LockMode mode,
                                    std::chrono::milliseconds limit) {
  ++*activity_;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const int access = mode == LockMode::kShared ? O_RDONLY : O_RDWR;
  for (;;) {
    // A path spelled as it is on the host opens at once, as open() does; another letter case or
    // any failure of that open takes the full lookup.
    std::string exactPath;
    Descriptor d{openExactSpelling(dosPath, access, exactPath)};
    fs::path path = exactPath;
    if (d.fd < 0) {
      HostLocation location = mapper_.resolve(dosPath);
      if (location.name.empty()) throw DosError(ErrorCode::kPermissionDenied, dosPath);
      if (!location.exists) return {LockResult::Status::kNoFile, nullptr, {}};
      path = location.path();
      d.fd = openRegularFile(path, access);
      if (d.fd < 0) {
        if (errno == ENOENT) return {LockResult::Status::kNoFile, nullptr, {}};
        throwErrno(errno, path);
      }
    }
    int error = 0;
    switch (lockDatabaseRange(d.fd, mode, deadline, error)) {
      case RangeLockStatus::kHeld:
        break;
      case RangeLockStatus::kTimedOut:
        return {LockResult::Status::kTimedOut, nullptr, {}};
      case RangeLockStatus::kUnsupported:
        return {LockResult::Status::kUnsupported, nullptr, std::strerror(error)};
      case RangeLockStatus::kFailed:
        return {LockResult::Status::kFailed, nullptr, path.string() + ": " + std::strerror(error)};
    }
    // The lock counts only on the file the name holds now. The data directory is opened now,
    // under the lock, and the name checked through it.
    std::shared_ptr<DirectoryNames::Held> directory = names_.hold(path.parent_path().native());
    struct stat held {};
    struct stat named {};
    const int namedStatus = directory
                                ? ::fstatat(directory->handle, path.filename().c_str(), &named, 0)
                                : ::stat(path.c_str(), &named);
    if (::fstat(d.fd, &held) == 0 && namedStatus == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      const int fd = d.fd;
      d.fd = -1;
      auto locked = std::make_shared<LockedFile>(
          LockedFile{dosPath, path.native(), fd, mode == LockMode::kExclusive});
      locked_ = locked;
      return {LockResult::Status::kHeld,
              std::make_unique<HostFileLock>(fd, std::move(directory), std::move(locked)),
              {}};
    }
  }
}

}  // namespace acdir
