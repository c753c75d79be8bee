// Letter index files: the order of the writes when a record is stored, the filing rule for
// names without a usable first character, corrupt headers and entries, and a disk fault in the
// letter entry.
#include "data/letter_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/data_scenario.h"

namespace acdir {
namespace {

using testing::DataScenario;
using testing::int16s;
using testing::RunEnd;

// Every path under a directory, relative to it.
std::set<std::string> tree(const std::filesystem::path& root) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    out.insert(std::filesystem::relative(e.path(), root).generic_string());
  }
  return out;
}

TEST(StoreNewRecord, WritesIndexThenRecordThenLetterEntry) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.faults.clearLog();
  WorkingRecord& w = s.program.workingRecord;
  w.values = {};
  fieldValue(w.values, field::kAircraftName) = "BEECH 18";
  w.recordNumber = 5;
  w.isNew = 1;
  const int before = s.faults.operationCount();
  storeNewRecord(s.program);
  // AIRCRAFT.DAT is opened once: its length for the position, then the record.
  const std::vector<std::string> expected = {"open C:\\NV\\AIRCRAFT\\AIRCRAFT.DAT",
                                             "size",
                                             "open C:\\NV\\AIRCRAFT\\RECORD.IDX",
                                             "read 5",  // the slot, still free under the lock
                                             "read 1",
                                             "write 1",
                                             "write 5",
                                             "close",
                                             "write 3",
                                             "close",
                                             "open C:\\NV\\AIRCRAFT\\B.IDX",
                                             "read 1",
                                             "size",
                                             "write 1",
                                             "write 2",
                                             "close"};
  EXPECT_EQ(s.faults.log(), expected);
  // The exclusive lock is held from before the first read to after the last write.
  const std::string index = "C:\\NV\\AIRCRAFT\\RECORD.IDX at ";
  EXPECT_EQ(s.faults.lockLog(),
            (std::vector<std::string>{"lock exclusive " + index + std::to_string(before),
                                      "unlock " + index + std::to_string(before + 16)}));
  EXPECT_EQ(w.isNew, 0);
  EXPECT_EQ(w.position, 3);
  EXPECT_EQ(s.dataFile("B.IDX"), int16s({2, 5}));
  EXPECT_EQ(s.slot(1), 3);
  EXPECT_EQ(s.slot(5), 3);
  EXPECT_EQ(s.storedRecord(3).substr(0, 20), testing::padded("BEECH 18", 20));

  // A second B is appended after the first.
  s.store(6, {.name = "BELLANCA"});
  EXPECT_EQ(s.dataFile("B.IDX"), int16s({3, 5, 6}));
}

TEST(StoreNewRecord, MissingLetterFileIsCreatedWithTheFirstEntryInRecord2) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  std::filesystem::remove(s.hostPath("NV/AIRCRAFT/C.IDX"));
  s.store(7, {.name = "CESSNA 150"});
  EXPECT_EQ(s.dataFile("C.IDX"), int16s({2, 7}));
}

TEST(StoreNewRecord, MissingDataFilesShowThePathNotice) {
  // Without RECORD.IDX nothing at all is written and the record stays new.
  {
    DataScenario s;
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    std::filesystem::remove(s.hostPath("NV/AIRCRAFT/RECORD.IDX"));
    s.store(5, {.name = "BEECH 18"});
    EXPECT_NE(s.find("Your AIRCRAFT directory PATH is incorrect."), std::make_pair(0, 0));
    EXPECT_EQ(s.p().workingRecord.isNew, 1);
    EXPECT_FALSE(s.hasDataFile("RECORD.IDX"));
    EXPECT_EQ(s.dataFile("B.IDX"), int16s({1}));
    EXPECT_EQ(s.dataFile("AIRCRAFT.DAT").size(), 472u);
  }
  // Without AIRCRAFT.DAT the record cannot be written, so nothing is bound or filed either.
  {
    DataScenario s;
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    std::filesystem::remove(s.hostPath("NV/AIRCRAFT/AIRCRAFT.DAT"));
    const std::string index = s.dataFile("RECORD.IDX");
    s.store(5, {.name = "BEECH 18"});
    EXPECT_NE(s.find("Your AIRCRAFT directory PATH is incorrect."), std::make_pair(0, 0));
    EXPECT_EQ(s.p().workingRecord.isNew, 1);
    EXPECT_FALSE(s.hasDataFile("AIRCRAFT.DAT"));
    EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
    EXPECT_EQ(s.dataFile("B.IDX"), int16s({1}));
  }
}

