// The whole-database reading of the tools: the program's readings of short files, records past
// the end and corrupt letter headers, and that reading creates and changes nothing.
#include "data/database_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/letter_index.h"
#include "tests/support/data_scenario.h"
#include "tests/support/error_of.h"

namespace acdir {
namespace {

using testing::codeOf;
using testing::DataScenario;
using testing::int16s;
using testing::RunEnd;

// Checks the in-memory reading of the database files, first on byte strings built by hand, then on
// an installed database on disk. The first two tests fix how cut-off records, numbers out of range
// and bad headers are read. The last two run the installation, clear the operation log and read
// the whole image, so that the log shows only what the reading itself did to the files.
TEST(DatabaseImage, ReadsShortFilesAsTheRecordFilesDo) {
  // Two whole 2-byte values and one stray byte: five bytes, which count as three records, the last
  // filled up with a zero high byte.
  const std::string index = int16s({5, 300}) + "\x07";
  EXPECT_EQ(indexValue(index, 2), 300);
  EXPECT_EQ(indexValue(index, 3), 7) << "half a record: its byte is the low byte";
  EXPECT_EQ(indexValue(index, 4), 0);
  EXPECT_EQ(indexValue(index, 0), 0);
  EXPECT_EQ(indexRecordCount(index), 3);

  // One full record of 236 bytes and two bytes of a second. The cut record counts, and its other
  // bytes read as zero; numbers 0 and 3 give a blank record instead of failing.
  const std::string data = std::string(236, 'A') + "BC";
  EXPECT_EQ(recordCount(data), 2);
  const AircraftRecord cut = recordAt(data, 2);
  EXPECT_EQ(cut.bytes[0], 'B');
  EXPECT_EQ(cut.bytes[1], 'C');
  EXPECT_EQ(cut.bytes[2], 0);
  EXPECT_EQ(recordAt(data, 3).bytes, AircraftRecord{}.bytes);
  EXPECT_EQ(recordAt(data, 0).bytes, AircraftRecord{}.bytes);
}

TEST(DatabaseImage, LetterEntriesFollowTheCorruptHeaderReadings) {
  struct Case {
    std::string what;
    std::string bytes;
    std::vector<std::int16_t> entries;
  };
  // The header names the last record in use and entries start at record 2, so a header of 3 over
  // 9, 8, 7 gives 9 and 8 and leaves out the stale 7. A header of 9 over two entries stops at the
  // end of the file. Unlike indexValue, a trailing half record is dropped here.
  const std::vector<Case> cases = {
      {"an empty file", "", {}},
      {"header 1", int16s({1, 9}), {}},
      {"header 0 over entries", int16s({0, 9}), {}},
      {"a negative header", int16s({-4, 9}), {}},
      {"header within the file", int16s({3, 9, 8, 7}), {9, 8}},
      {"header beyond the file", int16s({9, 9, 8}), {9, 8}},
      {"half a record is no entry", int16s({3, 9}) + "\x08", {9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(letterEntries(c.bytes), c.entries);
  }
}

TEST(DatabaseImage, ReadsTheInstalledDatabaseAndCreatesNothing) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  // Drops the installation's own operations, which include writes and would fail the check of the
  // log below.
  s.faults.clearLog();
  const DatabaseImage image = readDatabaseImage(s.p(), s.faults);
  EXPECT_EQ(image.slotOf(2), 2);
  EXPECT_EQ(image.slotOf(3), 0);
  EXPECT_EQ(image.slotOf(1), 0) << "record 1 is the header, no slot";
  ASSERT_TRUE(image.recordOf(2));
  EXPECT_EQ(fieldValue(*image.recordOf(2), field::kAircraftName), "SKYHAWK N1190F      ");
  // Header 2 says that record 2 is the last in use, and that record holds the single entry,
  // aircraft number 2.
  EXPECT_EQ(*image.letterFile('S')->bytes, int16s({2, 2}));
  EXPECT_FALSE(image.letterFile('7')->exists());
  EXPECT_FALSE(s.hasDataFile("7.IDX"));
  // A character that files nothing gives a null pointer, whereas '7' above gives an entry whose
  // file does not exist.
  EXPECT_EQ(image.letterFile('s'), nullptr);
  for (const std::string& op : s.faults.log()) {
    // rfind with position 0 matches only at the start, so this demands that each logged operation
    // is a readText.
    EXPECT_EQ(op.rfind("readText", 0), 0u) << op;
  }
}

TEST(DatabaseImage, ReadsTheLetterFilesThatAreThereFromOneLookAtTheDirectory) {
  DataScenario s;
  ASSERT_EQ(s.install(), RunEnd::kReturned);
  s.writeDataFile("7.idx", int16s({2, 5}));  // another letter case, a filing character not A-Z
  std::filesystem::create_directory(s.hostPath(std::string(DataScenario::kDataDir) + "/#.IDX"));
  s.faults.clearLog();
  EXPECT_EQ(codeOf([&] { readDatabaseImage(s.p(), s.faults); }), ErrorCode::kPermissionDenied)
      << "a directory with a letter file's name is read, and refused, as before";
  // The directory has to go before the second reading, which would otherwise be refused in the
  // same way.
  std::filesystem::remove(s.hostPath(std::string(DataScenario::kDataDir) + "/#.IDX"));
  // Cleared again so that the count at the end covers the successful reading alone, without the
  // refused one.
  s.faults.clearLog();
  const DatabaseImage image = readDatabaseImage(s.p(), s.faults);
  EXPECT_EQ(*image.letterFile('7')->bytes, int16s({2, 5}));
  EXPECT_FALSE(image.letterFile('8')->exists());
  // RECORD.IDX, AIRCRAFT.DAT and the 27 letter files there, each read once; none tested.
  EXPECT_EQ(s.faults.log().size(), 29u);
}

}  // namespace
}  // namespace acdir
