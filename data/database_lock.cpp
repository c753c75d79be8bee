// The database lock taken in two waits, so that a long wait can be told after noticeAfter.
#include "data/database_lock.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "data/data_state.h"
#include "data/record_file.h"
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

void DatabaseLock::lockCreated() {
  if (!outermost_) return;
  std::unique_ptr<FileLock> created = take();
  lock_ = std::move(created);  // the old file's lock goes only now
}

LockResult DatabaseLock::tryLock(std::chrono::milliseconds limit) {
  try {
    return files_.lockFile(indexPath_, mode_, limit);
  } catch (const DosError& e) {
    // The file cannot be opened for the lock (an unmapped drive, a missing directory, a file
    // that cannot be written): the operation meets that fault itself, with its own notice.
    return {LockResult::Status::kUnsupported, nullptr, e.what()};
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
      if (!locking_.unlockedTold) {
        locking_.unlockedTold = true;
        if (locking_.unlocked) locking_.unlocked(result.detail);
      }
      return nullptr;
  }
  return nullptr;
}

bool holdsDatabaseLockOn(const DatabaseLocking& locking, const std::string& indexPath) {
  return locking.outermost != nullptr && locking.outermost->holdsFileLock() &&
         locking.outermost->indexPath() == indexPath;
}

void lockCreatedDatabase(DataState& p) {
  if (p.locking.outermost != nullptr) p.locking.outermost->lockCreated();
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
