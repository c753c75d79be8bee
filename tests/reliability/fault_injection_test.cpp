// Fault injection through the file-system seam. Each operation of operation_scripts.h runs
// through the real screens, from the main menu, with one disk fault at a time: each counted
// file operation failed once, and from then on; each write cut short half-way; the disk filled
// before and half-way through each write that needs room. After each run the database must be
// as before, as after, or reported by acdir-check and made whole by --repair with no saved
// record lost; and whenever the fault struck, the disk notice was on the screen and answered.
//
// A run that leaves the record it wrote neither as before nor as after, with every other record
// intact, is counted as torn: only a write cut short can do that, to the record it was writing.
// INSTALL destroys the old database by the user's leave: a partial installation must be
// reported by acdir-check (or refused by it), and installing again must give a fresh database.
//
// Long operations are sampled: their first and last twenty
// points and an even spread between. ACDIR_RELIABILITY_FULL=1 runs every point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/reliability/operation_runs.h"

namespace acdir {
namespace {

using namespace testing;

enum class Mode { kFailOnce, kFailForever, kCutShort, kDiskFull };

const char* modeName(Mode m) {
  switch (m) {
    case Mode::kFailOnce:
      return "fail once";
    case Mode::kFailForever:
      return "fail from then on";
    case Mode::kCutShort:
      return "write cut short";
    case Mode::kDiskFull:
      return "disk full";
  }
  return "";
}

struct Case {
  int operation;
  Mode mode;
};
void PrintTo(const Case& c, std::ostream* out) {
  *out << operations()[static_cast<std::size_t>(c.operation)].what << ", " << modeName(c.mode);
}

class FaultInjection : public ::testing::TestWithParam<Case> {};

TEST_P(FaultInjection, DatabaseIsBeforeAfterOrRepairedAndTheNoticeShown) {
  const Operation& op = operations()[static_cast<std::size_t>(GetParam().operation)];
  const Mode mode = GetParam().mode;
  const DryRun dry = dryRun(op);
  ASSERT_NE(dry.before, dry.afterContents) << "the operation changes nothing";
  ASSERT_FALSE(dry.writes.empty());

  // The faults of this mode: the counted operation (or write) each run strikes.
  struct Fault {
    int at;             // counted operation that fails, or write that is cut
    std::size_t limit;  // cut: bytes of the write that go down; full: room left
  };
  std::vector<Fault> faults;
  switch (mode) {
    case Mode::kFailOnce:
    case Mode::kFailForever:
      for (int n : samplePoints(dry.operations)) faults.push_back({n, 0});
      break;
    case Mode::kCutShort:
      // An index value after its low byte; a record after the first byte of each field and
      // before its last byte.
      for (int w : samplePoints(static_cast<int>(dry.writes.size()))) {
        if (dry.writes[static_cast<std::size_t>(w - 1)].length == kIndexRecordLength) {
          faults.push_back({w, 1});
          continue;
        }
        for (const RecordField& field : recordFields) {
          faults.push_back({w, static_cast<std::size_t>(field.offset + 1)});
        }
        faults.push_back({w, kRecordLength - 1});
      }
      break;
    case Mode::kDiskFull: {
      std::vector<std::size_t> rooms;
      std::size_t grown = 0;
      for (const WriteOp& w : dry.writes) {
        if (w.growth == 0) continue;
        rooms.push_back(grown);
        if (w.growth > 1) rooms.push_back(grown + w.growth / 2);
        grown += w.growth;
      }
      for (int i : samplePoints(static_cast<int>(rooms.size()))) {
        faults.push_back({i, rooms[static_cast<std::size_t>(i - 1)]});
      }
      // An operation that only rewrites bytes in place needs no room: a full disk must not
      // stop it.
      if (rooms.empty()) faults.push_back({0, 0});
      break;
    }
  }

  std::array<int, kOutcomes> outcomes{};
  int injected = 0;
  for (const Fault& f : faults) {
    SCOPED_TRACE(std::string(op.what) + ", " + modeName(mode) + " at " + std::to_string(f.at) +
                 " (" + std::to_string(f.limit) + ")");
    OperationRun run(op);
    FaultFileSystem& fs = run.rig.faults;
    switch (mode) {
      case Mode::kFailOnce:
        fs.failOperation(f.at, ErrorCode::kDiskNotReady);
        break;
      case Mode::kFailForever:
        fs.failOperation(f.at, ErrorCode::kDiskNotReady, true);
        break;
      case Mode::kCutShort:
        fs.failNextWriteShort(f.limit, f.at - 1);
        break;
      case Mode::kDiskFull:
        fs.failWritesAfterBytes(f.limit);
        break;
    }
    const RunEnd end = run.go();
    fs.clearFaults();
    EXPECT_TRUE(end == RunEnd::kReturned || end == RunEnd::kScriptExhausted);
    EXPECT_EQ(run.rig.notices.shown(Notice::kFatal), 0);

    const bool struck = std::any_of(fs.log().begin(), fs.log().end(), [](const std::string& l) {
      return l.find(" !") != std::string::npos;
    });
    const bool needsNoRoom = mode == Mode::kDiskFull && f.at == 0;
    EXPECT_NE(struck, needsNoRoom)
        << (needsNoRoom ? "a rewrite in place needed room" : "the fault was never reached");
    if (needsNoRoom) {
      EXPECT_EQ(judge(op, dry, run.rig, false, runAcdirCheck), Outcome::kAfter);
      ++outcomes[static_cast<int>(Outcome::kAfter)];
      continue;
    }
    if (struck) {
      ++injected;
      EXPECT_GE(run.rig.notices.shown(Notice::kDiskError), 1);
      EXPECT_GE(run.rig.notices.shown(Notice::kDiskRetry), 1);
      EXPECT_EQ(run.rig.retryAnswers, run.rig.notices.shown(Notice::kDiskError));
    }
    const bool tearing = mode == Mode::kCutShort || mode == Mode::kDiskFull;
    ++outcomes[static_cast<int>(judge(op, dry, run.rig, tearing, runAcdirCheck))];
  }

  const std::string figures = op.what + ", " + modeName(mode) + ": " +
                              std::to_string(faults.size()) + " runs, " + std::to_string(injected) +
                              " faults injected; " + outcomeFigures(outcomes);
  std::printf("[figures] %s\n", figures.c_str());
  RecordProperty("faults_injected", injected);
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (int op = 0; op < static_cast<int>(operations().size()); ++op) {
    for (Mode m : {Mode::kFailOnce, Mode::kFailForever, Mode::kCutShort, Mode::kDiskFull}) {
      cases.push_back({op, m});
    }
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return testNameOf(operations()[static_cast<std::size_t>(info.param.operation)].what + " " +
                    modeName(info.param.mode));
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultInjection, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace acdir
