// The record store's bulk path: new records in one batch with each file opened once, the
// lowest free numbers, and a write that fails at any point of any record: the records before
// it stay whole and filed, the one in flight binds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/record_store.h"
#include "tests/support/data_scenario.h"

namespace acdir::testing {
namespace {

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

  BatchRun store(std::vector<BatchOutcome>& outcomes) {
    std::vector<BatchEntry> entries;
    for (const RecordValues& v : values) entries.push_back({0, &v, false});
    std::vector<bool> reserved(kLastRecordNumber + 1, false);
    reserved[3] = true;  // named by another row: not taken by a row without a number
    BatchRun run;
    EXPECT_EQ(this->run([&] {
      run = storeNewRecords(
          p(), entries, reserved, [] { return false; }, outcomes);
    }),
              RunEnd::kReturned);
    return run;
  }

  std::vector<RecordValues> values;
};

TEST(RecordBatch, StoresUnderTheLowestFreeNumbersWithEachFileOpenedOnce) {
  BatchDatabase d;
  d.faults.clearLog();
  std::vector<BatchOutcome> outcomes;
  const BatchRun run = d.store(outcomes);
  EXPECT_FALSE(run.failed);
  EXPECT_EQ(run.taken, 3u);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].recordNumber, 4) << "2 holds the sample, 3 is reserved";
  EXPECT_EQ(outcomes[2].recordNumber, 6);
  EXPECT_EQ(d.slot(1), 5);
  EXPECT_EQ(d.slot(4), 3);
  EXPECT_EQ(d.slot(6), 5);
  EXPECT_EQ(d.storedRecord(4).substr(0, 20), padded("BRAVO 2", 20));
  EXPECT_EQ(d.dataFile("A.IDX"), int16s({3, 4, 6}));
  EXPECT_EQ(d.dataFile("B.IDX"), int16s({2, 5}));
  const auto opens = std::count_if(d.faults.log().begin(), d.faults.log().end(),
                                   [](const std::string& l) { return l.rfind("open ", 0) == 0; });
  EXPECT_EQ(opens, 4) << "RECORD.IDX, AIRCRAFT.DAT, A.IDX and B.IDX, once each";
}

TEST(RecordBatch, AFailedWriteKeepsTheRecordsBeforeItAndBindsNothingOfItsOwn) {
  constexpr int kWritesPerRecord = 5;  // record, slot, letter entry, letter header, lastPosition
  for (int failing = 1; failing <= 3 * kWritesPerRecord; ++failing) {
    SCOPED_TRACE("write " + std::to_string(failing) + " fails");
    BatchDatabase d;
    const std::string sampleLetters = d.dataFile("A.IDX");
    d.faults.failNextWriteShort(0, failing - 1);
    std::vector<BatchOutcome> outcomes;
    const BatchRun run = d.store(outcomes);
    EXPECT_TRUE(run.failed);
    const std::size_t whole = static_cast<std::size_t>(failing - 1) / kWritesPerRecord;
    EXPECT_EQ(run.taken, whole);
    for (std::size_t k = 0; k < 3; ++k) {
      const int number = 4 + static_cast<int>(k);
      if (k < whole) {
        EXPECT_EQ(d.storedRecord(d.slot(number)).substr(0, 20),
                  padded(fieldValue(d.values[k], field::kAircraftName), 20));
      } else {
        EXPECT_EQ(d.slot(number), 0) << "record number " << number << " is bound";
      }
    }
    const int alphas = whole >= 3 ? 2 : whole >= 1 ? 1 : 0;
    EXPECT_EQ(d.dataFile("A.IDX").substr(0, 2), int16s({1 + alphas}))
        << "A.IDX counts only whole records";
  }
}

}  // namespace
}  // namespace acdir::testing
