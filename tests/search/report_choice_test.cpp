// The report choice: its window, the three choices, the printer readiness tests and their
// blinking notices, and the P toggle's state changes.
#include "search/report_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_codes.h"
#include "screen/date_heading.h"
#include "search/search_state.h"
#include "tests/search/search_scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::Scenario;

// Drives chooseReport with scripted keys and reads back the screen, sounds and search state it
// leaves. A run that ends in kScriptExhausted was still waiting for a key, so the checks after it
// see the screen at that wait; kReturned means chooseReport itself came back.
struct ReportChoiceTest : ::testing::Test {
  Scenario s;
  Program& p = s.p();
  void SetUp() override {
    buildMonthTable(p.dates);
    makeDateHeading(p);
  }
  RunEnd runChoice() {
    return s.run([&] { chooseReport(p); });
  }
  // Both numbers are compared exactly, so a caller must pass the very pitch and length the program
  // plays. Beeps are left out.
  int soundsOf(double hertz, double ticks) const {
    int n = 0;
    for (const auto& e : s.backend.sounds()) n += !e.isBeep && e.hertz == hertz && e.ticks == ticks;
    return n;
  }
};

TEST_F(ReportChoiceTest, PrinterReadyOnlyForStatus90OnPorts1To3) {
  struct Case {
    std::uint8_t status;
    int port;
    bool ready;
  };
  // The five other status bytes each differ from 0x90 in a single bit, such as 0xD0 by 0x40 and
  // 0x91 by 0x01, so testing a few bits instead of the whole byte would fail. The last three cases
  // keep 0x90 and put the port just outside 1 to 3 or below zero.
  const Case cases[] = {
      {0x90, 1, true},  {0xD0, 1, false}, {0x10, 1, false}, {0xB0, 1, false},  {0x80, 1, false},
      {0x91, 1, false}, {0x90, 0, false}, {0x90, 4, false}, {0x90, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " on port " + std::to_string(c.port));
    s.backend.setPrinterStatus(c.status);
    EXPECT_EQ(printerReady(p, c.port), c.ready);
  }
}

TEST_F(ReportChoiceTest, WindowAndChooser) {
  p.parameters.foreground = 14;
  p.parameters.background = 1;
  EXPECT_EQ(runChoice(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(1, 24, 32), "SEARCH SCREEN REPORT PREPARATION");
  EXPECT_EQ(s.text(1, 60, 18), "DECEMBER  22, 2026");
  // The frame on rows 7 and 17, columns 9 and 71, the title in the user foreground.
  EXPECT_EQ(s.text(7, 9, 63), "\xC9[ Report Choice ]" + repeated(44, '\xCD') + "\xBB");
  // Both frame rows fill 63 columns: here 1 + 61 + 1, and above 1 + 17 for the bracketed title +
  // 44 + 1.
  EXPECT_EQ(s.text(17, 9, 63), "\xC8" + repeated(61, '\xCD') + "\xBC");
  // Column 12 holds the R of the title, after the corner, the bracket and a blank.
  EXPECT_EQ(s.attributeAt(7, 12), attributeOf(14, 1));
  EXPECT_EQ(s.text(8, 7, 2), "\xB0\xB0");  // the black shadow
  EXPECT_EQ(s.attributeAt(8, 7), 0);
  EXPECT_EQ(s.text(11, 30, 16), " 1  SCREEN ONLY ");
  EXPECT_EQ(s.text(12, 30, 16), " 2  SHEET PAPER ");
  EXPECT_EQ(s.text(13, 30, 16), " 3  MAIN MENU   ");
  EXPECT_EQ(s.attributeAt(11, 30), attributeOf(1, 14));  // the bar on item 1
}

TEST_F(ReportChoiceTest, ScreenOnlyEntersTheMenuWithPrintingOff) {
  // Set beforehand so that the zero checked below proves the choice switched printing off.
  p.search.printerOn = 1;
  s.backend.setPrinterStatus(0x10);  // whatever the printer's state
  s.typeAfterChooser({"1"});
  EXPECT_EQ(runChoice(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(2, 42, 21), "Press P to Toggle On ");
  EXPECT_EQ(s.text(2, 76, 3), "OFF");
  EXPECT_EQ(p.search.printerOn, 0);
  EXPECT_EQ(p.search.totalsPending, 0);
}

TEST_F(ReportChoiceTest, SheetPaperWithAReadyPrinterPrintsWithTotalsDue) {
  s.typeAfterChooser({"2"});
  EXPECT_EQ(runChoice(), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(2, 42, 21), "Press P to Toggle Off");
  EXPECT_EQ(s.text(2, 76, 3), "ON ");
  EXPECT_EQ(p.search.printerOn, 1);
  // This flag sets SHEET PAPER apart from P, which switches printing on without making the closing
  // totals due.
  EXPECT_EQ(p.search.totalsPending, 1);
  EXPECT_EQ(s.backend.printed(), "");  // nothing is printed before a listing
}

TEST_F(ReportChoiceTest, SheetPaperNotReadyBlinksOnRow18AndStartsAfresh) {
  s.backend.setPrinterStatus(0xB0);
  s.backend.recordFrames(true);
  // The two Down keys take the bar off item 1 first; otherwise finding it there at the end would
  // not show that the window was redrawn.
  s.typeAfterChooser({keys::kDown, keys::kDown, "2"});
  EXPECT_EQ(runChoice(), RunEnd::kScriptExhausted);
  // The notice is gone by the time the run ends, so it is looked for in the recorded frames.
  // Foreground 31 is 15, bright white, plus 16 for blinking.
  EXPECT_TRUE(s.shownInSomeFrame(18, 28, "  Printer is not ready  ", attributeOf(31, 0)));
  EXPECT_EQ(soundsOf(100, 1), 1);
  EXPECT_EQ(p.search.printerOn, 0);
  // After the second the window is back, drawn afresh with the bar on item 1.
  EXPECT_EQ(s.text(11, 30, 16), " 1  SCREEN ONLY ");
  EXPECT_EQ(s.attributeAt(11, 30), attributeOf(0, 15));
  EXPECT_EQ(s.attributeAt(12, 30), attributeOf(15, 0));
}

TEST_F(ReportChoiceTest, MainMenuReturnsAtOnce) {
  s.typeAfterChooser({"3"});
  EXPECT_EQ(runChoice(), RunEnd::kReturned);
  EXPECT_EQ(p.search.printerOn, 0);
}

TEST_F(ReportChoiceTest, TogglePrinterAndItsNotReadyNotice) {
  s.backend.recordFrames(true);
  togglePrinter(p);
  EXPECT_EQ(p.search.printerOn, 1);
  p.search.totalsPending = 1;
  togglePrinter(p);  // on -> off clears the totals too
  EXPECT_EQ(p.search.printerOn, 0);
  EXPECT_EQ(p.search.totalsPending, 0);

  s.backend.setPrinterStatus(0xD0);
  const auto before = s.backend.monotonic();
  togglePrinter(p);
  EXPECT_EQ(p.search.printerOn, 0);
  EXPECT_TRUE(s.shownInSomeFrame(12, 27, "Your Printer is not ready", attributeOf(31, 0)));
  EXPECT_EQ(soundsOf(500, 2), 1);
  // The sound's 2 ticks and 36 more for the notice make 38, about 2.1 seconds at 18.2 ticks a
  // second.
  EXPECT_GE(s.backend.monotonic() - before, ticksToDuration(2 + 36));
  EXPECT_EQ(s.text(12, 20, 40), repeated(40, ' '));
}

}  // namespace
}  // namespace acdir
