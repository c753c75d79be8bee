// The database lock taken in two waits, so that a long wait can be told after noticeAfter.
#include "data/database_lock.h"

#include <stdexcept>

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
  ++locking_.depth;
}

DatabaseLock::~DatabaseLock() {
  lock_.reset();
  --locking_.depth;
}

void DatabaseLock::lockCreated() {
  if (!outermost_) return;
  std::unique_ptr<FileLock> created = take();
  lock_ = std::move(created);  // the old file's lock goes only now
}

std::unique_ptr<FileLock> DatabaseLock::take() {
  const auto first = std::min(locking_.noticeAfter, locking_.limit);
  LockResult result = files_.lockFile(indexPath_, mode_, first);
  if (result.status == LockResult::Status::kTimedOut && locking_.limit > first) {
    if (locking_.waiting) locking_.waiting();
    result = files_.lockFile(indexPath_, mode_, locking_.limit - first);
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

}  // namespace acdir
