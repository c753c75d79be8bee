// The record editor on a record fetched with GET: the key help, the moves between fields, the
// keys that leave a field like Enter, Escape, the lock indicator at the start, and the values
// read back from the screen.
#include "records/record_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "records/record_screen.h"
#include "tests/records/record_fixture.h"

namespace acdir {
namespace {

using testing::padded;
using testing::RecordScenario;
using testing::RunEnd;
using testing::typed;
using testing::operator+;

// GET of the sample aircraft, then `fieldKeys`: one list of keys per field visited.
struct Editing : RecordScenario {
  explicit Editing(const std::vector<std::vector<std::string>>& fieldKeys) {
    keys({keys::kF1});
    line("2");
    for (const auto& k : fieldKeys) inField(k);
  }
};

TEST(RecordEditor, KeyHelp) {
  Editing s({});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // in field 1
  EXPECT_EQ(s.text(1, 30, 12), std::string(kCaptionEdit));
  EXPECT_EQ(s.text(18, 1, 30), "\xC9\xCD\xCD\xCD EDITING  KEY COMMANDS   \xCD");  // old title
  EXPECT_EQ(s.text(19, 2, 77), repeated(77, ' '));
  EXPECT_EQ(s.text(20, 2, 77),
            "      \x18-Prior line.  \x19-Next line.  PgUp- Aircraft   PgDn- Maintenance " +
                repeated(7, ' '));
  EXPECT_EQ(s.text(21, 2, 77),
            "          Cursor control keys:   \x1B  \x1A  CTRL\x1B  CTRL\x1A  Home  End  Del" +
                repeated(10, ' '));
  EXPECT_EQ(s.row(23), std::string("\xC8") + repeated(30, '\xCD') +
                           std::string(" ESCape to EXIT ") + repeated(31, '\xCD') + "\xBC ");
  for (int r = 19; r <= 22; ++r) {
    for (int c = 2; c <= 78; ++c) ASSERT_EQ(s.attributeAt(r, c), 14) << r << "," << c;
    EXPECT_EQ(s.attributeAt(r, 1), attributeOf(15, 0));
    EXPECT_EQ(s.attributeAt(r, 79), attributeOf(15, 0));
  }
  EXPECT_EQ(s.tonesOf(80), 1);  // the click
}

// Where the field cursor goes: the keys in each field visited, and the field it ends in.
TEST(RecordEditor, FieldMoves) {
  using namespace keys;
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> fields;
    int endsIn;
  };
  std::vector<std::vector<std::string>> enters(20, {kEnter});
  std::vector<std::vector<std::string>> toField3 = {{kEnter}, {kEnter}};
  std::vector<std::vector<std::string>> toField17(16, {kEnter});
  auto then = [](std::vector<std::vector<std::string>> a, std::vector<std::string> k) {
    a.push_back(std::move(k));
    return a;
  };
  const Case cases[] = {
      {"Enter walks in order", {{kEnter}, {kEnter}, {kEnter}}, 4},
      {"Down moves on", {{kDown}, {kDown}}, 3},
      {"Up goes back", {{kEnter}, {kEnter}, {kUp}}, 2},
      {"Up on field 1 stays", {{kUp}}, 1},
      {"PgDn from field 3", then(toField3, {kPgDn}), 20},
      {"Down on field 20 stays", {{kPgDn}, {kDown}}, 20},
      {"PgUp from field 17", then(toField17, {kPgUp}), 1},
      {"Insert leaves like Enter", {{kIns}}, 2},
      {"F10 leaves like Enter", {{kF10}}, 2},
      {"Ctrl+Left on the first cell leaves like Enter", {{kCtrlLeft}}, 2},
      {"Ctrl+Right at the end of typed text leaves like Enter",
       {typed("AB") + std::vector{kCtrlRight}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Editing s(c.fields);
    ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
    EXPECT_EQ(s.cursorField(), c.endsIn);
    EXPECT_EQ(s.attributeAt(recordFields[c.endsIn - 1].row, recordFields[c.endsIn - 1].column),
              attributeOf(0, 15));
  }
}

TEST(RecordEditor, EnterOnEveryFieldOpensTheSaveMenu) {
  Editing s(std::vector<std::vector<std::string>>(20, {keys::kEnter}));
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // in the save menu
  EXPECT_EQ(s.text(18, 5, 23), " FUNCTION KEY COMMANDS ");
  EXPECT_EQ(s.text(20, 26, 19), "F1 = SAVE THIS FILE");
  EXPECT_EQ(s.text(21, 26, 21), "F2 = CONTINUE EDITING");
  EXPECT_EQ(s.text(22, 26, 22), "ESC = CANCEL AND EXIT ");
  EXPECT_EQ(s.console().cursorRow(), 20);
  EXPECT_EQ(s.console().cursorColumn(), 26);
  EXPECT_EQ(s.attributeAt(20, 26), attributeOf(15, 0));
  // The values as read back: trimmed, in the record's fields.
  const RecordValues& v = s.p().workingRecord.values;
  EXPECT_EQ(fieldValue(v, field::kAircraftName), "SKYHAWK N1190F");
  EXPECT_EQ(fieldValue(v, field::kEngines), "1");
  EXPECT_EQ(fieldValue(v, field::kFuelCapacity), "42");
  EXPECT_EQ(fieldValue(v, field::kUserNotes), "");
}

TEST(RecordEditor, ValuesAreReadBackFromTheScreen) {
  using namespace keys;
  // A name typed in lower case, a model after two blanks with a blank inside, a change left
  // with Up, and cells written by someone else in the last field.
  Editing s({typed("cessna 172") + std::vector{kEnter},
             {kEnter},
             typed("  1 2") + std::vector{kUp},
             {kEnter},
             {kPgDn}});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // in field 20
  s.console().writeAt("\x01 notes\tx ", 15, 23, 7);
  s.inField({keys::kEnter});
  ASSERT_EQ(s.run([&] { s.p().console.flush(); }), RunEnd::kReturned);
  ASSERT_EQ(s.run([&] { readFieldsFromScreen(s.p()); }), RunEnd::kReturned);
  const RecordValues& v = s.p().workingRecord.values;
  EXPECT_EQ(fieldValue(v, field::kAircraftName), "CESSNA 172");
  EXPECT_EQ(fieldValue(v, field::kModelNumber), "1 2");
  EXPECT_EQ(fieldValue(v, field::kMaintenanceNotes), "NOTES\tX");
}

TEST(RecordEditor, EscapeInAFieldWritesNothing) {
  using namespace keys;
  std::vector<std::vector<std::string>> fields(11, {kEnter});
  fields.push_back(typed("9.5") + std::vector{kEscape});
  Editing s(fields);
  s.backend.recordFrames(true);
  const std::string before = s.dataFile("AIRCRAFT.DAT");
  s.keys({kF1});
  s.line("2");
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // in field 1 of the record fetched again
  EXPECT_EQ(s.dataFile("AIRCRAFT.DAT"), before);
  EXPECT_EQ(s.fieldText(field::kEndurance), repeated(6, ' '));
  EXPECT_TRUE(s.shownInSomeFrame(10, 61, "9.5   "));
}

TEST(RecordEditor, LocksOnWhenTheEditorStarts) {
  Editing s({});
  s.p().records.locks.shown =
      64;  // left over from an earlier visit: the editor starts from 0 again
  s.backend.setLockState({.capsLock = true, .numLock = false});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(25, 73, 7), std::string("CAP") + repeated(4, '\xDB'));
  EXPECT_EQ(s.tonesOf(464), 1);
  EXPECT_EQ(s.p().records.locks.shown, 64);
}

}  // namespace
}  // namespace acdir
