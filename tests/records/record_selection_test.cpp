// GET: choosing a record by number or name prefix, the match list and its removal, the notice
// for a number without a record, and the record shown in the fields.
#include "records/record_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_codes.h"
#include "records/record_screen.h"
#include "tests/records/record_fixture.h"

namespace acdir {
namespace {

using testing::composed;
using testing::padded;
using testing::RecordScenario;
using testing::RunEnd;

const std::string kPrompt = "Enter AIRCRAFT NAME or NUMBER and/or press [RET]";

struct Cessnas : RecordScenario {
  Cessnas() {
    store(3, {.name = "CESSNA 150", .engines = "1", .notes = "TRAINER"});
    store(4, {.name = "CESSNA 152", .engines = "2"});
    store(7, {.name = "CESSNA 172", .engines = "1"});
    faults.clearLog();
    backend.recordFrames(true);
  }
};

TEST(RecordSelection, PromptAndAUniquePrefix) {
  Cessnas s;
  s.keys({keys::kF1});
  s.line("sky");
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // in field 1 of the record
  EXPECT_TRUE(s.shownInSomeFrame(20, 12, kPrompt));
  EXPECT_TRUE(s.shownInSomeFrame(20, 65, "\x10"));
  EXPECT_EQ(s.p().workingRecord.recordNumber, 2);
  EXPECT_EQ(s.p().workingRecord.isNew, 0);
  EXPECT_EQ(s.text(1, 74, 4), "   2");
  EXPECT_EQ(s.fieldText(1), padded("SKYHAWK N1190F", 20));
  EXPECT_EQ(s.fieldText(2), "1 ");
  EXPECT_EQ(s.fieldText(7), padded("CESSNA", 15));
  EXPECT_EQ(s.fieldText(10), "42   ");
  EXPECT_EQ(s.cursorField(), 1);
  EXPECT_EQ(s.attributeAt(4, 14), attributeOf(0, 15));  // the editor has the field
}

TEST(RecordSelection, AmbiguousNameListThenNumber) {
  Cessnas s;
  s.keys({keys::kF1});
  s.line("CESSNA");
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // at the prompt on row 25
  EXPECT_TRUE(s.p().records.matchListShown);
  EXPECT_EQ(s.rowUtf8(18), "    3  CESSNA 150           1");
  EXPECT_EQ(s.rowUtf8(22), "    7  CESSNA 172           1");
  EXPECT_EQ(s.text(25, 12, 48), kPrompt);
  EXPECT_EQ(s.text(25, 65, 1), "\x10");
  EXPECT_EQ(s.console().cursorRow(), 25);

  // The number read off the list shows that record and removes the list.
  Cessnas t;
  t.keys({keys::kF1});
  t.line("CESSNA");
  t.pause();
  t.line("4");
  ASSERT_EQ(t.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_FALSE(t.p().records.matchListShown);
  EXPECT_EQ(t.p().workingRecord.recordNumber, 4);
  EXPECT_EQ(t.fieldText(1), padded("CESSNA 152", 20));
  EXPECT_EQ(t.text(1, 74, 4), "   4");
  EXPECT_EQ(t.row(16), std::string("\xC8") + repeated(77, '\xCD') + "\xBC ");
  EXPECT_EQ(t.row(17), repeated(80, ' '));
  EXPECT_EQ(t.row(18), composed({{1, std::string("\xC9") + repeated(77, '\xCD') + "\xBB"},
                                 {5, " EDITING  KEY COMMANDS "}}));
  for (int r = 19; r <= 22; ++r)
    EXPECT_EQ(t.row(r).substr(0, 1) + t.row(r).substr(78), "\xBA\xBA ");
  EXPECT_EQ(t.row(23).substr(0, 1), "\xC8");
  EXPECT_EQ(t.row(24), repeated(80, ' '));
  EXPECT_EQ(t.row(25), repeated(80, ' '));
  EXPECT_EQ(t.console().windowTop(), 1);
  EXPECT_EQ(t.console().windowBottom(), 24);
}

TEST(RecordSelection, NumberWithoutARecord) {
  Cessnas s;
  s.keys({keys::kF1});
  s.line("5");
  const auto start = s.backend.monotonic();
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // asked again
  EXPECT_TRUE(s.shownInSomeFrame(23, 29, kNoSuchRecordText));
  // The notice stays about a second, then the frame line is whole again.
  EXPECT_GE(s.backend.monotonic() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(s.text(23, 29, 25), repeated(25, '\xCD'));
  EXPECT_EQ(s.text(20, 12, 48), kPrompt);
  EXPECT_EQ(s.p().workingRecord.recordNumber, 0);
  for (int field = 1; field <= 20; ++field) {
    EXPECT_EQ(s.fieldText(field), repeated(recordFields[field - 1].width, ' ')) << field;
  }
}

// Entries that load nothing and bring the prompt back without a notice.
TEST(RecordSelection, EntriesThatChooseNothing) {
  for (const char* typed : {"1", "0", "#5", " SKY", "2A"}) {
    SCOPED_TRACE(typed);
    Cessnas s;
    s.keys({keys::kF1});
    s.line(typed);
    s.keys({keys::kEnter, keys::kEscape});
    ASSERT_EQ(s.runScreen(), RunEnd::kReturned);
    EXPECT_FALSE(s.shownOnRowInSomeFrame(23, kNoSuchRecordText));
    EXPECT_EQ(s.fieldText(1), repeated(20, ' '));
    EXPECT_EQ(s.faults.log().size(), 0u) << "no file opened";
  }
}

TEST(RecordSelection, ShownRecords) {
  RecordScenario s;
  // Record 7 all blanks; record 8 with a field that begins with the empty mark.
  std::string data = s.dataFile("AIRCRAFT.DAT");
  data.resize(236 * 4, ' ');
  data[236 * 3 + 27] = '\xFF';  // field 4 of position 4
  s.writeDataFile("AIRCRAFT.DAT", data);
  std::string index = s.dataFile("RECORD.IDX");
  index.replace(0, 2, testing::int16s({4}));
  index.replace(12, 2, testing::int16s({3}));
  index.replace(14, 2, testing::int16s({4}));
  s.writeDataFile("RECORD.IDX", index);

  s.keys({keys::kF1});
  s.line("7");
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(1, 74, 4), "   7");
  EXPECT_EQ(s.fieldText(1), repeated(20, ' '));

  RecordScenario t;
  t.writeDataFile("AIRCRAFT.DAT", data);
  t.writeDataFile("RECORD.IDX", index);
  t.keys({keys::kF1});
  t.line("8");
  ASSERT_EQ(t.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(t.fieldText(4), repeated(15, ' '));  // blanked by the editor
  EXPECT_EQ(fieldValue(t.p().workingRecord.values, 4), std::string(kEmptyMark));
}

TEST(RecordSelection, EscapeInTheEditorLeavesTheValues) {
  Cessnas s;
  s.keys({keys::kF1});
  s.line("CESSNA 150");
  s.inField({keys::kEscape});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // at the command loop again
  EXPECT_EQ(s.fieldText(1), padded("CESSNA 150", 20));
  EXPECT_EQ(s.fieldText(19), padded("TRAINER", 50));
  EXPECT_EQ(s.text(1, 74, 5), "     ");
  EXPECT_EQ(s.text(1, 30, 12), std::string(kCaptionWorkWith));
  EXPECT_EQ(s.text(18, 5, 25), "  FUNCTION KEY COMMANDS  ");
}

}  // namespace
}  // namespace acdir
