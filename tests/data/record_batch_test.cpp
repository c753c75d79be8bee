// The record store's bulk path: new records in batches with each file opened once and written
// in as few writes as it allows, the lowest free numbers, a write that fails (or is cut short)
// at any point of any batch: the batches before it stay whole and filed, the one in flight
// binds nothing. And the sizes of the batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "data/record_store.h"
#include "tests/support/data_scenario.h"

namespace acdir::testing {
namespace {

using namespace std::chrono_literals;

struct BatchDatabase : DataScenario {
  BatchDatabase() {
    EXPECT_EQ(install(), RunEnd::kReturned);
    // A fault is abandoned at once, as the tools' trap does, instead of asking.
    p().errorTrap = [](const DosError&, int) { return TrapOutcome::kAbandon; };
    for (const char* name : {"ALPHA 1", "BRAVO 2", "ALPHA 3"}) {
      RecordValues v;
      fieldValue(v, field::kAircraftName) = name;
      values.push_back(v);
    }
  }

  // Stores the three values in batches of `perBatch`, as acdir-import goes on: batch after
  // batch until one fails. Returns the runs.
  std::vector<BatchRun> store(std::size_t perBatch, std::vector<BatchOutcome>& outcomes) {
    std::vector<BatchEntry> entries;
    for (const RecordValues& v : values) entries.push_back({0, &v, false});
    std::vector<bool> reserved(kLastRecordNumber + 1, false);
    reserved[3] = true;  // named by another row: not taken by a row without a number
    std::vector<BatchRun> runs;
    std::size_t next = 0;
    EXPECT_EQ(
        run([&] {
          while (next < entries.size()) {
            runs.push_back(storeNewRecords(p(), std::span<const BatchEntry>(entries).subspan(next),
                                           reserved, perBatch, outcomes));
            next += runs.back().taken;
            if (runs.back().failed) break;
          }
        }),
        RunEnd::kReturned);
    return runs;
  }

  int writes() const {
    return static_cast<int>(
        std::count_if(faults.log().begin(), faults.log().end(),
                      [](const std::string& l) { return l.rfind("write ", 0) == 0; }));
  }

  std::vector<RecordValues> values;
};

TEST(RecordBatch, StoresUnderTheLowestFreeNumbersEachFileOpenedOnceAndWrittenInFewWrites) {
  BatchDatabase d;
  d.faults.clearLog();
  std::vector<BatchOutcome> outcomes;
  const std::vector<BatchRun> runs = d.store(3, outcomes);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].failed);
  EXPECT_EQ(runs[0].taken, 3u);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].recordNumber, 4) << "2 holds the sample, 3 is reserved";
  EXPECT_EQ(outcomes[2].recordNumber, 6);
  EXPECT_EQ(d.slot(1), 5);
  EXPECT_EQ(d.slot(4), 3);
  EXPECT_EQ(d.slot(5), 4);
  EXPECT_EQ(d.slot(6), 5);
  EXPECT_EQ(d.slot(3), 0);
  EXPECT_EQ(d.storedRecord(3).substr(0, 20), padded("ALPHA 1", 20));
  EXPECT_EQ(d.storedRecord(4).substr(0, 20), padded("BRAVO 2", 20));
  EXPECT_EQ(d.storedRecord(5).substr(0, 20), padded("ALPHA 3", 20));
  EXPECT_EQ(d.dataFile("A.IDX"), int16s({3, 4, 6}));
  EXPECT_EQ(d.dataFile("B.IDX"), int16s({2, 5}));
  const auto opens = std::count_if(d.faults.log().begin(), d.faults.log().end(),
                                   [](const std::string& l) { return l.rfind("open ", 0) == 0; });
  EXPECT_EQ(opens, 4) << "RECORD.IDX, AIRCRAFT.DAT, A.IDX and B.IDX, once each";
  EXPECT_EQ(d.writes(), 7) << "the records, the slots, each letter file's entries and header, "
                              "lastPosition";
}

// Batches of two: the first (ALPHA 1, BRAVO 2) makes 7 writes, the second (ALPHA 3) 5. Each
// write in turn fails, writing nothing or one byte of what it was given.
TEST(RecordBatch, AFailedWriteKeepsTheBatchesBeforeItAndBindsNothingOfItsOwn) {
  constexpr int kFirstBatchWrites = 7;
  constexpr int kWrites = kFirstBatchWrites + 5;
  for (const std::size_t written : {std::size_t{0}, std::size_t{1}}) {
    for (int failing = 1; failing <= kWrites; ++failing) {
      SCOPED_TRACE("write " + std::to_string(failing) + " fails after " + std::to_string(written) +
                   " bytes");
      BatchDatabase d;
      d.faults.failNextWriteShort(written, failing - 1);
      std::vector<BatchOutcome> outcomes;
      const std::vector<BatchRun> runs = d.store(2, outcomes);
      ASSERT_FALSE(runs.empty());
      EXPECT_TRUE(runs.back().failed);
      EXPECT_EQ(runs.back().taken, 0u) << "the batch in flight takes no entry";
      const std::size_t whole = failing <= kFirstBatchWrites ? 0 : 2;
      EXPECT_EQ(outcomes.size(), whole);
      for (std::size_t k = 0; k < 3; ++k) {
        const int number = 4 + static_cast<int>(k);
        if (k < whole) {
          EXPECT_EQ(d.storedRecord(d.slot(number)).substr(0, 20),
                    padded(fieldValue(d.values[k], field::kAircraftName), 20));
        } else {
          EXPECT_EQ(d.slot(number), 0) << "record number " << number << " is bound";
        }
      }
      EXPECT_EQ(d.slot(1), whole == 0 ? 2 : 4) << "lastPosition as the last whole batch left it";
      EXPECT_EQ(d.dataFile("A.IDX").substr(0, 2), int16s({whole == 0 ? 1 : 2}))
          << "A.IDX counts only whole batches";
      EXPECT_EQ(d.dataFile("B.IDX").substr(0, 2), int16s({whole == 0 ? 1 : 2}));
      EXPECT_EQ(d.slot(3), 0);
    }
  }
}

TEST(BatchSize, GrowsWhileFastWithinTheLockTimeAndNeverBelowAnEighth) {
  BatchSize size(9998);
  EXPECT_EQ(size.entries(), 1250u) << "the first batch: an eighth, rounded up";
  struct Step {
    std::chrono::milliseconds took;
    std::size_t next;
  };
  for (const Step& step : {Step{10ms, 5000}, Step{25ms, 5000}, Step{100ms, 5000}, Step{101ms, 2500},
                           Step{300ms, 1250}, Step{300ms, 1250}, Step{1ms, 5000}}) {
    size.took(step.took);
    EXPECT_EQ(size.entries(), step.next) << "after " << step.took.count() << " ms";
  }
  BatchSize small(6);
  EXPECT_EQ(small.entries(), 1u);
  small.took(1ms);
  EXPECT_EQ(small.entries(), 4u);
  EXPECT_EQ(BatchSize(0).entries(), 1u);
}

}  // namespace
}  // namespace acdir::testing
