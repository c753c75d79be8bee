// The database lock taken in two waits, so that a long wait can be told after noticeAfter.
#include "data/database_lock.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "data/data_state.h"
#include "data/data_files.h"
#include "platform/error_code.h"

namespace acdir {

DatabaseLock::DatabaseLock(DataState& p, LockMode mode)
    : DatabaseLock(p.devices.files, dataFilePath(p, kRecordIndexFile), mode, p.locking) {}

DatabaseLock::DatabaseLock(FileSystem& files, std::string indexPath, LockMode mode,
                           DatabaseLocking& locking)
    : files_(files),
      indexPath_(std::move(indexPath)),
      mode_(mode),
      locking_(locking),
      outermost_(locking.depth == 0) {
  if (!outermost_) {
    if (mode == LockMode::kExclusive && locking_.heldMode == LockMode::kShared) {
      throw std::logic_error("an exclusive database lock inside a shared one");
    }
    ++locking_.depth;
    return;
  }
  lock_ = take();
  locking_.heldMode = mode;
  locking_.outermost = this;
  ++locking_.depth;
}

DatabaseLock::~DatabaseLock() {
  lock_.reset();
  if (outermost_) locking_.outermost = nullptr;
  --locking_.depth;
}

void DatabaseLock::adopt(std::unique_ptr<FileLock> lock) {
  if (!outermost_) {
    if (locking_.outermost != nullptr) locking_.outermost->adopt(std::move(lock));
    return;
  }
  lock_ = std::move(lock);  // the old file's lock goes only now
}

LockResult DatabaseLock::tryLock(std::chrono::milliseconds limit) {
  try {
    return files_.lockFile(indexPath_, mode_, limit);
  } catch (const DosError& e) {
    switch (e.code()) {
      case ErrorCode::kPathNotFound:
      case ErrorCode::kDiskNotReady:
      case ErrorCode::kBadFileName:
      case ErrorCode::kBadFileNameOrNumber:
      case ErrorCode::kFileNotFound:
        // No directory, drive or file to lock: the operation meets that fault itself, with
        // its own notice, before it could change anything.
        return {LockResult::Status::kNoFile, nullptr, {}};
      default:
        break;
    }
    if (classOf(e.code()) == ErrorClass::kDisk || classOf(e.code()) == ErrorClass::kFile) {
      // A file that cannot be opened as the lock needs it (one that cannot be written, for an
      // exclusive lock): a change stops with that fault before anything is written; a read goes
      // on without the lock.
      if (mode_ == LockMode::kExclusive) throw;
      return {LockResult::Status::kFailed, nullptr, e.what()};
    }
    // The host failed in another way (a server that does not answer): the lock failed.
    return {LockResult::Status::kFailed, nullptr, e.what()};
  }
}

std::unique_ptr<FileLock> DatabaseLock::take() {
  const auto first = std::min(locking_.noticeAfter, locking_.limit);
  LockResult result = tryLock(first);
  if (result.status == LockResult::Status::kTimedOut && locking_.limit > first) {
    if (locking_.waiting) locking_.waiting();
    result = tryLock(locking_.limit - first);
    if (locking_.waitOver) locking_.waitOver();
  }
  switch (result.status) {
    case LockResult::Status::kHeld:
      return std::move(result.lock);
    case LockResult::Status::kTimedOut:
      throw DosError(ErrorCode::kDatabaseInUse, indexPath_ + ": " + kDatabaseInUseText);
    case LockResult::Status::kNoFile:
      return nullptr;
    case LockResult::Status::kUnsupported:
    case LockResult::Status::kFailed:
      break;
  }
  const bool mayGoOn = mode_ == LockMode::kShared ||
                       (result.status == LockResult::Status::kUnsupported && locking_.withoutLocks);
  if (!mayGoOn) {
    throw DosError(ErrorCode::kDatabaseInUse,
                   indexPath_ + ": " + kLockFailedText + ": " + result.detail);
  }
  if (!locking_.unlockedTold) {
    locking_.unlockedTold = true;
    if (locking_.unlocked) locking_.unlocked(result.detail);
  }
  return nullptr;
}

bool holdsDatabaseLockOn(const DatabaseLocking& locking, const std::string& indexPath) {
  return locking.outermost != nullptr && locking.outermost->holdsFileLock() &&
         locking.outermost->indexPath() == indexPath;
}

void replaceLockedIndex(DataState& p, const std::string& content) {
  std::unique_ptr<FileLock> lock =
      p.devices.files.replaceWhole(dataFilePath(p, kRecordIndexFile), content, true);
  if (p.locking.outermost != nullptr) p.locking.outermost->adopt(std::move(lock));
}

bool underDatabaseLock(DataState& p, LockMode mode, const std::function<bool()>& body,
                       std::optional<DosError>* lockFault) {
  if (p.locking.depth > 0) return body();
  std::optional<DatabaseLock> lock;
  const auto take = [&] {
    try {
      lock.emplace(p, mode);
    } catch (const DosError& e) {
      if (lockFault != nullptr) *lockFault = e;
      throw;
    }
  };
  if (!runTrapped(p, location::kDatabaseLock, take)) return false;
  if (!p.errorTrap) return body();
  struct Deferred {
    DosError error;
    int errorLocation;
  };
  std::optional<Deferred> deferred;
  ErrorTrap trap = std::exchange(p.errorTrap, [&](const DosError& e, int errorLocation) {
    if (!deferred) deferred = Deferred{e, errorLocation};
    return TrapOutcome::kAbandon;
  });
  struct Restore {
    DataState& p;
    ErrorTrap& trap;
    ~Restore() { p.errorTrap = std::move(trap); }
  };
  bool result = false;
  {
    Restore restore{p, trap};
    result = body();
  }
  lock.reset();
  if (deferred) p.errorTrap(deferred->error, deferred->errorLocation);
  return result;
}

}  // namespace acdir
