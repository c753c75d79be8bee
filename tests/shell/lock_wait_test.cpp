// The wait for another program's database lock: after a second it is told on row 25, and the
// row is put back as it stood when the wait ends, the lock taken or the limit passed; a short
// wait shows nothing.
#include "shell/lock_wait.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>

#include "records/record_lookup.h"
#include "shell/error_trap.h"
#include "tests/support/data_scenario.h"
#include "tests/support/lock_holder.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using testing::DataScenario;
using testing::LockHolder;
using testing::RunEnd;

constexpr int kNoticeColumn = 25;  // "Waiting for another program..." (30 characters) centred

struct LockWaitTest : ::testing::Test {
  DataScenario s;
  Program& p = s.p();
  std::array<Cell, kColumns> row25{};

  void SetUp() override {
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    p.locking.noticeAfter = 100ms;
    // Row 25 as a screen leaves it: the editor's lock indicator, in its own colours.
    s.console().writeAt(std::string(80, ' '), 25, 1, 0x07);
    s.console().writeAt("CAP\xDBNUM", 25, 73, 0x70);
    for (int c = 1; c <= kColumns; ++c) row25[c - 1] = s.console().image().at(25, c);
    s.backend.recordFrames(true);
  }
  std::string indexHostPath() const { return s.hostPath("NV/AIRCRAFT/RECORD.IDX").string(); }
  bool rowRestored() const {
    for (int c = 1; c <= kColumns; ++c) {
      if (!(s.program.console.image().at(25, c) == row25[c - 1])) return false;
    }
    return true;
  }
  bool noticeShown() const {
    return s.shownInSomeFrame(25, kNoticeColumn, kLockWaitNoticeText, attributeOf(15 + 16, 0));
  }
  RunEnd get(const std::string& typed) {
    p.workingRecord.recordNumber = 0;
    p.lineEntry.typedText = typed;
    return s.run([&] { lookupSelection(p, p.records); });
  }
};

TEST_F(LockWaitTest, AWaitPastASecondIsToldAndTheRowPutBackWhenTheLockIsHad) {
  {
    LockHolder other(indexHostPath(), LockMode::kExclusive, 400ms);
    EXPECT_EQ(get("2"), RunEnd::kReturned);
  }
  EXPECT_TRUE(noticeShown());
  EXPECT_TRUE(rowRestored());
  EXPECT_EQ(p.workingRecord.recordNumber, 2);
  EXPECT_FALSE(p.lockWaitNotice.shown);
}

TEST_F(LockWaitTest, AShortWaitShowsNothing) {
  p.locking.noticeAfter = 1000ms;
  {
    LockHolder other(indexHostPath(), LockMode::kExclusive, 50ms);
    EXPECT_EQ(get("2"), RunEnd::kReturned);
  }
  EXPECT_FALSE(noticeShown());
  EXPECT_TRUE(rowRestored());
  EXPECT_EQ(p.workingRecord.recordNumber, 2);
}

// Past the limit the notice goes before the trap's in-use notice; N abandons the lookup, which
// then says nothing about matches, as it compared no name.
TEST_F(LockWaitTest, PastTheLimitTheNoticeGivesWayToTheInUseNotice) {
  p.locking.limit = 300ms;
  s.backend.pushDelay(2s);  // the retry question's answer, after the scan's key poll
  s.backend.pushKey("N");
  LockHolder other(indexHostPath(), LockMode::kExclusive);
  EXPECT_EQ(get("sky"), RunEnd::kReturned);
  EXPECT_TRUE(noticeShown());
  EXPECT_TRUE(s.shownOnRowInSomeFrame(13, kDirectoryInUseNotice));
  EXPECT_FALSE(s.shownOnRowInSomeFrame(25, std::string(kNoMatchesText)));
  EXPECT_FALSE(p.lockWaitNotice.shown);
  EXPECT_EQ(p.workingRecord.recordNumber, 0);
  EXPECT_EQ(p.error.errorCode, 75);
}

}  // namespace
}  // namespace acdir