// A store that fails at any of its writes, whatever the fault, leaves the number wholly stored
// or bound to nothing, never reports success for less, and a second try stores it once.
TEST(StoreNewRecord, FailureAtEachWriteBindsNothing) {
  enum class Fault { kMissing, kOperation, kDiskFull, kShortWrite };
  struct Case {
    const char* what;
    Fault fault;
    const char* missing = "";  // for kMissing: the data file taken away
    int operation = 0;         // for kOperation: the counted operation that fails with 61
    std::uint64_t room = 0;    // for kDiskFull: the bytes the disk still takes
    std::size_t bytes = 0;     // for kShortWrite: what the short write puts down
    int skipWrites = 0;        // ... and how many writes pass before it
    bool stored = false;
    int location = 0;  // where the fault was reported (0: a notice of the data layer)
  };
  // The store's operations: 1 open AIRCRAFT.DAT (once for the store), 2 its size, 3 open
  // RECORD.IDX, 4 read 1, 5 write 1, 6 write the slot, 7 close, 8 write the record, 9 close
  // AIRCRAFT.DAT, 10 open D.IDX, 11 read 1, 12 size, 13 write 1, 14 write the entry, 15 close.
  // Writes: header, slot, record, letter header, entry.
  using location::kAddLetterEntry;
  using location::kAllocatePosition;
  using location::kWriteRecord;
  const Case cases[] = {
      {"RECORD.IDX missing", Fault::kMissing, "RECORD.IDX"},
      {"RECORD.IDX header refused", Fault::kOperation, "", 5, 0, 0, 0, false, kAllocatePosition},
      {"RECORD.IDX slot refused", Fault::kOperation, "", 6, 0, 0, 0, false, kAllocatePosition},
      {"RECORD.IDX close refused", Fault::kOperation, "", 7, 0, 0, 0, false, kAllocatePosition},
      {"RECORD.IDX slot written short", Fault::kShortWrite, "", 0, 0, 1, 1, false,
       kAllocatePosition},
      {"AIRCRAFT.DAT missing", Fault::kMissing, "AIRCRAFT.DAT"},
      {"AIRCRAFT.DAT disk full", Fault::kDiskFull, "", 0, 84, 0, 0, false, kWriteRecord},
      {"AIRCRAFT.DAT written short", Fault::kShortWrite, "", 0, 0, 100, 2, false, kWriteRecord},
      {"AIRCRAFT.DAT close refused", Fault::kOperation, "", 9, 0, 0, 0, false, kWriteRecord},
      {"D.IDX missing", Fault::kMissing, "D.IDX", 0, 0, 0, 0, true},
      {"D.IDX disk full", Fault::kDiskFull, "", 0, 236, 0, 0, false, kAddLetterEntry},
      {"D.IDX entry written short", Fault::kShortWrite, "", 0, 0, 1, 4, false, kAddLetterEntry},
      {"D.IDX close refused", Fault::kOperation, "", 15, 0, 0, 0, false, kAddLetterEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataScenario s;
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    s.store(3, {.name = "DOUGLAS DC-2"});
    s.faults.clearLog();
    Program& p = s.program;
    WorkingRecord& w = p.workingRecord;
    w.values = {};
    fieldValue(w.values, field::kAircraftName) = "DOUGLAS DC-3";
    w.recordNumber = 12;
    w.isNew = 1;
    p.error = ErrorState{};
    switch (c.fault) {
      case Fault::kMissing:
        std::filesystem::remove(s.hostPath(std::string("NV/AIRCRAFT/") + c.missing));
        break;
      case Fault::kOperation:
        s.faults.failOperation(c.operation, ErrorCode::kDiskFull);
        break;
      case Fault::kDiskFull:
        s.faults.failWritesAfterBytes(c.room);
        break;
      case Fault::kShortWrite:
        s.faults.failNextWriteShort(c.bytes, c.skipWrites);
        break;
    }
    s.backend.pushKey("N");  // to the retry notice, when the fault reaches the trap
    StoreResult result{StoreKind::kInUse};
    EXPECT_EQ(s.run([&] { result = storeNewRecord(p); }), RunEnd::kReturned);
    EXPECT_EQ(result.stored(), c.stored);
    // A missing data file is told by the result; a fault that abandoned the store comes back in
    // it too, as the trap was told it.
    if (!c.stored && c.fault == Fault::kMissing) {
      EXPECT_EQ(result.kind, StoreKind::kPathMissing);
    } else if (!c.stored) {
      EXPECT_EQ(result.kind, StoreKind::kDiskFault);
      ASSERT_TRUE(result.fault);
      EXPECT_EQ(result.fault->number(), p.error.errorCode);
    }
    EXPECT_EQ(p.error.errorLocation, c.location);
    if (c.stored) {
      EXPECT_EQ(w.isNew, 0);
      EXPECT_EQ(s.slot(12), w.position);
      EXPECT_EQ(s.storedRecord(w.position).substr(0, 12), "DOUGLAS DC-3");
      EXPECT_EQ(s.dataFile("D.IDX"), int16s({2, 12}));
      continue;
    }
    EXPECT_EQ(w.isNew, 1);
    if (c.fault != Fault::kMissing || std::string(c.missing) != "RECORD.IDX") {
      EXPECT_EQ(s.slot(12), 0);  // bound to nothing
    }
    EXPECT_EQ(s.dataFile("D.IDX").substr(0, 4), int16s({2, 3}));  // no entry counted
    if (c.fault == Fault::kMissing) continue;

    // Once the disk takes writes again, saving again stores the record once.
    s.faults.clearFaults();
    EXPECT_TRUE(storeNewRecord(p));
    EXPECT_EQ(w.isNew, 0);
    EXPECT_EQ(s.slot(12), w.position);
    EXPECT_EQ(s.storedRecord(w.position).substr(0, 12), "DOUGLAS DC-3");
    EXPECT_EQ(s.dataFile("D.IDX").substr(0, 6), int16s({3, 3, 12}));
    EXPECT_EQ(s.slot(3), 3);  // the other record untouched
    EXPECT_EQ(s.storedRecord(3).substr(0, 12), "DOUGLAS DC-2");
  }
}

TEST(FilingRule, NamesWithoutAUsableFirstCharacterAreStoredButNotFiled) {
  struct Case {
    std::string name;
    std::string file;  // the letter file that gets the entry; empty for none
  };
  const Case cases[] = {
      {"", ""},
      {"\\WINDOWS", ""},
      {".PROFILE", ""},
      {"..\\..\\X", ""},
      {":STREAM", ""},
      {" SKY", ""},
      {"*", ""},
      {"?Q", ""},
      {"/ETC", ""},
      {"\xFF"
       "X",
       ""},
      {"\x07"
       "BELL",
       ""},
      {"1ST FLIGHT", "1.IDX"},
      {"#9 RACER", "#.IDX"},
      {"sky", "S.IDX"},
      {"~TILDE", "~.IDX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name);
    DataScenario s;
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    const std::set<std::string> before = tree(s.dir.path());
    const std::string letterS = s.dataFile("S.IDX");
    s.store(44, {.name = c.name});
    EXPECT_EQ(s.p().workingRecord.isNew, 0);
    std::set<std::string> added;
    for (const std::string& path : tree(s.dir.path())) {
      if (!before.contains(path)) added.insert(path);
    }
    if (c.file.empty() || c.file == "S.IDX") {
      EXPECT_TRUE(added.empty());
    } else {
      EXPECT_EQ(added, std::set<std::string>{"NV/AIRCRAFT/" + c.file});
      EXPECT_EQ(s.dataFile(c.file), int16s({2, 44}));
    }
    EXPECT_EQ(s.dataFile("S.IDX"), c.file == "S.IDX" ? int16s({3, 2, 44}) : letterS);
    // Stored and found by its number.
    WorkingRecord& w = s.p().workingRecord;
    w.values = {};
    w.recordNumber = 44;
    EXPECT_TRUE(readRecord(s.p()));
    EXPECT_EQ(w.values[0], testing::padded(c.name, 20));
  }
}

TEST(LetterIndexHeaders, CorruptHeadersAreReadAsTheRecordsThatAreThere) {
  struct Case {
    const char* what;
    std::string before;
    int lastEntry;
    std::string after;  // after appending 9
  };
  const Case cases[] = {
      {"empty file", "", 1, int16s({2, 9})},
      {"negative header", int16s({-5}), 1, int16s({2, 9})},
      {"zero header with a stale entry", int16s({0, 4}), 1, int16s({2, 9})},
      {"header beyond the end", int16s({30000, 4}), 2, int16s({3, 4, 9})},
      {"largest header", int16s({32767, 4, 5}), 3, int16s({4, 4, 5, 9})},
      {"stale records after the header", int16s({2, 4, 5, 6}), 2, int16s({3, 4, 9, 6})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what);
    DataScenario s;
    s.writeDataFile("T.IDX", c.before);
    {
      LetterIndex letters(s.files, "C:\\NV\\AIRCRAFT\\T.IDX");
      EXPECT_EQ(letters.lastEntry(), c.lastEntry);
      EXPECT_TRUE(letters.append(9));
      letters.close();
    }
    EXPECT_EQ(s.dataFile("T.IDX"), c.after);
  }
}

TEST(LetterIndexDiskFaults, AbandonedEntryLeavesIsNewSetAndClosesTheFile) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.faults.clearLog();
  WorkingRecord& w = s.program.workingRecord;
  w.values = {};
  w.values[0] = "DOUGLAS DC-3";
  w.recordNumber = 12;
  w.isNew = 1;
  const int descriptors = testing::openDescriptors();
  // allocatePosition: 8 operations; writeRecord: 3; the letter file: open, read 1, size, write.
  s.faults.failOperation(15, ErrorCode::kDiskFull);
  s.backend.pushKey("N");
  EXPECT_EQ(s.run([&] { storeNewRecord(s.program); }), RunEnd::kReturned);
  EXPECT_EQ(s.program.error.errorLocation, location::kAddLetterEntry);
  EXPECT_EQ(w.isNew, 1);
  EXPECT_EQ(testing::openDescriptors(), descriptors);
  EXPECT_EQ(s.dataFile("D.IDX"), int16s({1}));
  EXPECT_EQ(s.slot(12), 0);  // the number is bound to nothing again
}

}  // namespace
}  // namespace acdir
