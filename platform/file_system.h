// The DOS file system as the program sees it: drive letters, backslash-separated paths, names
// matched without regard to letter case.
//
// Every operation that can fail throws DosError with the code of the failure: 71 for a drive
// that is not mapped, 76 for a missing directory (or a path that cannot name one), 70 for a
// permission or read-only failure and for a name that is no regular file (a directory, FIFO or
// device: it is refused, never waited on), 61 for a full disk, 53 for a missing file where one
// must exist.
//
// lockFile takes the database's advisory lock (platform/range_lock.h): a lock on bytes of a file
// that hold no data, so that it never stands in the way of reading or writing the file itself.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace acdir {

// A file opened for fixed-length records, read and written by 1-based record number. Reading
// past the end gives zero bytes; writing past the end lengthens the file.
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  virtual std::size_t recordLength() const = 0;
  // Fills `out` (recordLength bytes) with record `recordNumber` (1-based).
  virtual void read(std::int64_t recordNumber, std::span<std::uint8_t> out) = 0;
  // Fills `out` (any length) with the bytes from the start of record `recordNumber` on, in one
  // request where the host allows it; bytes past the end of the file read as zero. Returns how
  // many of them the file held. By default record by record through read().
  virtual std::size_t readSpan(std::int64_t recordNumber, std::span<std::uint8_t> out) {
    const std::uint64_t fileSize = size();
    const std::size_t length = recordLength();
    for (std::size_t at = 0; at < out.size(); at += length) {
      read(recordNumber + static_cast<std::int64_t>(at / length),
           out.subspan(at, std::min(length, out.size() - at)));
    }
    const std::uint64_t start = static_cast<std::uint64_t>(recordNumber - 1) * length;
    return fileSize <= start
               ? 0
               : static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), fileSize - start));
  }
  // Writes `data` at the start of record `recordNumber`; data shorter than the record length
  // writes only those bytes (the rest of the record stays as it is on disk).
  virtual void write(std::int64_t recordNumber, std::span<const std::uint8_t> data) = 0;
  // Writes `data` (any length: consecutive records, the last one possibly in part) from the
  // start of record `recordNumber` on, in one request where the host allows it. By default
  // record by record through write().
  virtual void writeSpan(std::int64_t recordNumber, std::span<const std::uint8_t> data) {
    const std::size_t length = recordLength();
    for (std::size_t at = 0; at < data.size(); at += length) {
      write(recordNumber + static_cast<std::int64_t>(at / length),
            data.subspan(at, std::min(length, data.size() - at)));
    }
  }
  // Pushes written data to the disk and closes the file. Called on every normal path; the
  // destructor closes without reporting errors.
  virtual void close() = 0;
  // Size of the file in bytes.
  virtual std::uint64_t size() = 0;
};

enum class LockMode { kShared, kExclusive };

// A held lock; destroying it releases it.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

struct LockResult {
  enum class Status {
    kHeld,         // `lock` holds it
    kTimedOut,     // a conflicting lock of another program was held for the whole time limit
    kNoFile,       // the file is not there; nothing is created just to be locked
    kUnsupported,  // the file system takes no locks (ENOLCK, EOPNOTSUPP, ENOSYS)
    kFailed,       // the lock call failed for another reason (a lock manager gone, I/O)
  };
  Status status = Status::kHeld;
  std::unique_ptr<FileLock> lock;
  std::string detail;  // the host's reason, for kUnsupported and kFailed
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when the name is there, whatever it is (a file that cannot be read, a directory, a
  // FIFO, a dangling link): such a name must not be taken for a missing file and created over.
  // False for a path that names a directory (ending in a backslash). Never throws.
  virtual bool exists(const std::string& dosPath) = 0;
  // Opens the file for reading and writing in fixed-record mode; a missing file is created with
  // the name as spelled.
  virtual std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                                  std::size_t recordLength) = 0;
  // Opens the file for reading only, so that a read-only file or medium can be read; writing
  // through it throws 54 (bad file mode). A missing file is still created (empty), as with
  // openRecords. By default the same as openRecords.
  virtual std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                        std::size_t recordLength) {
    return openRecords(dosPath, recordLength);
  }
  // Deletes every file matching the pattern, whose last component may hold "*" and "?"
  // ("C:\NV\AIRCRAFT\*.IDX"). A pattern that matches nothing is not an error.
  virtual void removeMatching(const std::string& dosPattern) = 0;
  // The names in the directory that match the pattern (as removeMatching takes it:
  // "C:\NV\*.IDX"), as spelled on the host, in no order, whatever they name (a directory too,
  // which whoever opens it learns is no file): one look at the directory in place of testing
  // each name that may be missing. Nothing when the directory cannot be listed, and by default:
  // the caller then tests each name.
  virtual std::optional<std::vector<std::string>> namesMatching(const std::string& dosPattern) {
    (void)dosPattern;
    return std::nullopt;
  }
  // Whole text files. readText of a missing file throws 53.
  virtual std::string readText(const std::string& dosPath) = 0;
  virtual void writeText(const std::string& dosPath, const std::string& content) = 0;
  // Writes `content` as the new file `dosPath`, a copy of the existing file `originalDosPath`
  // (a backup): with that file's permissions (and, where the system allows, its owner and
  // group), written under a temporary name, synced, and only then given its name, which must
  // not be taken. So the name never holds a part of the copy, and a failure leaves nothing. By
  // default writeText.
  virtual void writeCopy(const std::string& originalDosPath, const std::string& dosPath,
                         const std::string& content) {
    (void)originalDosPath;
    writeText(dosPath, content);
  }
  // Replaces the file `dosPath` by `content` as a whole, so that the name never holds a part of
  // it: written under a temporary name beside it, synced, and then renamed over the name (a
  // missing file is created). The new file has the permission bits (and, where the system
  // allows, the owner and group) of the file it replaces, never a set-id or sticky bit. A file
  // that cannot be written is refused (70) and keeps its bytes; any failure leaves the name as
  // it was. With `locked`, the new file holds the database lock (platform/range_lock.h),
  // exclusive, from before it has its name, and the lock is returned: no other program can
  // take the file between its first write and its holder's last. Without it, returns nullptr.
  // By default the file is written over in place in one write, then locked.
  virtual std::unique_ptr<FileLock> replaceWhole(const std::string& dosPath,
                                                 const std::string& content, bool locked) {
    {
      std::unique_ptr<RecordFile> file = openRecords(dosPath, 1);
      file->writeSpan(
          1, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()),
                                           content.size()));
      file->close();
    }
    if (!locked) return nullptr;
    return lockFile(dosPath, LockMode::kExclusive, std::chrono::milliseconds(0)).lock;
  }
  // The current drive letter, 'A' to 'Z'.
  virtual char currentDrive() = 0;
  // The host path of an existing file, for handing the process over; empty when there is none.
  virtual std::optional<std::string> hostPathOf(const std::string& dosPath) = 0;
  // Takes the advisory lock on the existing file `dosPath`, shared or exclusive, waiting up to
  // `limit` for other programs' conflicting locks to go (in the operating system: nothing
  // spins). The lock belongs to the returned object alone: closing any other descriptor of the
  // same file leaves it held. Throws DosError when the file cannot be opened as it must be (70
  // for an exclusive lock on a file that cannot be written).
  virtual LockResult lockFile(const std::string& dosPath, LockMode mode,
                              std::chrono::milliseconds limit) = 0;
};

}  // namespace acdir
