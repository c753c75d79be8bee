// The tools and another program's database lock: a wait that ends when the lock goes (said once
// on standard error after a second), a wait past --wait that ends with status 2 and changes
// nothing, readers that share the lock while a repair waits for it, and a --wait that is no time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/fault_file_system.h"
#include "tests/support/lock_holder.h"
#include "tests/support/unprivileged.h"
#include "tests/tools/tools_fixture.h"
#include "tools/check_command.h"
#include "tools/csv.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"
#include "tools/share_lock_test.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using testing::LockHolder;
using testing::runTool;
using testing::ToolRun;

// Whether another open file holds a write lock on the database byte of `hostPath`.
bool heldElsewhere(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockDatabaseByte;
  lock.l_len = 1;
  const bool held = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_WRLCK;
  if (fd >= 0) ::close(fd);
  return held;
}

struct LockedDatabase : testing::ToolsDatabase {
  std::string indexPath() const { return (hostPath(kDataDir) / "RECORD.IDX").string(); }
  // lastPosition 4 below the five positions in use: a fault --repair mends.
  void lowerLastPosition() const {
    std::string index = dataFile("RECORD.IDX");
    index[0] = 4;
    writeDataFile("RECORD.IDX", index);
  }
  std::string csvWith(const std::string& row) const {
    writeHostFile("in.csv", csvRecord(csvHeader()) + row);
    return hostPath("in.csv").string();
  }
};

TEST(ToolLocks, ImportWaitsForAnotherProgramsLockAndSaysSoOnce) {
  LockedDatabase d;
  const std::string csv = d.csvWith("6,MOONEY M20,1,,,,,,,,,,,,,,,,,,\r\n");
  LockHolder other(d.indexPath(), LockMode::kExclusive, 1500ms);
  const ToolRun run = runTool(runImport, {d.directory(), "--input", csv});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string waiting = "acdir-import: " + d.directory() +
                              " is in use by another program; waiting up to 30 s for its lock";
  const std::vector<std::string> lines = testing::linesOf(run.err);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), waiting), 1) << run.err;
  EXPECT_EQ(d.storedRecord(d.slot(6)).substr(0, 10), "MOONEY M20");
}

TEST(ToolLocks, PastTheWaitEveryToolGivesUpWithStatus2AndChangesNothing) {
  LockedDatabase d;
  d.lowerLastPosition();
  const std::string csv = d.csvWith("6,MOONEY M20,1,,,,,,,,,,,,,,,,,,\r\n");
  const auto before = d.files();
  LockHolder other(d.indexPath(), LockMode::kExclusive);
  const std::string inUse =
      d.directory() + " is in use by another program (waited 0.25 s for its lock)";
  struct Case {
    ToolCommand command;
    std::vector<std::string> args;
    std::string lastError;
  };
  const std::vector<Case> cases = {
      {runImport,
       {d.directory(), "--input", csv, "--wait", "0.25"},
       "acdir-import: row 2: record number 6 could not be stored: " + inUse +
           "; the import stopped there"},
      {runCheck, {d.directory(), "--repair", "--wait", "0.25"}, "acdir-check: " + inUse},
      {runCheck, {d.directory(), "--wait", "0.25"}, "acdir-check: " + inUse},
      {runExport, {d.directory(), "--wait", "0.25"}, "acdir-export: " + inUse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args[1]);
    const ToolRun run = runTool(c.command, c.args);
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> lines = testing::linesOf(run.err);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.lastError), 1) << run.err;
    EXPECT_EQ(d.files(), before);
  }
}

TEST(ToolLocks, ReadersShareTheLockAndARepairWaitsForThem) {
  LockedDatabase d;
  d.lowerLastPosition();
  LockHolder reader(d.indexPath(), LockMode::kShared);
  EXPECT_EQ(runTool(runExport, {d.directory(), "--wait", "0"}).status, 0);
  EXPECT_EQ(runTool(runCheck, {d.directory(), "--wait", "0"}).status, 1);  // the fault, found
  const ToolRun repair = runTool(runCheck, {d.directory(), "--repair", "--wait", "0.1"});
  EXPECT_EQ(repair.status, 2);
  EXPECT_EQ(d.slot(1), 4);
  reader.release();
  EXPECT_EQ(runTool(runCheck, {d.directory(), "--repair", "--wait", "0"}).status, 1);
  EXPECT_EQ(d.slot(1), 5);
}

