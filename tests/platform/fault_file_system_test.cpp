// The fault-injecting file system: which operations count, a fault once or from then on, a disk
// that fills after N bytes, and a short write, each leaving on disk what a host would.
#include "testkit/fault_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host_file_system.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using testing::codeOf;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Members are initialised in the order of declaration and each is built from the one before, so
// this order must stay. Faults are injected in front of a real directory, which lets the tests
// inspect through tree what actually reached the disk.
class FaultFiles : public ::testing::Test {
 protected:
  TempDir tree;
  HostFileSystem host{tree.root()};
  FaultFileSystem files{host};
};

TEST_F(FaultFiles, CountsAndLogsEveryFallibleOperation) {
  files.exists("X.DAT");
  files.hostPathOf("X.DAT");
  auto file = files.openRecords("X.DAT", 2);
  Bytes record(2);
  file->write(1, Bytes{1, 2});
  file->read(1, record);
  file->size();
  file->close();
  files.writeText("T.TXT", "abc");
  files.readText("T.TXT");
  files.removeMatching("*.TXT");
  // Ten calls were made, but exists and hostPathOf do not count, so a fault's number must be
  // worked out without them.
  EXPECT_EQ(files.operationCount(), 8);
  EXPECT_EQ(files.log(),
            (std::vector<std::string>{"open X.DAT", "write 1", "read 1", "size", "close",
                                      "writeText T.TXT", "readText T.TXT", "remove *.TXT"}));
  // Two bytes from the record and three from the text.
  EXPECT_EQ(files.bytesWritten(), 5u);
}

TEST_F(FaultFiles, LocksAreLoggedNotCountedAndTheirAnswersCanBeChosen) {
  tree.file("R.IDX");
  // Armed before any lock is taken: the lock calls must not use the fault up, so it is still there
  // for openRecords below.
  files.failOperation(1, ErrorCode::kDiskNotReady);  // the first counted operation after them
  {
    // The result holds the lock until the block ends; its destruction writes "unlock R.IDX at 0"
    // to the lock log, ahead of the unsupported attempt.
    LockResult held = files.lockFile("R.IDX", LockMode::kShared, std::chrono::milliseconds(0));
    EXPECT_EQ(held.status, LockResult::Status::kHeld);
    files.lockFile("NONE.IDX", LockMode::kExclusive, std::chrono::milliseconds(0));
  }
  files.answerLocks(LockResult::Status::kUnsupported);
  EXPECT_EQ(files.lockFile("R.IDX", LockMode::kExclusive, {}).status,
            LockResult::Status::kUnsupported);
  EXPECT_EQ(codeOf([&] { files.openRecords("R.IDX", 2); }), ErrorCode::kDiskNotReady);
  files.clearFaults();
  // clearFaults also withdraws the chosen answer, so the real one, kNoFile, comes back. It leaves
  // the operation count at 1, which is the number after "at" in the last lock entry.
  EXPECT_EQ(files.lockFile("NONE.IDX", LockMode::kShared, {}).status, LockResult::Status::kNoFile);
  EXPECT_EQ(files.operationCount(), 1);
  EXPECT_EQ(files.log(), std::vector<std::string>{"open R.IDX !71"});
  EXPECT_EQ(files.lockLog(), (std::vector<std::string>{
                                 "lock shared R.IDX at 0", "lock exclusive NONE.IDX at 0 no file",
                                 "unlock R.IDX at 0", "lock exclusive R.IDX at 0 unsupported",
                                 "lock shared NONE.IDX at 1 no file"}));
}

TEST_F(FaultFiles, FailsTheNthOperationOnce) {
  auto file = files.openRecords("X.DAT", 2);
  // Counting starts at this call, not at the open above: write 1 is the first operation and write
  // 2 the second.
  files.failOperation(2, ErrorCode::kPermissionDenied);
  file->write(1, Bytes{1, 2});  // 1st: fine
  EXPECT_EQ(codeOf([&] { file->write(2, Bytes{3, 4}); }), ErrorCode::kPermissionDenied);
  file->write(3, Bytes{5, 6});  // once only
  file->close();
  // Record 3 starts at byte 4, so writing it lengthens the file over the refused record 2, which
  // reads as two zero bytes.
  EXPECT_EQ(tree.read("X.DAT"),
            std::string("\x01\x02\0\0\x05\x06", 6));  // the failed one wrote nothing
  EXPECT_EQ(files.log()[2], "write 2 !70");
}

