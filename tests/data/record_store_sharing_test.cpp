// Two programs on one directory: what a store, a rewrite and a delete do when the other program
// changed the record between the moment it was shown and the save. Each reads under the lock
// what it depends on: the last save wins, no second position is ever bound to a number, no
// other record is touched, and a rename re-files from the letter files as they are.
#include <gtest/gtest.h>

#include <string>

#include "data/data_state.h"
#include "data/record_file.h"
#include "data/record_store.h"
#include "platform/host_file_system.h"
#include "testkit/headless.h"
#include "tests/support/data_scenario.h"

namespace acdir {
namespace {

using testing::DataScenario;
using testing::int16s;

// The other program: its own state and file system on the same directory.
struct OtherProgram {
  explicit OtherProgram(const std::filesystem::path& root) : files(root) {
    p.parameters.aircraftDirectory = "C:\\NV\\AIRCRAFT\\";
  }
  // Shows record `number`, as GET does.
  void show(int number) {
    p.workingRecord.recordNumber = static_cast<std::int16_t>(number);
    ASSERT_TRUE(readRecord(p));
  }
  void store(int number, const std::string& name) {
    WorkingRecord& w = p.workingRecord;
    w.values = {};
    fieldValue(w.values, field::kAircraftName) = name;
    w.recordNumber = static_cast<std::int16_t>(number);
    w.isNew = 1;
    ASSERT_TRUE(storeNewRecord(p));
  }
  void rename(int number, const std::string& name) {
    show(number);
    fieldValue(p.workingRecord.values, field::kAircraftName) = name;
    ASSERT_TRUE(rewriteRecord(p));
  }
  void remove(int number) {
    show(number);
    ASSERT_TRUE(deleteStoredRecord(p));
  }

  HeadlessBackend backend;
  HostFileSystem files;
  Devices devices{backend, backend, backend, backend, backend, files, backend};
  DataState p{devices};
};

class SharedDirectory : public ::testing::Test {
 protected:
  SharedDirectory() {
    EXPECT_EQ(s.install(), testing::RunEnd::kReturned);  // SKYHAWK N1190F, 2 at position 2
    s.store(5, {.name = "BEECH 18"});                    // position 3
  }
  // This program shows record `number` (as GET does) and changes its name on the screen.
  void showAndRename(int number, const std::string& name) {
    WorkingRecord& w = s.p().workingRecord;
    w.recordNumber = static_cast<std::int16_t>(number);
    ASSERT_TRUE(readRecord(s.p()));
    fieldValue(w.values, field::kAircraftName) = name;
  }
  std::string nameAt(int position) const { return s.storedRecord(position).substr(0, 20); }

  DataScenario s;
  OtherProgram other{s.dir.root()};
};

TEST_F(SharedDirectory, AnAddWhoseNumberWasStoredMeanwhileIsSavedInPlaceOverIt) {
  WorkingRecord& w = s.p().workingRecord;
  w.recordNumber = 7;
  ASSERT_FALSE(readRecord(s.p()));
  ASSERT_TRUE(w.slotEmpty);      // ADD finds 7 free
  other.store(7, "CESSNA 150");  // position 4, C.IDX
  w.values = {};
  fieldValue(w.values, field::kAircraftName) = "PIPER CUB";
  w.isNew = 1;
  EXPECT_TRUE(storeNewRecord(s.p()));
  EXPECT_EQ(w.isNew, 0);
  EXPECT_EQ(s.slot(7), 4);
  EXPECT_EQ(s.slot(1), 4);  // no second position handed out
  EXPECT_EQ(nameAt(4), testing::padded("PIPER CUB", 20));
  EXPECT_EQ(s.dataFile("C.IDX"), int16s({1, 7}));  // taken out of C.IDX (the file keeps its length)
  EXPECT_EQ(s.dataFile("P.IDX"), int16s({2, 7}));
}

TEST_F(SharedDirectory, ASaveOfARecordDeletedMeanwhileStoresItAgain) {
  showAndRename(5, "BEECH 18 TWIN");
  other.remove(5);
  EXPECT_TRUE(rewriteRecord(s.p()));
  EXPECT_EQ(s.slot(5), 4);  // a new position: the old one is never reused
  EXPECT_EQ(nameAt(4), testing::padded("BEECH 18 TWIN", 20));
  EXPECT_EQ(s.dataFile("B.IDX"), int16s({2, 5}));  // filed once
}

TEST_F(SharedDirectory, ARenameReFilesFromTheLetterFilesAsTheyAreNow) {
  showAndRename(5, "PIPER CUB");  // shown as BEECH 18, filed in B.IDX
  other.rename(5, "MOONEY M20");  // moved to M.IDX meanwhile
  EXPECT_TRUE(rewriteRecord(s.p()));
  EXPECT_EQ(s.slot(5), 3);
  EXPECT_EQ(nameAt(3), testing::padded("PIPER CUB", 20));
  EXPECT_EQ(s.dataFile("M.IDX"), int16s({1, 5}));
  EXPECT_EQ(s.dataFile("P.IDX"), int16s({2, 5}));
  EXPECT_EQ(s.dataFile("B.IDX").substr(0, 2), int16s({1}));
}

TEST_F(SharedDirectory, ADeleteOfARecordDeletedMeanwhileRemovesNothingElse) {
  WorkingRecord& w = s.p().workingRecord;
  w.recordNumber = 5;
  ASSERT_TRUE(readRecord(s.p()));  // shown at position 3
  other.remove(5);
  other.store(5, "CESSNA 172");  // the number again, at position 4
  const std::string index = s.dataFile("RECORD.IDX");
  const std::string letters = s.dataFile("C.IDX");
  EXPECT_TRUE(deleteStoredRecord(s.p()));
  EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
  EXPECT_EQ(s.dataFile("C.IDX"), letters);
  EXPECT_EQ(s.slot(5), 4);
}

}  // namespace
}  // namespace acdir
