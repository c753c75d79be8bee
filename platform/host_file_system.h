// The DOS file system realised on the host's own file system.
//
// Drive letters map to host directories through the folder `dosdevices/` in the current
// directory (entries "a:" to "z:", directories or symlinks to directories); without a "c:" entry
// drive C: is the current directory itself. C: is the current drive, and its current directory
// is its root. Existing names are found without regard to letter case; new files are created
// with the name as spelled. See platform/dos_path.h for the path rules.
//
// Host failures are thrown as DosError: 71 unmapped drive, 76 missing directory, 70 permission
// or read-only, 61 disk full or short write, 53 missing file where one must exist, 64 a name the
// host cannot hold. A directory named where a file is needed gives 70, as DOS itself answers
// "access denied" when a directory is opened as a file; so does a FIFO, socket or device, which
// is opened without blocking and refused, so that no open or read waits on it.
//
// The current directory is held open, as a process holds its own, and paths below it are
// reached through that handle. A path spelled as it exists on the host costs one stat for an
// existence test and one open for an open, besides one fstat of the current directory for the
// drive mapping; an open that follows the existence test of the same path at once takes the
// test's mapping and its finding that the name is a regular file. Names in another letter
// case are found through directory listings kept while each directory is unchanged
// (platform/directory_names.h), so a file created, deleted or renamed by any process is seen at
// the next lookup.
//
// While a lock taken by lockFile is held, the directory of the locked file (the data directory)
// is held open too, opened after the lock was taken and closed with the lock: files in it are
// reached by their names through that handle, and its listing is checked by an fstat of it, so
// a lookup there walks no path. The locked file itself is not opened again while the lock is
// held: an open or readText of the DOS path the lock was taken on gets a duplicate of the lock's
// descriptor (open for writing too under an exclusive lock), so an operation opens RECORD.IDX
// once on the host; closing it leaves the lock held. Nothing of it outlives the lock. A record
// file is synced to the disk when it is closed after a write (or after it was created), never
// after reads alone.
//
// The Windows build has its own HostFileSystem over the Win32 file API, with the same public
// interface: platform/win32_host_file_system.h.
#pragma once

#if defined(_WIN32)
#include "platform/win32_host_file_system.h"
#else

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/directory_names.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace acdir {

class HostFileSystem : public FileSystem {
 public:
  // `currentDirectory` is the process's current directory as the DOS world sees it; the program
  // passes std::filesystem::current_path(), tests a temporary directory.
  explicit HostFileSystem(std::filesystem::path currentDirectory);
  // The process's own file system: its current directory (the Windows build takes native paths
  // here instead).
  HostFileSystem() : HostFileSystem(std::filesystem::current_path()) {}
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  bool exists(const std::string& dosPath) override;
  std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                          std::size_t recordLength) override;
  std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                std::size_t recordLength) override;
  void removeMatching(const std::string& dosPattern) override;
  // One read of the directory, through the current or the held directory's handle where it is
  // one of those (so no path is walked).
  std::optional<std::vector<std::string> > namesMatching(const std::string& dosPattern) override;
  std::string readText(const std::string& dosPath) override;
  void writeText(const std::string& dosPath, const std::string& content) override;
  void writeCopy(const std::string& originalDosPath, const std::string& dosPath,
                 const std::string& content) override;
  std::unique_ptr<FileLock> replaceWhole(const std::string& dosPath, const std::string& content,
                                         bool locked) override;
  char currentDrive() override { return 'C'; }
  std::optional<std::string> hostPathOf(const std::string& dosPath) override;
  // The lock of platform/range_lock.h on a descriptor of its own. When the name was replaced by
  // another file while the lock was awaited (INSTALL, a repair), the lock is taken again on the
  // file the name holds now, within the same time limit. A path spelled as it exists is opened
  // at once, as by open(). The lock's file's directory is held open until the lock is released
  // (see above). Directory listings are checked against their directory's stat at the next
  // lookup after the lock, as at every lookup, so a file another program created or removed
  // under its lock is seen.
  LockResult lockFile(const std::string& dosPath, LockMode mode,
                      std::chrono::milliseconds limit) override;

  const std::filesystem::path& currentDirectory() const { return currentDirectory_; }

  // The file a lock taken by lockFile holds open, while it is held.
  struct LockedFile {
    std::string dosPath;
    std::string hostPath;
    int fd = -1;
    bool writable = false;  // an exclusive lock's descriptor is open for writing too
  };

 private:
  std::unique_ptr<RecordFile> open(const std::string& dosPath, std::size_t recordLength,
                                   bool writable);
  // The exact spelling of `dosPath` relative to the current directory (exactSpellingOf below
  // the drive root); nothing when the path has no exact spelling. Throws as resolve().
  std::optional<std::string> exactPathBelow(const std::string& dosPath);
  // Opens `dosPath` by its exact spelling (exactPathBelow), through the held data directory where
  // it lies there, as a regular file with `access`; sets `hostPath`. -1 when there is no exact
  // spelling or the open fails: the caller then takes the full lookup.
  int openExactSpelling(const std::string& dosPath, int access, std::string& hostPath);
  // Where `below` (relative to the current directory) is reached by the *at() calls: through the
  // held data directory by its name when it lies there, otherwise as base() and atBase().
  std::pair<int, std::string> reach(const std::string& below) const;
  // A path relative to the current directory: as the host names it, and as the *at() calls take
  // it together with base() (the current directory's handle, or AT_FDCWD without one).
  std::string hostPathBelow(const std::string& below) const;
  std::string atBase(const std::string& below) const;
  int base() const;
  // The path the last existence test found for `dosPath` to be a regular file, when this is the
  // next file operation and it comes at once; forgets it either way.
  std::optional<std::string> takeTested(const std::string& dosPath);
  // A new descriptor (dup) of the file the held lock has open when `dosPath` names it as the lock
  // was asked for and it allows `writable`; -1 otherwise.
  int lockedDescriptor(const std::string& dosPath, bool writable) const;

  std::filesystem::path currentDirectory_;
  DirectoryNames names_;  // holds the current directory open
  DosPathMapper mapper_;  // finds names through names_
  // Exact spellings of the DOS paths used so far (they depend on the text alone).
  static constexpr std::size_t kMostSpellings = 256;
  std::unordered_map<std::string, std::optional<ExactSpelling> > spellings_;

  // Every operation of this file system and of its record files counts one.
  std::shared_ptr<std::uint64_t> activity_;
  // What the last existence test found. An open of the same path that follows it with no other
  // file operation in between, within kTestedFresh, opens it without validating the drive
  // mapping again: the test and the open act as one "open the existing file", and the open
  // itself still goes to the live file (a file gone since takes the full lookup).
  struct Tested {
    std::string dosPath;
    std::string below;
    std::uint64_t activity = 0;
    std::chrono::steady_clock::time_point at;
  };
  static constexpr std::chrono::milliseconds kTestedFresh{1};
  std::optional<Tested> tested_;
  // The file of the lock held now (the last taken), ended with the lock.
  std::weak_ptr<LockedFile> locked_;
};

}  // namespace acdir

#endif  // !_WIN32