TEST_F(FaultFiles, FailsFromTheNthOperationOnUntilCleared) {
  // The third argument keeps the fault in force, so the open and the later readText both fail.
  files.failOperation(1, ErrorCode::kDiskNotReady, true);
  EXPECT_EQ(codeOf([&] { files.openRecords("X.DAT", 2); }), ErrorCode::kDiskNotReady);
  EXPECT_EQ(codeOf([&] { files.readText("X.DAT"); }), ErrorCode::kDiskNotReady);
  EXPECT_FALSE(tree.has("X.DAT"));  // a failed open creates nothing
  files.clearFaults();
  files.openRecords("X.DAT", 2)->close();
  EXPECT_TRUE(tree.has("X.DAT"));
}

TEST_F(FaultFiles, FailedCloseStillClosesAndFlushes) {
  auto file = files.openRecords("X.DAT", 2);
  file->write(1, Bytes{9, 9});
  // Armed after the write, so that the close is the first operation counted.
  files.failOperation(1, ErrorCode::kDiskFull);
  EXPECT_EQ(codeOf([&] { file->close(); }), ErrorCode::kDiskFull);
  EXPECT_EQ(tree.read("X.DAT"), "\x09\x09");
}

TEST_F(FaultFiles, DiskFillsAfterTheGivenBytes) {
  auto file = files.openRecords("X.DAT", 4);
  // Record 1 takes 4 of the 6 bytes, record 2 gets only "EF" into the remaining 2, and record 3
  // gets nothing. The limit covers the whole file system, so the text file further down fails too.
  files.failWritesAfterBytes(6);
  file->write(1, Bytes{'A', 'B', 'C', 'D'});
  EXPECT_EQ(codeOf([&] { file->write(2, Bytes{'E', 'F', 'G', 'H'}); }), ErrorCode::kDiskFull);
  EXPECT_EQ(codeOf([&] { file->write(3, Bytes{'I', 'J', 'K', 'L'}); }), ErrorCode::kDiskFull);
  file->close();
  EXPECT_EQ(tree.read("X.DAT"), "ABCDEF");  // what fitted went down, nothing after
  EXPECT_EQ(codeOf([&] { files.writeText("T.TXT", "x"); }), ErrorCode::kDiskFull);

  // Rewriting bytes the file holds needs no room; a write that runs on past them gets the
  // bytes in place only.
  file = files.openRecords("X.DAT", 4);
  file->write(1, Bytes{'a', 'b', 'c', 'd'});
  // Record 2 covers bytes 4 to 7 but the file ends after byte 5, so only "ef" is written before
  // the error.
  EXPECT_EQ(codeOf([&] { file->write(2, Bytes{'e', 'f', 'g', 'h'}); }), ErrorCode::kDiskFull);
  file->close();
  EXPECT_EQ(tree.read("X.DAT"), "abcdef");
}

TEST_F(FaultFiles, ShortWriteLeavesPartOfTheRecord) {
  tree.file("X.DAT", "abcdefgh");
  auto file = files.openRecords("x.dat", 4);
  // Three of the four bytes go down: "EFG" replaces "efg" and the old "h" stays.
  files.failNextWriteShort(3);
  EXPECT_EQ(codeOf([&] { file->write(2, Bytes{'E', 'F', 'G', 'H'}); }), ErrorCode::kDiskFull);
  file->write(1, Bytes{'A', 'B', 'C', 'D'});  // the next write is whole again
  file->close();
  EXPECT_EQ(tree.read("X.DAT"), "ABCDEFGh");

  // A text write is cut in the same way as a record write.
  files.failNextWriteShort(2);
  EXPECT_EQ(codeOf([&] { files.writeText("P.TXT", "12345"); }), ErrorCode::kDiskFull);
  EXPECT_EQ(tree.read("P.TXT"), "12");

  // The short write can wait for later writes to pass first.
  file = files.openRecords("X.DAT", 4);
  // One byte is written by the failing write, after two whole writes have passed. The third write
  // therefore turns "1111" into "3111".
  files.failNextWriteShort(1, 2);
  file->write(1, Bytes{'1', '1', '1', '1'});
  file->write(2, Bytes{'2', '2', '2', '2'});
  EXPECT_EQ(codeOf([&] { file->write(1, Bytes{'3', '3', '3', '3'}); }), ErrorCode::kDiskFull);
  file->close();
  EXPECT_EQ(tree.read("X.DAT"), "31112222");
}

}  // namespace
}  // namespace acdir
