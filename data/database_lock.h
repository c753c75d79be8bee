// The database's advisory lock, held for one operation: shared while an operation reads the
// data files, exclusive from the first read a change depends on to its last write. It is the
// lock of platform/range_lock.h on the database's RECORD.IDX.
//
// A RECORD.IDX that is not there is not created to be locked: the operation goes on without the
// lock and meets the missing file itself (its path notice). INSTALL and a repair, which write a
// new RECORD.IDX, write it whole under a temporary name with the lock already on it and rename
// it into place (replaceLockedIndex): the lock of the operation moves to the new file, so that
// no other program finds the new file unlocked between the operation's first write and its last.
//
// No change without the lock: when the lock cannot be taken (the lock call fails, a lock
// manager does not answer, the host fails opening RECORD.IDX for it), an exclusive lock fails
// with DosError 75 whose detail holds kLockFailedText and the reason, and nothing is changed; a
// shared one goes on unlocked, as reads cannot damage the files. A RECORD.IDX that cannot be
// opened as the lock needs it (one that cannot be written, for an exclusive lock) stops a change
// with that fault (70) before anything is written. A path that leads to no file (a missing
// directory, an unmapped drive) is no lock failure: the operation meets it itself. A file system
// that takes no locks at all (the lock call answers that it has none) is treated the same, unless
// the user said to use it without locks (`withoutLocks`): then changes go on unlocked too.
// `DatabaseLocking::unlocked` is told once per run, with the reason, when an operation goes on
// without the lock.
//
// Locks nest: a lock taken while this run already holds one for the same state is no lock of
// its own (an open file description lock taken twice would wait for itself); an exclusive lock
// inside a shared one is a programming error (std::logic_error), as it could not be taken
// without letting go of what was read.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/data_state.h"
#include "platform/error_code.h"
#include "platform/file_system.h"

namespace acdir {

// The detail of the DosError 75 thrown when the limit passes.
inline constexpr const char* kDatabaseInUseText = "the directory is in use by another program";
// The beginning of the detail of the DosError 75 thrown when the lock cannot be taken: then
// ": " and the reason.
inline constexpr const char* kLockFailedText = "the database lock cannot be taken";

class DatabaseLock {
 public:
  // Locks the database of the aircraft data directory. Throws DosError 75 (kDatabaseInUse)
  // when another program held a conflicting lock for the whole limit.
  DatabaseLock(DataState& p, LockMode mode);
  // The same for the record index at `indexPath`.
  DatabaseLock(FileSystem& files, std::string indexPath, LockMode mode, DatabaseLocking& locking);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  // Holds `lock` (of a RECORD.IDX just put in place under this lock's name) from now on, then
  // lets go of the old one. Inside a nested lock the outermost takes it.
  void adopt(std::unique_ptr<FileLock> lock);
  // Whether a lock of the file system is held (false when this one is nested, or unlocked).
  bool holdsFileLock() const { return lock_ != nullptr; }
  const std::string& indexPath() const { return indexPath_; }

 private:
  std::unique_ptr<FileLock> take();
  LockResult tryLock(std::chrono::milliseconds limit);

  FileSystem& files_;
  std::string indexPath_;
  LockMode mode_;
  DatabaseLocking& locking_;
  bool outermost_;
  std::unique_ptr<FileLock> lock_;
};

// Runs `body` as one operation under the database lock in `mode`. The lock is taken first: a
// wait past the limit goes to the error trap as error 75 under location::kDatabaseLock, and
// `body` does not run. A fault that reaches the trap inside `body` is answered "abandon" at
// once and shown by the trap only after the lock is let go, so that no notice or question
// waits for a key while the lock is held (only the first such fault is shown). Inside an
// operation that holds the lock already, `body` simply runs. Returns what `body` returned, or
// false when the lock could not be taken (its fault then goes to `lockFault` too, when given).
bool underDatabaseLock(DataState& p, LockMode mode, const std::function<bool()>& body,
                       std::optional<DosError>* lockFault = nullptr);

// Whether this run holds the database lock on the record index at `indexPath`: the lock holds
// that file open, so while it is held the file is there.
bool holdsDatabaseLockOn(const DatabaseLocking& locking, const std::string& indexPath);

// Inside an exclusive lock of this run: replaces RECORD.IDX by `content` whole
// (FileSystem::replaceWhole, locked), and the outermost lock moves to the new file. Throws
// DosError when the file cannot be written; then RECORD.IDX is as it was.
void replaceLockedIndex(DataState& p, const std::string& content);

}  // namespace acdir
