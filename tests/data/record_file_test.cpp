// The record file and the record index: reads of a fresh database, slots and records beyond
// the ends of the files, the position allocator (never reusing a position, refusing to wrap),
// the path notice, corrupt slot values and disk faults in the middle of an operation.
#include "data/record_file.h"

#include <gtest/gtest.h>

#include <string>

#include "data/record_layout.h"
#include "tests/support/data_scenario.h"

namespace acdir {
namespace {

using testing::DataScenario;
using testing::int16s;
using testing::padded;
using testing::RunEnd;

struct RecordFileTest : ::testing::Test {
  DataScenario s;
  WorkingRecord& w = s.p().workingRecord;
  void SetUp() override { ASSERT_EQ(s.install(), RunEnd::kReturned); }
};

TEST(RecordLayout, CodecPadsCutsAndKeepsPadding) {
  RecordValues values;
  fieldValue(values, field::kAircraftName) = "ABCDEFGHIJKLMNOPQRSTU";  // 21 characters
  fieldValue(values, field::kEngines) = "2";
  fieldValue(values, field::kMaintenanceNotes) = "LAST";
  AircraftRecord record = encodeRecord(values);
  std::string bytes(record.bytes.begin(), record.bytes.end());
  EXPECT_EQ(bytes.substr(0, 22), "ABCDEFGHIJKLMNOPQRST2 ");
  EXPECT_EQ(bytes.substr(194), padded("LAST", 42));
  RecordValues back = decodeRecord(record);
  EXPECT_EQ(back[field::kAircraftName - 1], "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(back[field::kMaintenanceNotes - 1], padded("LAST", 42));
  for (const RecordField& f : recordFields) {
    EXPECT_EQ(back[static_cast<std::size_t>(f.number - 1)].size(),
              static_cast<std::size_t>(f.width));
  }
  EXPECT_EQ(decodeInt16(encodeInt16(-2)), -2);
  EXPECT_EQ(encodeInt16(258), (std::array<std::uint8_t, 2>{2, 1}));
}

TEST_F(RecordFileTest, FreshDatabaseReadsTheSampleAndAFreeNumber) {
  w.recordNumber = 2;
  EXPECT_TRUE(readRecord(s.p()));
  EXPECT_FALSE(w.slotEmpty);
  EXPECT_EQ(w.position, 2);
  EXPECT_EQ(fieldValue(w.values, field::kAircraftName), "SKYHAWK N1190F      ");
  EXPECT_EQ(fieldValue(w.values, field::kEngines), "1 ");
  EXPECT_EQ(fieldValue(w.values, field::kFuelCapacity), "42   ");
  EXPECT_EQ(fieldValue(w.values, field::kSmoh), "     ");
  EXPECT_EQ(fieldValue(w.values, field::kUserNotes), std::string(50, ' '));

  w.recordNumber = 3;
  EXPECT_FALSE(readRecord(s.p()));
  EXPECT_TRUE(w.slotEmpty);
  EXPECT_EQ(w.position, 0);
  EXPECT_EQ(fieldValue(w.values, field::kAircraftName), "SKYHAWK N1190F      ");  // kept
}

TEST_F(RecordFileTest, SlotBeyondTheEndReadsEmptyAndStoringLengthensTheFile) {
  s.writeDataFile("RECORD.IDX", s.dataFile("RECORD.IDX").substr(0, 100));
  w.recordNumber = 9999;
  readRecord(s.p());
  EXPECT_TRUE(w.slotEmpty);
  s.store(9999, {.name = "ZLIN Z-526"});
  EXPECT_EQ(s.dataFile("RECORD.IDX").size(), 19998u);
  EXPECT_EQ(s.slot(9999), 3);
  EXPECT_EQ(s.slot(1), 3);
  EXPECT_EQ(s.slot(2), 2);
}

TEST_F(RecordFileTest, PositionBeyondTheEndOfTheRecordFileReadsAsNulBytes) {
  std::string index = s.dataFile("RECORD.IDX");
  index.replace(2 * 4, 2, int16s({40}));  // record number 5 -> position 40
  s.writeDataFile("RECORD.IDX", index);
  w.recordNumber = 5;
  EXPECT_TRUE(readRecord(s.p()));
  EXPECT_EQ(w.position, 40);
  for (const RecordField& f : recordFields) {
    EXPECT_EQ(fieldValue(w.values, f.number), std::string(static_cast<std::size_t>(f.width), '\0'));
  }
}

TEST_F(RecordFileTest, PositionsAreNeverReused) {
  s.store(3, {.name = "BONANZA N35"});
  EXPECT_EQ(w.position, 3);
  EXPECT_EQ(s.slot(1), 3);
  EXPECT_EQ(s.slot(3), 3);
  const std::string first = s.storedRecord(3);
  // DELETE frees the slot only; the next add of the same number gets a new position.
  std::string index = s.dataFile("RECORD.IDX");
  index.replace(2 * 2, 2, int16s({0}));
  s.writeDataFile("RECORD.IDX", index);
  s.store(3, {.name = "BARON N58"});
  EXPECT_EQ(w.position, 4);
  EXPECT_EQ(s.slot(1), 4);
  EXPECT_EQ(s.slot(3), 4);
  EXPECT_EQ(s.storedRecord(3), first);
  EXPECT_EQ(s.storedRecord(4).substr(0, 20), padded("BARON N58", 20));
  EXPECT_EQ(s.dataFile("AIRCRAFT.DAT").size(), 4u * 236);
}

TEST_F(RecordFileTest, HeaderBelowTheRecordsOfTheFileNeverHandsOutAPositionInUse) {
  for (int number = 3; number <= 8; ++number)
    s.store(number, {.name = "CUB " + std::to_string(number)});
  ASSERT_EQ(s.slot(1), 8);
  const std::string data = s.dataFile("AIRCRAFT.DAT");
  struct Case {
    int header;
    int position;  // handed out to the next store
  };
  // A damaged header of 5 (the file holds 8 whole records) goes on past the end of the file;
  // a header above the file's records (positions skipped by failed stores) is kept.
  for (Case c : {Case{5, 9}, Case{1, 9}, Case{12, 13}}) {
    SCOPED_TRACE(c.header);
    DataScenario t;
    ASSERT_EQ(t.install(), RunEnd::kReturned);
    t.writeDataFile("AIRCRAFT.DAT", data);
    std::string index = s.dataFile("RECORD.IDX");
    index.replace(0, 2, int16s({c.header}));
    t.writeDataFile("RECORD.IDX", index);
    t.store(40, {.name = "ZED"});
    EXPECT_EQ(t.p().workingRecord.position, c.position);
    EXPECT_EQ(t.slot(1), c.position);
    EXPECT_EQ(t.slot(40), c.position);
    EXPECT_EQ(t.dataFile("AIRCRAFT.DAT").substr(0, data.size()), data);  // nothing written over
  }
  // A whole record more than the header names (and a part of one) counts as well.
  s.writeDataFile("AIRCRAFT.DAT", data + std::string(236 + 100, 'x'));
  s.store(41, {.name = "ZLIN"});
  EXPECT_EQ(w.position, 10);
  EXPECT_EQ(s.storedRecord(9), std::string(236, 'x'));
}

TEST_F(RecordFileTest, WriteRecordWritesAllTwentyFieldsInPlace) {
  w.recordNumber = 2;
  readRecord(s.p());
  fieldValue(w.values, field::kAircraftName) = "ABC";
  fieldValue(w.values, field::kSmoh) = "1234567";
  writeRecord(s.p());
  std::string bytes = s.storedRecord(2);
  EXPECT_EQ(bytes.substr(0, 20), "ABC" + std::string(17, ' '));
  EXPECT_EQ(bytes.substr(47, 5), "12345");
  EXPECT_EQ(bytes.substr(20), testing::sampleRecordBytes().substr(20, 27) + "12345" +
                                  testing::sampleRecordBytes().substr(52));
  EXPECT_EQ(s.dataFile("AIRCRAFT.DAT").size(), 472u);
}

TEST(DataFilePath, JoinsTheDirectoryStringUnchanged) {
  DataScenario s;
  EXPECT_EQ(dataFilePath(s.p(), kAircraftFile), "C:\\NV\\AIRCRAFT\\AIRCRAFT.DAT");
  s.p().parameters.aircraftDirectory = "C:\\NV\\AIRCRAFT";
  EXPECT_EQ(dataFilePath(s.p(), kAircraftFile), "C:\\NV\\AIRCRAFTAIRCRAFT.DAT");
}

TEST(RecordFileNames, LowerCaseNamesOnDiskAreFound) {
  DataScenario s;
  s.writeDataFile("record.idx", int16s({2, 2}));
  s.writeDataFile("aircraft.dat", std::string(236, '\0') + testing::sampleRecordBytes());
  s.writeDataFile("s.idx", int16s({2, 2}));
  WorkingRecord& w = s.p().workingRecord;
  w.recordNumber = 2;
  EXPECT_TRUE(readRecord(s.p()));
  EXPECT_EQ(fieldValue(w.values, field::kAircraftName), "SKYHAWK N1190F      ");
  s.store(4, {.name = "STINSON 108"});
  EXPECT_EQ(s.dataFile("s.idx"), int16s({3, 2, 4}));
  EXPECT_EQ(s.dataFile("record.idx"), int16s({3, 2, 0, 3}));
  EXPECT_EQ(s.dataFile("aircraft.dat").size(), 3u * 236);
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(s.hostPath("NV/AIRCRAFT"))) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3u);  // nothing created beside the lower-case files
}

TEST(PathNotice, MissingFilesShowTheNoticeAndChangeNothing) {
  DataScenario s;
  WorkingRecord& w = s.p().workingRecord;
  w.values[0] = "KEPT";
  w.position = 7;
  w.recordNumber = 2;
  s.console().setColors(15, 0);
  EXPECT_FALSE(readRecord(s.p()));
  EXPECT_EQ(s.rowUtf8(12), std::string(18, ' ') + "Your AIRCRAFT directory PATH is incorrect.");
  ASSERT_FALSE(s.backend.sounds().empty());
  EXPECT_EQ(s.backend.sounds().back().hertz, 50);
  EXPECT_EQ(s.backend.sounds().back().ticks, 2);
  EXPECT_EQ(w.values[0], "KEPT");
  EXPECT_EQ(w.position, 7);

  w.isNew = 1;
  EXPECT_EQ(storeNewRecord(s.p()).kind, StoreKind::kPathMissing);
  EXPECT_EQ(w.position, 7);
  EXPECT_EQ(w.isNew, 1);
  writeRecord(s.p());
  EXPECT_TRUE(std::filesystem::is_empty(s.hostPath("NV/AIRCRAFT")));  // no file was created

  // A record index without a record file: the position is set, then the notice.
  s.writeDataFile("RECORD.IDX", int16s({2, 2}));
  EXPECT_FALSE(readRecord(s.p()));
  EXPECT_EQ(w.position, 2);
  EXPECT_EQ(w.values[0], "KEPT");
  EXPECT_FALSE(s.hasDataFile("AIRCRAFT.DAT"));

  // During a name scan with the match list open the text window is rows 18 to 25: the notice
  // still shows on row 12 instead of failing to place the cursor there.
  s.console().writeAt(std::string(80, '.'), 12, 1, 7);
  s.console().setTextWindow(18, 25);
  EXPECT_FALSE(readRecord(s.p()));
  EXPECT_EQ(s.text(12, 19, 42), "Your AIRCRAFT directory PATH is incorrect.");
  EXPECT_EQ(s.console().windowTop(), 18);
}

TEST_F(RecordFileTest, DirectoryStringsThatCannotNameADirectoryAreMissingDirectories) {
  // The parameter file's directory field is taken as it stands: one that cannot name a
  // directory reads as a missing directory (the path notice), never as a fatal bad name.
  for (std::string directory :
       {std::string("C:\\NV\\AIR*\\"), std::string("C:\\NV\\AIR?\\"),
        std::string("C:\\NV:AIRCRAFT\\"), std::string("#:\\NV\\"), std::string("C:\\NV\0\\", 7)}) {
    SCOPED_TRACE(directory);
    s.p().parameters.aircraftDirectory = directory;
    w.recordNumber = 2;
    EXPECT_FALSE(readRecord(s.p()));
    EXPECT_NE(s.find("Your AIRCRAFT directory PATH is incorrect."), std::make_pair(0, 0));
    w.isNew = 1;
    EXPECT_FALSE(storeNewRecord(s.p()));
    EXPECT_EQ(w.isNew, 1);
    EXPECT_EQ(s.p().error.errorCode, 0);
  }
  // Forward slashes separate as backslashes do.
  s.p().parameters.aircraftDirectory = "c:/nv/aircraft/";
  w.recordNumber = 2;
  EXPECT_TRUE(readRecord(s.p()));
  EXPECT_EQ(fieldValue(w.values, field::kAircraftName), "SKYHAWK N1190F      ");
}

TEST_F(RecordFileTest, AddPast32767IsRefusedWithANotice) {
  std::string index = s.dataFile("RECORD.IDX");
  index.replace(0, 2, int16s({32766}));
  s.writeDataFile("RECORD.IDX", index);
  s.store(3, {.name = "AERONCA CHAMP"});
  EXPECT_EQ(w.position, 32767);  // the last position a slot can hold is still handed out
  EXPECT_EQ(s.slot(3), 32767);
  EXPECT_EQ(w.isNew, 0);

  const std::string indexBefore = s.dataFile("RECORD.IDX");
  const std::string letterBefore = s.dataFile("B.IDX");
  const auto dataSize = std::filesystem::file_size(s.hostPath("NV/AIRCRAFT/AIRCRAFT.DAT"));
  s.console().setColors(15, 0);
  s.store(4, {.name = "BELLANCA VIKING"});
  EXPECT_EQ(s.rowUtf8(12),
            std::string(10, ' ') + "The AIRCRAFT data file is full. The record was not added.");
  EXPECT_EQ(w.isNew, 1);
  EXPECT_EQ(s.dataFile("RECORD.IDX"), indexBefore);
  EXPECT_EQ(s.dataFile("B.IDX"), letterBefore);
  EXPECT_EQ(std::filesystem::file_size(s.hostPath("NV/AIRCRAFT/AIRCRAFT.DAT")), dataSize);
}

TEST_F(RecordFileTest, CorruptSlotsAndHeadersAreReadSafely) {
  // A negative slot is an empty slot; a negative or zero lastPosition refuses the add.
  std::string index = s.dataFile("RECORD.IDX");
  index.replace(2 * 6, 2, int16s({-3}));  // record number 7
  s.writeDataFile("RECORD.IDX", index);
  w.recordNumber = 7;
  EXPECT_FALSE(readRecord(s.p()));
  EXPECT_TRUE(w.slotEmpty);
  EXPECT_EQ(w.position, 0);

  for (int header : {0, -1, -32768}) {
    std::string damaged = s.dataFile("RECORD.IDX");
    damaged.replace(0, 2, int16s({header}));
    s.writeDataFile("RECORD.IDX", damaged);
    s.store(8, {.name = "MOONEY M20"});
    EXPECT_EQ(s.dataFile("RECORD.IDX"), damaged) << header;
    EXPECT_EQ(s.dataFile("M.IDX"), int16s({1})) << header;
    EXPECT_EQ(s.dataFile("AIRCRAFT.DAT").size(), 472u) << header;
    EXPECT_NE(s.find("The AIRCRAFT record index is damaged."), std::make_pair(0, 0)) << header;
  }

  // Numbers that name no record: no slot is read (record 1 is the header) and none is bound.
  s.writeDataFile("RECORD.IDX", index);
  for (int number : {0, 1, -5, 10000, 32767}) {
    w.values[0] = "KEPT";
    w.recordNumber = static_cast<std::int16_t>(number);
    EXPECT_FALSE(readRecord(s.p())) << number;
    EXPECT_TRUE(w.slotEmpty) << number;
    EXPECT_EQ(w.values[0], "KEPT") << number;
    w.isNew = 1;
    EXPECT_EQ(storeNewRecord(s.p()).kind, StoreKind::kNoNumber) << number;
    EXPECT_EQ(w.isNew, 1) << number;
  }
  EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
}

// The disk branch: the real trap shows its message and the retry notice; N abandons the
// operation, which closes its files and leaves the working record consistent.
TEST(RecordFileDiskFaults, AbandonedOperationsCloseTheirFilesAndContinue) {
  struct Case {
    const char* what;
    int failAt;  // counted operation of readRecord to fail: open idx, read, close, open dat...
  };
  for (Case c : {Case{"index read", 2}, Case{"record open", 4}, Case{"record read", 5}}) {
    DataScenario s;
    ASSERT_EQ(s.install(), RunEnd::kReturned);
    s.store(3, {.name = "CUB J3", .engines = "1"});
    s.faults.clearLog();
    Program& p = s.program;
    p.workingRecord.recordNumber = 2;
    p.workingRecord.values[0] = "PREVIOUS";
    p.workingRecord.position = 9;
    p.workingRecord.slotEmpty = true;
    const int descriptors = testing::openDescriptors();
    s.faults.failOperation(c.failAt, ErrorCode::kDiskNotReady);
    s.backend.pushKey("N");
    bool loaded = true;
    EXPECT_EQ(s.run([&] { loaded = readRecord(p); }), RunEnd::kReturned) << c.what;
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(testing::openDescriptors(), descriptors) << c.what;
    EXPECT_EQ(p.error.errorCode, 71) << c.what;
    EXPECT_EQ(p.error.errorLocation, location::kReadRecord) << c.what;
    EXPECT_EQ(s.text(7, 7, 10), "\xC9[ Notice ") << c.what;
    // Nothing half-loaded, and not taken for a free number.
    EXPECT_FALSE(p.workingRecord.slotEmpty) << c.what;
    EXPECT_EQ(p.workingRecord.values[0], "PREVIOUS") << c.what;
    EXPECT_EQ(p.workingRecord.position, 9) << c.what;
  }
}

TEST(RecordFileDiskFaults, StoreStopsWhenTheAllocationIsAbandoned) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  const std::string index = s.dataFile("RECORD.IDX");
  s.faults.clearLog();
  Program& p = s.program;
  p.workingRecord.values = {};
  p.workingRecord.values[0] = "PITTS S-2";
  p.workingRecord.recordNumber = 5;
  p.workingRecord.isNew = 1;
  s.faults.failOperation(3, ErrorCode::kPermissionDenied);  // the write of record 1
  s.backend.pushKey("N");
  EXPECT_EQ(s.run([&] { storeNewRecord(p); }), RunEnd::kReturned);
  EXPECT_EQ(p.error.errorLocation, location::kAllocatePosition);
  EXPECT_EQ(p.workingRecord.isNew, 1);
  EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
  EXPECT_EQ(s.dataFile("P.IDX"), int16s({1}));
  EXPECT_EQ(s.dataFile("AIRCRAFT.DAT").size(), 472u);
}

TEST(RecordFileDiskFaults, WithoutATrapTheErrorIsThrownOn) {
  DataScenario s({.trap = false});
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.faults.clearLog();
  s.program.workingRecord.recordNumber = 2;
  s.faults.failOperation(1, ErrorCode::kDiskFull);
  EXPECT_THROW(readRecord(s.program), DosError);
}

}  // namespace
}  // namespace acdir
