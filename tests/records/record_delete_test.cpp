// DELETE: the question and its keys, and what a deletion leaves in the files, byte for byte,
// including letter files where the number is not where the name says.
#include "records/record_delete.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "tests/records/record_fixture.h"

namespace acdir {
namespace {

using testing::int16s;
using testing::padded;
using testing::RecordScenario;
using testing::RunEnd;
using testing::operator+;

struct Deleting : RecordScenario {
  // F3 and the sample aircraft by name, then `answers` at the question.
  explicit Deleting(std::initializer_list<std::string> answers) {
    keys({keys::kF3});
    line("SKY");
    keys(answers);
  }
};

TEST(DeleteRecord, TheQuestion) {
  Deleting s({});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // waiting for the answer
  EXPECT_EQ(s.text(1, 30, 10), "   DELETE ");
  EXPECT_EQ(s.text(20, 22, 30), "Delete this AIRCRAFT (Y/N) ? \xDB");
  EXPECT_EQ(s.fieldText(1), padded("SKYHAWK N1190F", 20));
  EXPECT_EQ(s.fieldText(4), padded("LYCOMBING", 15));
  EXPECT_EQ(s.text(1, 74, 5), "     ");
}

TEST(DeleteRecord, Answers) {
  struct Case {
    std::vector<std::string> answers;
    bool deleted;
    int beeps;
  };
  using namespace keys;
  const Case cases[] = {
      {{"N"}, false, 0}, {{"n"}, false, 0},      {{kEscape}, false, 0},        {{"Y"}, true, 0},
      {{"y"}, true, 0},  {{"X", "N"}, false, 1}, {{kF1, kDown, "y"}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.front() + std::to_string(c.answers.size()));
    RecordScenario s;
    const std::string index = s.dataFile("RECORD.IDX");
    const std::string data = s.dataFile("AIRCRAFT.DAT");
    s.keys({keys::kF3});
    s.line("2");
    s.keys(c.answers);
    s.keys({keys::kEscape});
    ASSERT_EQ(s.runScreen(), RunEnd::kReturned);
    EXPECT_EQ(s.backend.beepCount(), c.beeps);
    EXPECT_EQ(s.dataFile("AIRCRAFT.DAT"), data);
    if (c.deleted) {
      std::string expected = index;
      expected.replace(2, 2, int16s({0}));
      EXPECT_EQ(s.dataFile("RECORD.IDX"), expected);
      EXPECT_EQ(s.dataFile("S.IDX"), int16s({1, 2}));
    } else {
      EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
      EXPECT_EQ(s.dataFile("S.IDX"), int16s({2, 2}));
    }
    // Either way the fields are blank and the command box is back.
    EXPECT_EQ(s.fieldText(1), repeated(20, ' '));
    EXPECT_EQ(s.text(20, 28, 24), "F2 = ADD AIRCRAFT RECORD");
  }
}

// The letter files after Y: the number's entry is filled by the last entry; a number that is not
// where its name files it is looked for in the other letter files; nothing else changes.
TEST(DeleteRecord, LetterEntries) {
  struct Case {
    const char* what;
    std::string sBefore, cBefore;
    std::string sAfter, cAfter;
  };
  const std::string none = int16s({1});
  const Case cases[] = {
      {"from the middle", int16s({4, 7, 2, 9}), none, int16s({3, 7, 9, 9}), none},
      {"the last entry", int16s({4, 7, 9, 2}), none, int16s({3, 7, 9, 2}), none},
      {"the only entry", int16s({2, 2}), none, int16s({1, 2}), none},
      {"filed under C instead", int16s({3, 7, 9}), int16s({3, 2, 8}), int16s({3, 7, 9}),
       int16s({2, 8, 8})},
      {"filed nowhere", int16s({3, 7, 9}), int16s({2, 8}), int16s({3, 7, 9}), int16s({2, 8})},
      {"only beyond the header", int16s({2, 7, 2}), none, int16s({2, 7, 2}), none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordScenario s;
    s.writeDataFile("S.IDX", c.sBefore);
    s.writeDataFile("C.IDX", c.cBefore);
    s.keys({keys::kF3});
    s.line("2");
    s.keys({"Y", keys::kEscape});
    ASSERT_EQ(s.runScreen(), RunEnd::kReturned);
    EXPECT_EQ(s.slot(2), 0);
    EXPECT_EQ(s.dataFile("S.IDX"), c.sAfter);
    EXPECT_EQ(s.dataFile("C.IDX"), c.cAfter);
    EXPECT_EQ(s.dataFile("B.IDX"), none);
    EXPECT_FALSE(s.hasDataFile("0.IDX"));  // the search creates no file
  }
}

TEST(DeleteRecord, AStoredNameWithNoLetterFile) {
  RecordScenario s;
  s.store(3, {.name = "*STAR", .engines = "1"});
  s.writeDataFile("C.IDX", int16s({2, 3}));
  s.keys({keys::kF3});
  s.line("3");
  s.keys({"Y", keys::kEscape});
  ASSERT_EQ(s.runScreen(), RunEnd::kReturned);
  EXPECT_EQ(s.slot(3), 0);
  EXPECT_EQ(s.dataFile("C.IDX"), int16s({1, 3}));
  EXPECT_EQ(s.dataFile("S.IDX"), int16s({2, 2}));
}

TEST(DeleteRecord, TheFreedNumberIsFreeAndGetsANewPosition) {
  RecordScenario s;
  s.store(3, {.name = "CESSNA 150"});
  s.keys({keys::kF3});
  s.line("3");
  s.keys({"Y", keys::kF1});
  s.line("3");
  s.keys({keys::kEnter, keys::kF2});
  s.line("3");
  s.inField(testing::typed("CUB") + std::vector{keys::kEnter});
  s.enterFields(19);
  s.keys({keys::kF1});
  s.backend.recordFrames(true);
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_TRUE(s.shownInSomeFrame(23, 29, " No such AIRCRAFT number "));
  EXPECT_EQ(s.slot(1), 4);
  EXPECT_EQ(s.slot(3), 4);
  EXPECT_EQ(s.storedRecord(3), padded("CESSNA 150", 236));  // never written again
  EXPECT_EQ(s.storedRecord(4), padded("CUB", 236));
  EXPECT_EQ(s.dataFile("C.IDX"), int16s({2, 3}));  // filed again in the same entry
}

// A slot that cannot be freed (write-protected disk, N at the retry question) leaves the letter
// entry, so the record is still found by name and by number; RECORD.IDX is closed again.
TEST(DeleteRecord, ASlotThatCannotBeFreedKeepsTheLetterEntry) {
  RecordScenario s;
  const std::string index = s.dataFile("RECORD.IDX");
  s.keys({keys::kF3});
  s.line("2");  // readRecord: 6 operations
  s.keys({"Y", "N", keys::kEscape});
  // The delete opens RECORD.IDX, reads the slot again under the lock, and writes it.
  s.faults.failOperation(9, ErrorCode::kPermissionDenied);
  const int descriptors = testing::openDescriptors();
  s.backend.recordFrames(true);
  ASSERT_EQ(s.runScreen(), RunEnd::kReturned);
  EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "A DISK error has occurred."));
  EXPECT_EQ(s.dataFile("RECORD.IDX"), index);
  EXPECT_EQ(s.dataFile("S.IDX"), int16s({2, 2}));
  const std::vector<std::string>& log = s.faults.log();
  ASSERT_EQ(log.size(), 9u) << "no letter file opened";
  EXPECT_EQ(log[6], "open C:\\NV\\AIRCRAFT\\RECORD.IDX");
  EXPECT_EQ(log[7], "read 2");
  EXPECT_EQ(log[8], "write 2 !70");
  EXPECT_EQ(testing::openDescriptors(), descriptors);
}

}  // namespace
}  // namespace acdir
