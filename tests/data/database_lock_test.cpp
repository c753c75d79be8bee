// The database lock of one operation: another program's lock waited for (told once after the
// notice time) until it goes, or to the limit and then the typed error 75; a database without
// RECORD.IDX (nothing created); a file system without locks (told once per run); nested locks;
// INSTALL's move of the lock to the file it created.
#include "data/database_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "tests/support/data_scenario.h"
#include "tests/support/error_of.h"
#include "tests/support/lock_holder.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using testing::codeOf;
using testing::DataScenario;
using testing::LockHolder;

class DatabaseLocks : public ::testing::Test {
 protected:
  DatabaseLocks() {
    s.writeDataFile("RECORD.IDX", testing::int16s({1, 0, 0}));
    p.locking.limit = 400ms;
    p.locking.noticeAfter = 100ms;
    p.locking.waiting = [this] { ++waitingTold; };
    p.locking.waitOver = [this] {
      EXPECT_EQ(waitOverTold, waitingTold - 1);  // once per wait told, after it
      ++waitOverTold;
    };
    p.locking.unlocked = [this](const std::string& reason) { unlockedReasons.push_back(reason); };
  }
  std::string indexHostPath() const { return s.hostPath("NV/AIRCRAFT/RECORD.IDX").string(); }

  DataScenario s;
  DataState& p = s.p();
  int waitingTold = 0;
  int waitOverTold = 0;
  std::vector<std::string> unlockedReasons;
};

TEST_F(DatabaseLocks, AnotherProgramsLockIsAwaitedAndToldOnce) {
  LockHolder other(indexHostPath(), LockMode::kShared, 300ms);
  {
    DatabaseLock lock(p, LockMode::kExclusive);
    EXPECT_TRUE(lock.holdsFileLock());
    EXPECT_EQ(waitOverTold, 1);  // the wait is over once the lock is held
  }
  EXPECT_EQ(waitingTold, 1);
  // A lock that is free at once tells nothing.
  DatabaseLock lock(p, LockMode::kExclusive);
  EXPECT_EQ(waitingTold, 1);
  EXPECT_EQ(waitOverTold, 1);
}

TEST_F(DatabaseLocks, PastTheLimitTheLockFailsWithTheInUseError) {
  LockHolder other(indexHostPath(), LockMode::kExclusive);
  for (LockMode mode : {LockMode::kShared, LockMode::kExclusive}) {
    try {
      DatabaseLock lock(p, mode);
      ADD_FAILURE() << "the lock was taken";
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), ErrorCode::kDatabaseInUse);
      EXPECT_NE(e.detail().find(kDatabaseInUseText), std::string::npos);
    }
  }
  EXPECT_EQ(waitingTold, 2);
  EXPECT_EQ(waitOverTold, 2);  // told before the error goes to the trap
  EXPECT_EQ(p.locking.depth, 0);  // a lock that failed holds nothing
}

TEST_F(DatabaseLocks, WithoutARecordIndexNothingIsLockedOrCreated) {
  std::filesystem::remove(indexHostPath());
  DatabaseLock lock(p, LockMode::kExclusive);
  EXPECT_FALSE(lock.holdsFileLock());
  EXPECT_FALSE(s.hasDataFile("RECORD.IDX"));
}

TEST_F(DatabaseLocks, FileSystemWithoutLocksGoesOnUnlockedAndIsToldOnce) {
  s.faults.answerLocks(LockResult::Status::kUnsupported);
  for (int i = 0; i < 2; ++i) {
    DatabaseLock lock(p, LockMode::kExclusive);
    EXPECT_FALSE(lock.holdsFileLock());
  }
  EXPECT_EQ(unlockedReasons, std::vector<std::string>{"injected"});
}

TEST_F(DatabaseLocks, NestedLocksTakeNoSecondLock) {
  s.faults.clearLog();
  {
    DatabaseLock outer(p, LockMode::kExclusive);
    DatabaseLock inner(p, LockMode::kShared);
    EXPECT_FALSE(inner.holdsFileLock());
  }
  EXPECT_EQ(s.faults.lockLog(),
            (std::vector<std::string>{"lock exclusive C:\\NV\\AIRCRAFT\\RECORD.IDX at 0",
                                      "unlock C:\\NV\\AIRCRAFT\\RECORD.IDX at 0"}));
  DatabaseLock shared(p, LockMode::kShared);
  EXPECT_THROW(DatabaseLock(p, LockMode::kExclusive), std::logic_error);
}

TEST_F(DatabaseLocks, InstallMovesTheLockToTheFileItCreated) {
  DatabaseLock lock(p, LockMode::kExclusive);
  std::filesystem::remove(indexHostPath());
  s.writeDataFile("RECORD.IDX", testing::int16s({1}));
  lock.lockCreated();
  // Another run now waits for the new file's lock.
  DatabaseLocking otherRun;
  otherRun.limit = 50ms;
  EXPECT_EQ(codeOf([&] {
              DatabaseLock other(s.files, dataFilePath(p, kRecordIndexFile), LockMode::kShared,
                                 otherRun);
            }),
            ErrorCode::kDatabaseInUse);
}

}  // namespace
}  // namespace acdir
