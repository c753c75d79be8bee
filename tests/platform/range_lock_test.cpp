// The database lock on the host: which modes exclude each other, a wait that ends when the other
// program lets go and one that ends at the time limit, a missing file (never created to be
// locked), a lock that survives closing another descriptor of the file, a file replaced while
// the lock was awaited, and the gate that lets a waiting writer in before new readers.
#include "platform/range_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/host_file_system.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using testing::LockHolder;
using testing::TempDir;
using Status = LockResult::Status;
using Clock = std::chrono::steady_clock;

// Whether a lock of `mode` on the database byte (or `byte`) of `hostPath` would be granted now to
// another open file (another program), found with F_OFD_GETLK.
bool othersCanLock(const std::string& hostPath, LockMode mode,
                   std::int64_t byte = kLockDatabaseByte) {
  const int fd = ::open(hostPath.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = mode == LockMode::kShared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  const bool free = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
  if (fd >= 0) ::close(fd);
  return free;
}

class RangeLock : public ::testing::Test {
 protected:
  RangeLock() { tree.file("RECORD.IDX", std::string(4, '\0')); }
  std::string path() const { return (tree / "RECORD.IDX").string(); }
  TempDir tree;
  HostFileSystem files{tree.root()};
};

TEST_F(RangeLock, OnlySharedLocksGoTogether) {
  struct Case {
    LockMode held;
    LockMode asked;
    Status expected;
  };
  const Case cases[] = {
      {LockMode::kShared, LockMode::kShared, Status::kHeld},
      {LockMode::kShared, LockMode::kExclusive, Status::kTimedOut},
      {LockMode::kExclusive, LockMode::kShared, Status::kTimedOut},
      {LockMode::kExclusive, LockMode::kExclusive, Status::kTimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.held) * 2 + int(c.asked));
    LockHolder other(path(), c.held);
    const auto start = Clock::now();
    LockResult result = files.lockFile("RECORD.IDX", c.asked, 150ms);
    EXPECT_EQ(result.status, c.expected);
    EXPECT_EQ(result.lock != nullptr, c.expected == Status::kHeld);
    if (c.expected == Status::kTimedOut) {
      EXPECT_GE(Clock::now() - start, 150ms);
    }
  }
  // Nothing is held once the lock goes.
  {
    LockResult result = files.lockFile("record.idx", LockMode::kExclusive, 0ms);
    ASSERT_EQ(result.status, Status::kHeld);
    EXPECT_FALSE(othersCanLock(path(), LockMode::kShared));
  }
  EXPECT_TRUE(othersCanLock(path(), LockMode::kExclusive));
}

TEST_F(RangeLock, WaitEndsWhenTheOtherProgramLetsGo) {
  LockHolder other(path(), LockMode::kExclusive, 300ms);
  const auto start = Clock::now();
  LockResult result = files.lockFile("RECORD.IDX", LockMode::kExclusive, 20s);
  EXPECT_EQ(result.status, Status::kHeld);
  EXPECT_GE(Clock::now() - start, 250ms);  // it did wait for the other program
  EXPECT_FALSE(othersCanLock(path(), LockMode::kShared));
}

TEST_F(RangeLock, MissingFileIsNotCreated) {
  LockResult result = files.lockFile("A.IDX", LockMode::kExclusive, 0ms);
  EXPECT_EQ(result.status, Status::kNoFile);
  EXPECT_FALSE(tree.has("A.IDX"));
}

TEST_F(RangeLock, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  LockResult result = files.lockFile("RECORD.IDX", LockMode::kExclusive, 0ms);
  ASSERT_EQ(result.status, Status::kHeld);
  auto file = files.openRecords("RECORD.IDX", 2);
  file->write(2, std::vector<std::uint8_t>{5, 0});
  file->close();
  const int fd = ::open(path().c_str(), O_RDONLY);
  ::close(fd);
  EXPECT_FALSE(othersCanLock(path(), LockMode::kShared));
}

TEST_F(RangeLock, FileReplacedWhileWaitingIsLockedAsItIsNow) {
  LockHolder other(path(), LockMode::kExclusive);
  std::thread replacer([&] {
    std::this_thread::sleep_for(200ms);
    tree.file("RECORD.NEW", std::string(8, '\0'));
    std::filesystem::rename(tree / "RECORD.NEW", tree / "RECORD.IDX");
    other.release();  // the old file's lock goes
  });
  LockResult result = files.lockFile("RECORD.IDX", LockMode::kExclusive, 20s);
  replacer.join();
  ASSERT_EQ(result.status, Status::kHeld);
  EXPECT_FALSE(othersCanLock(path(), LockMode::kShared));  // the file the name holds now
}

TEST_F(RangeLock, WaitingWriterGoesBeforeNewReaders) {
  LockHolder reader(path(), LockMode::kShared);
  Status writer = Status::kNoFile;
  std::thread writing([&] {
    LockResult result = files.lockFile("RECORD.IDX", LockMode::kExclusive, 20s);
    writer = result.status;
  });
  // The writer holds the gate while it waits, so a new reader waits too although only read locks
  // are on the database byte.
  HostFileSystem second(tree.root());
  for (int tries = 0; tries < 2000 && othersCanLock(path(), LockMode::kShared, kLockGateByte);
       ++tries) {
    std::this_thread::sleep_for(5ms);  // until the writer is waiting, holding the gate
  }
  EXPECT_EQ(second.lockFile("RECORD.IDX", LockMode::kShared, 200ms).status, Status::kTimedOut);
  reader.release();
  writing.join();
  EXPECT_EQ(writer, Status::kHeld);
}

// A wait that no signal ends (a file system that forwards locks but not interrupts, stood in for
// by a kernel wait that retries on EINTR) still ends at its limit, long before the holder lets
// go; from then on that file system's waits retry on the clock, and one takes the lock once the
// holder has let go.
int waitThatNoSignalEnds(int fd, struct flock* lock) {
  int result = 0;
  do {
    result = ::fcntl(fd, F_OFD_SETLKW, lock);
  } while (result != 0 && errno == EINTR);
  return result;
}

TEST_F(RangeLock, AWaitThatNoSignalEndsStillEndsAtItsLimit) {
  LockHolder other(path(), LockMode::kExclusive, 3s);
  const auto holderStarted = Clock::now();
  int error = 0;
  int fd = ::open(path().c_str(), O_RDWR);
  EXPECT_EQ(lockDatabaseRange(fd, LockMode::kExclusive, Clock::now() + 300ms, error,
                              waitThatNoSignalEnds),
            RangeLockStatus::kTimedOut);
  EXPECT_LT(Clock::now() - holderStarted, 2500ms) << "the wait lasted until the holder let go";
  ::close(fd);
  fd = ::open(path().c_str(), O_RDWR);
  EXPECT_EQ(lockDatabaseRange(fd, LockMode::kExclusive, Clock::now() + 200ms, error,
                              waitThatNoSignalEnds),
            RangeLockStatus::kTimedOut);
  EXPECT_EQ(
      lockDatabaseRange(fd, LockMode::kExclusive, Clock::now() + 10s, error, waitThatNoSignalEnds),
      RangeLockStatus::kHeld);
  EXPECT_GE(Clock::now() - holderStarted, 2900ms) << "taken while the holder held it";
  EXPECT_FALSE(othersCanLock(path(), LockMode::kShared));
  ::close(fd);
}

}  // namespace
}  // namespace acdir
