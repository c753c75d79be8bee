// The not-protected notice: told once per run when an operation goes on without the database
// lock, over whatever screen was there, which comes back as it was.
#include "shell/unlocked_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "data/database_lock.h"
#include "data/record_file.h"
#include "data/record_layout.h"
#include "shell/program_state.h"
#include "tests/support/data_scenario.h"

namespace acdir {
namespace {

using testing::DataScenario;
using testing::RunEnd;

TEST(UnlockedNotice, SaidOnceOnAFileSystemWithoutLocksAndTheScreenComesBack) {
  for (const bool noLock : {true, false}) {
    SCOPED_TRACE(noLock ? "--no-lock" : "without --no-lock");
    DataScenario s;
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    installUnlockedNotice(s.p());
    s.p().locking.withoutLocks = noLock;
    for (int r = 1; r <= 25; ++r) s.console().writeAt(std::string(80, '.'), r, 1, 7);
    s.faults.answerLocks(LockResult::Status::kUnsupported);
    s.backend.recordFrames(true);
    const auto start = s.backend.monotonic();
    // A read goes on without the lock either way; a save only with --no-lock.
    s.p().workingRecord.recordNumber = 2;
    readRecord(s.p());
    EXPECT_EQ(fieldValue(s.p().workingRecord.values, field::kAircraftName).substr(0, 7), "SKYHAWK");
    if (noLock) {
      EXPECT_TRUE(s.store(3, {.name = "PIPER CUB", .engines = "1"}));
      EXPECT_TRUE(s.store(4, {.name = "PIPER CUB II", .engines = "1"}));
    }
    EXPECT_TRUE(s.shownOnRowInSomeFrame(12, kNotProtectedNotice));
    EXPECT_TRUE(s.shownOnRowInSomeFrame(
        13, std::string(noLock ? kChangesUnprotectedNotice : kOnlyReadingNotice) + "injected"));
    EXPECT_EQ(s.backend.monotonic() - start, ticksToDuration(36)) << "shown once, two seconds";
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.text(r, 1, 80), std::string(80, '.')) << r;
  }
}

}  // namespace
}  // namespace acdir
