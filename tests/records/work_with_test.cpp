// The record screen and its command loop: the layout as drawn on entry, every command key, HELP,
// and ADD's number entry.
#include "records/work_with.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "records/record_screen.h"
#include "tests/records/record_fixture.h"

namespace acdir {
namespace {

using testing::composed;
using testing::RecordScenario;
using testing::RunEnd;

const std::string kSide = "\xBA";
const std::string kTop = std::string("\xC9") + repeated(77, '\xCD') + "\xBB";
const std::string kBottom = std::string("\xC8") + repeated(77, '\xCD') + "\xBC";

// A row inside the upper frame: the sides and `texts` between them.
std::string framed(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row = composed(texts);
  row.replace(0, 1, kSide);
  row.replace(78, 1, kSide);
  return row;
}

TEST(RecordScreen, LayoutOnEntry) {
  RecordScenario s;
  s.p().parameters.foreground = 14;
  s.p().parameters.background = 1;
  s.keys({keys::kEscape});
  ASSERT_EQ(s.runScreen(), RunEnd::kReturned);

  EXPECT_EQ(s.row(1), composed({{2, "AIRCRAFT FILES  12-22-2026  "},
                                {30, " WORK WITH  "},
                                {42, "AIRCRAFT RECORDS       RECORD # "}}));
  EXPECT_EQ(s.row(2), composed({{1, kTop}}));
  EXPECT_EQ(s.row(3), framed({}));
  EXPECT_EQ(s.row(4), framed({{3, "AIRCRAFT :"}, {45, "Engines:"}, {60, "Model # :"}}));
  EXPECT_EQ(s.row(5), framed({{3, "Pwr Plant Mfg:"}, {45, "Tot Hr:"}, {60, "SMOH:"}}));
  EXPECT_EQ(s.row(6), framed({{3, "Manufacturer :"}, {45, "Year Mfg.:"}}));
  EXPECT_EQ(s.row(7), framed({{3, "Avionics:"}, {45, "Fuel Capacity (US Gal) :"}}));
  EXPECT_EQ(s.row(8), framed({{2, repeated(77, '\xCD')}}));
  EXPECT_EQ(s.row(9), framed({}));
  EXPECT_EQ(s.row(10), framed({{3, "Cruise (kts) :"}, {45, "Endurance 75% :"}}));
  EXPECT_EQ(s.row(11), framed({{3, "CG ARM (in) :"}, {45, "Useful Cargo :"}}));
  EXPECT_EQ(s.row(12), framed({{3, "Service Ceiling :"}, {45, "Stall TAS (No Flap) :"}}));
  EXPECT_EQ(s.row(13), framed({{3, "Rate of Climb (SL):"}, {45, "Empty Weight:"}}));
  EXPECT_EQ(s.row(14), framed({{3, "User Notes :"}}));
  EXPECT_EQ(s.row(15), framed({{3, "Maintenance Notes :"}}));
  EXPECT_EQ(s.row(16), composed({{1, kBottom}}));
  EXPECT_EQ(s.row(17), repeated(80, ' '));
  EXPECT_EQ(s.row(18), composed({{1, kTop}, {5, "  FUNCTION KEY COMMANDS  "}}));
  EXPECT_EQ(s.row(19), framed({{25, "\x10"}, {28, "F1 = GET AIRCRAFT RECORD"}}));
  EXPECT_EQ(s.row(20), framed({{28, "F2 = ADD AIRCRAFT RECORD"}}));
  EXPECT_EQ(s.row(21), framed({{28, "F3 = DELETE RECORD"}}));
  EXPECT_EQ(s.row(22), framed({{28, "ESC = EXIT"}}));
  EXPECT_EQ(s.row(23), composed({{1, kBottom}, {65, repeated(10, '\xCD')}}));  // Escape's cover
  EXPECT_EQ(s.row(24), repeated(80, ' '));
  EXPECT_EQ(s.row(25), repeated(80, ' '));

  // Everything in the user's colours, the marker blinking; Escape leaves those colours set.
  for (int r : {1, 4, 8, 16, 18, 23, 25}) {
    EXPECT_EQ(s.attributeRow(r), s.attributeRow(2)) << r;
  }
  EXPECT_EQ(s.attributeAt(4, 3), attributeOf(14, 1));
  EXPECT_EQ(s.attributeAt(19, 25), attributeOf(14 + 16, 1));
  EXPECT_EQ(s.console().foreground(), 14);
  EXPECT_EQ(s.console().background(), 1);
}

TEST(RecordScreen, HintAndMarker) {
  RecordScenario s;
  s.backend.recordFrames(true);
  s.keys({"X", "Q", keys::kEscape});
  ASSERT_EQ(s.runScreen(), RunEnd::kReturned);
  EXPECT_TRUE(s.shownInSomeFrame(23, 65, " ? = HELP "));
  // Wrong keys: a 100 Hz tone of one tick each, the hint covered, the marker left.
  EXPECT_EQ(s.tonesOf(100), 2);
  EXPECT_EQ(s.text(23, 65, 10), repeated(10, '\xCD'));
  EXPECT_EQ(s.text(19, 25, 1), "\x10");
  EXPECT_EQ(s.backend.beepCount(), 0);
}

// Each command key, the caption it shows while it runs, and the screen after it.
TEST(RecordScreen, CommandKeys) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // before the final Escape
    std::string caption;            // shown while the command runs
    std::string captionAfter;       // at row 1, column 30, once back at the command loop
    int beeps;
    bool markerStays;
  };
  using namespace keys;
  const std::string workWith(kCaptionWorkWith);
  const Case cases[] = {
      {"help with ?", {"?", "Z"}, " HELP WITH ", " WORK WITH  ", 0, false},
      {"help with /", {"/", kF1}, " HELP WITH ", " WORK WITH  ", 0, false},
      {"GET, Enter alone", {kF1, kEnter}, "    GET   ", workWith, 0, false},
      {"GET, Escape alone", {kF1, kEscape}, "    GET   ", workWith, 0, false},
      {"ADD, Enter alone", {kF2, kEnter}, "    ADD   ", workWith, 0, false},
      {"ADD, 0", {kF2, "0", kEnter}, "    ADD   ", workWith, 0, false},
      {"ADD, 1 beeps", {kF2, "1", kEnter}, "    ADD   ", workWith, 1, false},
      {"ADD, 12A beeps and asks again",
       {kF2, "1", "2", "A", kEnter, kEnter},
       "    ADD   ",
       workWith,
       1,
       false},
      {"DELETE, Enter alone", {kF3, kEnter}, "   DELETE ", workWith, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordScenario s;
    s.backend.recordFrames(true);
    s.keys(c.keys);
    s.keys({keys::kEscape});
    ASSERT_EQ(s.runScreen(), RunEnd::kReturned);
    EXPECT_TRUE(s.shownInSomeFrame(1, 30, c.caption));
    EXPECT_EQ(s.backend.beepCount(), c.beeps);
    EXPECT_EQ(s.tonesOf(100), 0);
    if (c.captionAfter == workWith) {
      EXPECT_EQ(s.text(1, 30, 12), workWith);
    } else {
      EXPECT_EQ(s.text(1, 30, 11), c.captionAfter.substr(0, 11));
    }
    // The command box is drawn again and the marker is gone; nothing in the record areas.
    EXPECT_EQ(s.text(19, 25, 1), " ");
    EXPECT_EQ(s.text(18, 5, 25), "  FUNCTION KEY COMMANDS  ");
    EXPECT_EQ(s.text(20, 28, 24), "F2 = ADD AIRCRAFT RECORD");
    EXPECT_EQ(s.text(1, 74, 5), "     ");
    for (int field = 1; field <= 20; ++field) {
      EXPECT_EQ(s.fieldText(field), repeated(recordFields[field - 1].width, ' ')) << field;
    }
  }
}

TEST(RecordScreen, HelpText) {
  RecordScenario s;
  s.keys({"?"});
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // waiting in the help text
  EXPECT_EQ(s.text(1, 30, 11), " HELP WITH ");
  const std::string help[] = {
      " Selection F1 allows you to PULL and VIEW an existing AIRCRAFT record.",
      " Enter the AIRCRAFT'S record number or NAME when you are prompted.  ",
      " Selection F2 allows you to ADD a new AIRCRAFT record to master files.",
      " Either option will enter the REVIEW/EDIT module for amending a record.  "};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.row(19 + i), std::string("\xBA   ") + help[i] +
                                 repeated(74 - static_cast<int>(help[i].size()), ' ') + "\xBA ");
  }
  EXPECT_EQ(s.text(23, 65, 9), " Any Key ");
  EXPECT_EQ(s.text(23, 25, 30), repeated(30, '\xCD'));
}

