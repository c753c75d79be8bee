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
  EXPECT_EQ(waitOverTold, 2);     // told before the error goes to the trap
  EXPECT_EQ(p.locking.depth, 0);  // a lock that failed holds nothing
}

TEST_F(DatabaseLocks, WithoutARecordIndexNothingIsLockedOrCreated) {
  std::filesystem::remove(indexHostPath());
  DatabaseLock lock(p, LockMode::kExclusive);
  EXPECT_FALSE(lock.holdsFileLock());
  EXPECT_FALSE(s.hasDataFile("RECORD.IDX"));
}

// No change without the lock: an exclusive lock that cannot be taken fails with the reason; a
// shared one reads on, told once. A file system that has no locks at all is changed without
// them only when the user said so.
TEST_F(DatabaseLocks, NoChangeWithoutTheLockUnlessTheFileSystemHasNoneAndTheUserSaidSo) {
  struct Case {
    LockResult::Status answer;
    bool withoutLocks;
    bool exclusiveGoesOn;
  };
  for (const Case c : {Case{LockResult::Status::kUnsupported, false, false},
                       Case{LockResult::Status::kUnsupported, true, true},
                       Case{LockResult::Status::kFailed, false, false},
                       Case{LockResult::Status::kFailed, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "failed " << (c.answer == LockResult::Status::kFailed)
                                      << ", without locks " << c.withoutLocks);
    p.locking.unlockedTold = false;
    p.locking.withoutLocks = c.withoutLocks;
    unlockedReasons.clear();
    s.faults.answerLocks(c.answer);
    for (int i = 0; i < 2; ++i) {
      DatabaseLock lock(p, LockMode::kShared);
      EXPECT_FALSE(lock.holdsFileLock());
    }
    if (c.exclusiveGoesOn) {
      DatabaseLock lock(p, LockMode::kExclusive);
      EXPECT_FALSE(lock.holdsFileLock());
    } else {
      try {
        DatabaseLock lock(p, LockMode::kExclusive);
        ADD_FAILURE() << "an exclusive lock went on without the lock";
      } catch (const DosError& e) {
        EXPECT_EQ(e.code(), ErrorCode::kDatabaseInUse);
        EXPECT_NE(e.detail().find(std::string(kLockFailedText) + ": injected"), std::string::npos)
            << e.detail();
      }
    }
    EXPECT_EQ(unlockedReasons, std::vector<std::string>{"injected"}) << "told once";
    EXPECT_EQ(p.locking.depth, 0);
  }
}

// A RECORD.IDX that cannot be opened for the lock (here: a directory in its place) stops a
// change with that fault, before anything is written, even with --no-lock; a read goes on
// without the lock, told once.
TEST_F(DatabaseLocks, AnIndexThatCannotBeOpenedForTheLockStopsAChangeWithItsFault) {
  std::filesystem::remove(indexHostPath());
  std::filesystem::create_directory(indexHostPath());
  p.locking.withoutLocks = true;
  EXPECT_EQ(codeOf([&] { DatabaseLock lock(p, LockMode::kExclusive); }),
            ErrorCode::kPermissionDenied);
  EXPECT_EQ(codeOf([&] { DatabaseLock lock(p, LockMode::kShared); }), ErrorCode::kNone);
  EXPECT_EQ(unlockedReasons.size(), 1u);
}

// A RECORD.IDX put in place under the lock (INSTALL, a repair) is locked before it has its name,
// and the operation's lock moves to it: another run finds the new file locked.
TEST_F(DatabaseLocks, ANewIndexTakesItsNameWithTheLockOnIt) {
  DatabaseLocking otherRun;
  otherRun.limit = 50ms;
  const auto otherRunLocks = [&] {
    return codeOf([&] {
      DatabaseLock other(s.files, dataFilePath(p, kRecordIndexFile), LockMode::kShared, otherRun);
    });
  };
  for (const bool removedFirst : {true, false}) {
    SCOPED_TRACE(removedFirst ? "removed first" : "replaced");
    DatabaseLock lock(p, LockMode::kExclusive);
    if (removedFirst) std::filesystem::remove(indexHostPath());
    replaceLockedIndex(p, std::string("\x01\0", 2));
    EXPECT_EQ(s.dataFile("RECORD.IDX"), std::string("\x01\0", 2));
    EXPECT_EQ(otherRunLocks(), ErrorCode::kDatabaseInUse);
  }
  EXPECT_EQ(otherRunLocks(), ErrorCode::kNone) << "let go with the operation";
}

}  // namespace
}  // namespace acdir
