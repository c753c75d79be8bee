// The record store's bulk path: new records in batches with each file opened once and written
// in as few writes as it allows, the lowest free numbers, a write that fails (or is cut short)
// at any point of any batch: the batches before it stay whole and filed, the one in flight
// binds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/record_batch.h"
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
            if (runs.back().failed()) break;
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

  // Every file of the data directory with its bytes.
  std::map<std::string, std::string> dataFiles() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(hostPath(kDataDir))) {
      all[entry.path().filename().string()] = dataFile(entry.path().filename().string());
    }
    return all;
  }

  std::vector<RecordValues> values;
};

TEST(RecordBatch, StoresUnderTheLowestFreeNumbersEachFileOpenedOnceAndWrittenInFewWrites) {
  BatchDatabase d;
  d.faults.clearLog();
  std::vector<BatchOutcome> outcomes;
  const std::vector<BatchRun> runs = d.store(3, outcomes);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].failed());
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
      EXPECT_TRUE(runs.back().failed());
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

// A letter file with room for one more entry takes it on either path; a full one is refused by
// both alike, with nothing bound and the same notice.
TEST(RecordBatch, AFullLetterFileIsRefusedAlikeByTheSingleStoreAndTheBatch) {
  struct Case {
    int lastEntry;
    bool room;
  };
  for (const Case c : {Case{32766, true}, Case{32767, false}}) {
    SCOPED_TRACE("lastEntry " + std::to_string(c.lastEntry));
    // A letter file of A whose entries run to record lastEntry.
    const std::string letters = int16s({c.lastEntry}) + std::string(2 * (c.lastEntry - 1), '\0');
    for (const bool batch : {false, true}) {
      SCOPED_TRACE(batch ? "the batch" : "the single store");
      BatchDatabase d;
      d.writeDataFile("A.IDX", letters);
      StoreKind kind = StoreKind::kStored;
      if (batch) {
        const BatchEntry entry{4, &d.values[0], false};
        std::vector<BatchOutcome> outcomes;
        BatchRun run;
        EXPECT_EQ(d.run([&] {
          run = storeNewRecords(d.p(), std::span<const BatchEntry>(&entry, 1),
                                std::vector<bool>(kLastRecordNumber + 1, false), 1, outcomes);
        }),
                  RunEnd::kReturned);
        kind = run.taken == 1 ? outcomes.front().result.kind : run.end.kind;
      } else {
        kind = d.DataScenario::store(4, {.name = "ALPHA 1"}).kind;
      }
      EXPECT_EQ(kind, c.room ? StoreKind::kStored : StoreKind::kLetterFileFull);
      EXPECT_EQ(d.slot(4), c.room ? 3 : 0);
      // A refused single store may leave lastPosition raised (a position skipped, never reused).
      if (c.room || batch) {
        EXPECT_EQ(d.slot(1), c.room ? 3 : 2);
      }
      EXPECT_EQ(d.dataFile("A.IDX").substr(0, 2), int16s({32767}));
      if (!batch && !c.room) {
        EXPECT_NE(d.find("The letter file of this name is full. The record was not added."),
                  std::make_pair(0, 0));
      }
    }
  }
}

// A dry run plans through the batch's own rules: the same numbers and the same refusal as the
// store, with every file as it was and no letter file created.
TEST(RecordBatch, APlanGivesTheStoresOutcomesAndWritesNothing) {
  BatchDatabase d;
  d.writeDataFile("B.IDX", int16s({32767}) + std::string(2 * 32766, '\0'));
  std::filesystem::remove(d.hostPath("NV/AIRCRAFT/A.IDX"));
  const std::map<std::string, std::string> before = d.dataFiles();
  std::vector<BatchEntry> entries;
  for (const RecordValues& v : d.values) entries.push_back({0, &v, false});
  std::vector<bool> reserved(kLastRecordNumber + 1, false);
  reserved[3] = true;
  std::vector<BatchOutcome> planned;
  BatchRun plan;
  EXPECT_EQ(d.run([&] { plan = planNewRecords(d.p(), entries, reserved, planned); }),
            RunEnd::kReturned);
  EXPECT_EQ(d.dataFiles(), before);
  ASSERT_EQ(planned.size(), 1u) << "ALPHA 1, then BRAVO 2 finds B.IDX full";
  EXPECT_EQ(planned[0].recordNumber, 4);
  EXPECT_EQ(plan.end.kind, StoreKind::kLetterFileFull);

  std::vector<BatchOutcome> stored;
  const std::vector<BatchRun> runs = d.store(3, stored);
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(stored.size(), planned.size());
  EXPECT_EQ(stored[0].recordNumber, planned[0].recordNumber);
  EXPECT_EQ(runs[0].end.kind, plan.end.kind);
}

// Each batch holds the exclusive lock from before its first file operation to after its last
// write and close: in the fault log's counts, every operation of a batch falls between its
// lock and its unlock, and no two batches' locks overlap.
TEST(RecordBatch, EachBatchHoldsItsLockFromItsFirstReadToItsLastWrite) {
  BatchDatabase d;
  d.faults.clearLog();
  const int base = d.faults.operationCount();  // the count of the log's first line is base + 1
  std::vector<BatchOutcome> outcomes;
  const std::vector<BatchRun> runs = d.store(1, outcomes);
  ASSERT_EQ(runs.size(), 3u);
  // The lock log as (count, locked) pairs: "lock exclusive X at N", "unlock X at N".
  std::vector<std::pair<int, bool>> spans;
  for (const std::string& line : d.faults.lockLog()) {
    const int at = std::stoi(line.substr(line.rfind(' ') + 1)) - base;
    if (line.rfind("lock exclusive", 0) == 0) spans.emplace_back(at, true);
    if (line.rfind("unlock", 0) == 0) spans.emplace_back(at, false);
  }
  ASSERT_EQ(spans.size(), 6u) << "one lock and one unlock a batch";
  const std::vector<std::string>& log = d.faults.log();
  std::size_t next = 0;  // the next logged operation (its count is next + 1)
  for (std::size_t b = 0; b < 3; ++b) {
    const auto [from, locked] = spans[2 * b];
    const auto [to, unlocked] = spans[2 * b + 1];
    ASSERT_TRUE(locked && !unlocked);
    EXPECT_GE(from, static_cast<int>(next)) << "batch " << b << " locked before the last ended";
    int writesInside = 0;
    for (; next < log.size() && static_cast<int>(next) < to; ++next) {
      EXPECT_GT(static_cast<int>(next) + 1, from) << log[next] << ": before batch " << b
                                                  << "'s lock";
      writesInside += log[next].rfind("write ", 0) == 0;
    }
    EXPECT_GT(writesInside, 0) << "batch " << b;
  }
  for (; next < log.size(); ++next) {
    EXPECT_NE(log[next].rfind("write ", 0), 0u) << log[next] << ": a write after the last unlock";
  }
}

}  // namespace
}  // namespace acdir::testing