TEST(RecordScreen, AddPromptAndItsNumbers) {
  struct Case {
    const char* typed;
    int recordNumber;  // shown at row 1, column 74, when the editor opens
    const char* shown;
  };
  const Case cases[] = {{"12", 12, "  12"}, {"12345", 1234, "1234"}, {"0009", 9, "   9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RecordScenario s;
    s.backend.recordFrames(true);
    s.keys({keys::kF2});
    s.line(c.typed);
    ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // in the editor's first field
    EXPECT_TRUE(s.shownInSomeFrame(20, 17, "Enter NEW record number or press [RET] \x10"));
    EXPECT_EQ(s.p().workingRecord.recordNumber, c.recordNumber);
    EXPECT_EQ(s.p().workingRecord.isNew, 1);
    EXPECT_EQ(s.text(1, 74, 4), c.shown);
    EXPECT_EQ(s.cursorField(), 1);
  }
}

// A rejected number beeps, and the next entry begins where the cursor was left after it.
TEST(RecordScreen, AddAsksAgainAfterTheRejectedText) {
  RecordScenario s;
  s.backend.recordFrames(true);
  s.keys({keys::kF2});
  s.line("12A");
  s.line("7");
  ASSERT_EQ(s.runScreen(), RunEnd::kScriptExhausted);  // in the editor
  EXPECT_EQ(s.backend.beepCount(), 1);
  EXPECT_TRUE(s.shownInSomeFrame(20, 56, "12A 7\x10"));
  EXPECT_EQ(s.p().workingRecord.recordNumber, 7);
  EXPECT_EQ(s.text(1, 74, 4), "   7");
}

// A number whose slot cannot be read ends ADD after the path notice, also when an earlier
// lookup of a free number left slotEmpty set: the number is never taken for a free one.
TEST(RecordScreen, AddEndsWhenTheSlotCannotBeRead) {
  struct Case {
    const char* what;
    const char* missing;
    const char* number;
  };
  const Case cases[] = {
      {"RECORD.IDX missing", "RECORD.IDX", "7"},
      {"AIRCRAFT.DAT missing, the number in use", "AIRCRAFT.DAT", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordScenario s;
    s.keys({keys::kF1});
    s.line("7");  // a free number: " No such AIRCRAFT number "
    s.keys({keys::kEnter, keys::kEscape});
    ASSERT_EQ(s.runScreen(), RunEnd::kReturned);
    ASSERT_TRUE(s.p().workingRecord.slotEmpty);
    std::filesystem::remove(s.hostPath(std::string("NV/AIRCRAFT/") + c.missing));

    s.backend.recordFrames(true);
    s.keys({keys::kF2});
    s.line(c.number);
    s.keys({keys::kEscape});
    ASSERT_EQ(s.runScreen(), RunEnd::kReturned);  // Escape at the command loop, not in a field
    EXPECT_TRUE(s.shownOnRowInSomeFrame(12, "Your AIRCRAFT directory PATH is incorrect."));
    EXPECT_FALSE(s.shownInSomeFrame(1, 30, std::string(kCaptionEdit)));
    EXPECT_EQ(s.p().workingRecord.isNew, 0);
    EXPECT_EQ(s.text(20, 28, 24), "F2 = ADD AIRCRAFT RECORD");
  }
}

}  // namespace
}  // namespace acdir