// No change without the lock. A RECORD.IDX that cannot be written cannot carry the exclusive
// lock: the import stops with the reason before it writes. A lock call that fails (a lock
// manager gone) stops it too, with --no-lock as well; a file system that has no locks is
// changed without them only with --no-lock, said once.
TEST(ToolLocks, NoToolChangesAByteWithoutTheLock) {
  LockedDatabase d;
  const std::string csv =
      d.csvWith("6,MOONEY M20,1,,,,,,,,,,,,,,,,,,\r\n7,MOONEY M21,1,,,,,,,,,,,,,,,,,,\r\n");
  const auto before = d.files();
  std::filesystem::permissions(d.indexPath(), std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
  EXPECT_TRUE(testing::asUnprivileged(d.hostPath(""), [&] {
    const ToolRun run = runTool(runImport, {d.directory(), "--input", csv, "--no-lock"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("RECORD.IDX: Permission denied"), std::string::npos) << run.err;
  }));
  std::filesystem::permissions(d.indexPath(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(d.files(), before);

  struct Case {
    LockResult::Status answer;
    bool noLock;
    int status;
    const char* said;  // once on standard error
  };
  const std::string failed = "the database lock cannot be taken (injected), so nothing was changed";
  for (const Case c : {Case{LockResult::Status::kFailed, false, 2, failed.c_str()},
                       Case{LockResult::Status::kFailed, true, 2, failed.c_str()},
                       Case{LockResult::Status::kUnsupported, false, 2, failed.c_str()},
                       Case{LockResult::Status::kUnsupported, true, 0,
                            "the database lock cannot be taken (injected); going on without it "
                            "(--no-lock)"}}) {
    SCOPED_TRACE(::testing::Message() << "failed " << (c.answer == LockResult::Status::kFailed)
                                      << ", --no-lock " << c.noLock);
    std::vector<std::string> args = {d.directory(), "--input", csv};
    if (c.noLock) args.push_back("--no-lock");
    std::ostringstream out;
    std::ostringstream err;
    const int status = runImportWith(
        [&](FileSystem& behind) {
          auto faults = std::make_unique<FaultFileSystem>(behind);
          faults->answerLocks(c.answer);
          return faults;
        },
        args, out, err);
    EXPECT_EQ(status, c.status) << err.str();
    const std::vector<std::string> lines = testing::linesOf(err.str());
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(c.said) != std::string::npos; }),
        1)
        << err.str();
    if (c.status == 2) {
      EXPECT_EQ(d.files(), before);
    }
  }
  EXPECT_EQ(d.storedRecord(d.slot(7)).substr(0, 10), "MOONEY M21");
}

// The share's lock test: --hold-lock on one machine (a child process here, with its own open
// file as another machine has), --lock-test on the other sees it (exit 0); with nobody holding
// it, --lock-test says the share keeps locks to itself (exit 1). Neither changes a byte.
TEST(ToolLocks, TheLockTestSeesALockHeldElsewhere) {
  LockedDatabase d;
  const auto before = d.files();
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const ToolRun run = runTool(runCheck, {"--hold-lock", "1.5", d.directory()});
    ::_exit(run.status == 0 && run.out.find("holding the database lock") != std::string::npos ? 0
                                                                                              : 1);
  }
  // Held once a write lock on the database byte is there.
  for (int i = 0; i < 500 && !heldElsewhere(d.indexPath()); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(heldElsewhere(d.indexPath()));
  const ToolRun seen = runTool(runCheck, {"--lock-test", d.directory()});
  EXPECT_EQ(seen.status, 0) << seen.err;
  EXPECT_EQ(seen.out, "acdir-check: " + d.directory() + ": " + kLocksPassedText + "\n");
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const ToolRun alone = runTool(runCheck, {"--lock-test", d.directory()});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.out, "acdir-check: " + d.directory() + ": " + kLocksKeptText + "\n");
  EXPECT_EQ(runTool(runCheck, {"--lock-test", "--repair", d.directory()}).status, 2);
  EXPECT_EQ(d.files(), before);
}

TEST(ToolLocks, AWaitThatIsNoTimeIsRefused) {
  LockedDatabase d;
  for (const char* wait : {"x", "-1", "3601", "1s", ""}) {
    const ToolRun run = runTool(runCheck, {d.directory(), "--wait", wait});
    EXPECT_EQ(run.status, 2) << wait;
  }
}

}  // namespace
}  // namespace acdir
