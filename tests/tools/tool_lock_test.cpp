// The tools and another program's database lock: a wait that ends when the lock goes (said once
// on standard error after a second), a wait past --wait that ends with status 2 and changes
// nothing, readers that share the lock while a repair waits for it, and a --wait that is no time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/lock_holder.h"
#include "tests/support/unprivileged.h"
#include "tests/tools/tools_fixture.h"
#include "tools/check_command.h"
#include "tools/csv.h"
#include "tools/csv_commands.h"
#include "tools/record_csv.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using testing::LockHolder;
using testing::runTool;
using testing::ToolRun;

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

// A RECORD.IDX that cannot be written cannot carry the exclusive lock: the tool says so once and
// goes on without it, meeting the read-only file itself.
TEST(ToolLocks, ALockThatCannotBeTakenIsSaidOnce) {
  LockedDatabase d;
  const std::string csv =
      d.csvWith("6,MOONEY M20,1,,,,,,,,,,,,,,,,,,\r\n7,MOONEY M21,1,,,,,,,,,,,,,,,,,,\r\n");
  std::filesystem::permissions(d.indexPath(), std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
  EXPECT_TRUE(testing::asUnprivileged(d.hostPath(""), [&] {
    const ToolRun run = runTool(runImport, {d.directory(), "--input", csv, "--replace"});
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> lines = testing::linesOf(run.err);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                              return l.find("the database lock cannot be taken") !=
                                     std::string::npos;
                            }),
              1)
        << run.err;
  }));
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
