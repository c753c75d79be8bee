// Printed lists compared byte for byte with the page blocks they must make: the heading of 66
// characters, the centred title and totals, the 51st record opening page 2, the closing totals
// of SHEET PAPER, record numbers of one to four digits beside full fields, each listing starting
// at page 1, the form feed of a search, nothing printed while printing is off, and printing
// switched off half-way.
#include "search/printed_pages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "screen/date_heading.h"
#include "search/list_statistics.h"
#include "search/report_choice.h"
#include "search/search_state.h"
#include "tests/search/search_scenario.h"

namespace acdir {
namespace {

using testing::ListedPlane;
using testing::padded;
using testing::RunEnd;
using testing::SearchScenario;

using Lines = std::vector<std::string>;

const std::string kRule = repeated(80, '_');

Lines heading(const std::string& title, const std::string& search, int page) {
  return {"   12-22-2026   Searching  " + title + " " + search + repeated(20, ' ') + "Page " +
              std::to_string(page) + " ",
          "",
          repeated(25, ' ') + "AIRCRAFT List for Pilot Name",
          kRule,
          "",
          "Record # AIRCRAFT        Mfgr          Year  Engines   Ceiling SMOH TOTAL",
          kRule,
          ""};
}
// Lines 59 to 66; `indent` blanks centre the totals text.
Lines totals(int matched, int searched, int indent) {
  return {kRule,
          repeated(indent, ' ') + "Matches Total =  " + std::to_string(matched) +
              "   |   Total Searched  " + std::to_string(searched),
          kRule,
          "",
          "",
          "",
          "",
          ""};
}
// A record line; `number` is columns 1 to 4 as printed.
std::string recordLine(const std::string& number, const ListedPlane& a) {
  return number + " " + padded(a.name, 20) + " " + padded(a.manufacturer, 15) + " " +
         padded(a.year, 4) + "  " + padded(a.engines, 2) + repeated(6, ' ') + padded(a.ceiling, 5) +
         repeated(4, ' ') + padded(a.smoh, 5) + " " + padded(a.total, 5);
}
const ListedPlane kSample = {.name = "SKYHAWK N1190F",
                             .engines = "1",
                             .manufacturer = "CESSNA",
                             .year = "",
                             .smoh = "",
                             .total = "",
                             .ceiling = ""};

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string bytesOf(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

TEST(PrintedPages, FiftyOneRecordsMakeTwoPageBlocksAndTheClosingTotals) {
  SearchScenario s;
  buildMonthTable(s.p().dates);
  Lines records;
  for (int i = 1; i <= 49; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "AIRCRAFT %02d", i);
    char number[8];
    std::snprintf(number, sizeof number, "  %d", 9 + i);  // two digits: columns 3 and 4
    const ListedPlane a{.name = name, .manufacturer = "MAKER", .total = std::to_string(100 + i)};
    s.add(9 + i, a);
    records.push_back(recordLine(number, a));
  }
  records.push_back(recordLine("   2", kSample));  // S: the 50th
  const ListedPlane zlin{.name = "ZLIN Z-242", .manufacturer = "MORAVAN", .ceiling = "16000"};
  s.add(1234, zlin);  // Z: the 51st, with a four-digit number

  s.typeAfterChooser({"2"});  // SHEET PAPER
  s.type({keys::kF1});
  s.typeLater({"x", keys::kEscape});
  EXPECT_EQ(s.run([&] { chooseReport(s.p()); }), RunEnd::kReturned);

  const Lines page1 = heading("LISTING ALL", "", 1) + records + totals(50, 50, 17);
  ASSERT_EQ(page1.size(), 66u);
  EXPECT_EQ(page1[0].size(), 66u);
  const Lines expected =
      page1 + heading("LISTING ALL", "", 2) + Lines{recordLine("1234", zlin)} + totals(51, 51, 17);
  const Lines printed = s.printedLines();
  ASSERT_EQ(printed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(printed[i], expected[i]) << i + 1;
  EXPECT_EQ(s.backend.printed(), bytesOf(expected));
  EXPECT_EQ(s.p().search.printerOn, 0);
  EXPECT_EQ(s.p().search.totalsPending, 0);
}

TEST(PrintedPages, RecordLinesOfOneToFourDigitNumbersAndFiveDigitHoursAsBytes) {
  SearchScenario s;
  const std::pair<int, char> planes[] = {{7, '1'}, {56, '2'}, {1234, '3'}, {9999, '4'}};
  std::string expected;
  for (const auto& [number, last] : planes) {
    // Every field full: 20-character name, five-digit ceiling, SMOH and total hours.
    s.add(number, {.name = repeated(19, 'A') + last,
                   .engines = "12",
                   .manufacturer = "MANUFACTURER XY",
                   .year = "1999",
                   .smoh = "16097",
                   .total = "46988",
                   .ceiling = "45000"});
    char columns1to4[8];
    std::snprintf(columns1to4, sizeof columns1to4, "%4d", number);
    expected += std::string(columns1to4) + " " + repeated(19, 'A') + last +
                " MANUFACTURER XY 1999  12      45000    16097 46988\r\n";
  }
  expected += recordLine("   2", kSample) + "\r\n";
  s.p().search.printerOn = 1;
  s.type({keys::kF1});
  s.typeLater({"x"});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  // After the eight heading lines: the A records, then the sample aircraft.
  const std::string& printed = s.backend.printed();
  ASSERT_GT(printed.size(), expected.size());
  EXPECT_EQ(printed.substr(printed.size() - expected.size()), expected);
  EXPECT_EQ(s.printedLines().size(), 8u + 5u);
}

TEST(PrintedPages, EachListingStartsAtPage1AndNothingIsPrintedWhileOff) {
  SearchScenario s;
  s.add(3, {.name = "BARON", .engines = "2", .manufacturer = "BEECH"});
  s.type({keys::kF1});  // printing off
  s.typeLater({"x", "P", keys::kF1});
  s.typeLater({"x", "P", keys::kF1});
  s.typeLater({"x"});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  const Lines one =
      heading("LISTING ALL", "", 1) +
      Lines{recordLine("   3", {.name = "BARON", .engines = "2", .manufacturer = "BEECH"}),
            recordLine("   2", kSample)};
  // Printing after P carries no closing totals: only SHEET PAPER makes them due.
  EXPECT_EQ(s.backend.printed(), bytesOf(one + one));
  EXPECT_EQ(s.text(2, 76, 3), "OFF");  // every listing ends with printing off
}

TEST(PrintedPages, ASearchEndsWithAFormFeedAndTheClosingTotalsFollow) {
  SearchScenario s;
  s.add(3, {.name = "BARON", .engines = "2", .manufacturer = "BEECH"});
  s.p().search.printerOn = 1;
  s.p().search.totalsPending = 1;
  s.type({keys::kF2});
  s.backend.pushText("cessna");
  s.type({keys::kEnter});
  s.typeLater({"x"});
  EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);
  const Lines expected = heading("MANUFACTURER ", "CESSNA", 1) +
                         Lines{recordLine("   2", kSample), "\f"} + totals(1, 2, 18);
  EXPECT_EQ(s.backend.printed(), bytesOf(expected));
}

TEST(PrintedPages, EscapeAtThePrinterNoticeCountsEveryLineThePaperLacks) {
  // The printer takes `room` bytes of the listing and then nothing; Escape at the notice stops
  // printing. Counted: the line being retried and every line after it.
  struct Case {
    const char* what;
    int records;      // besides the sample aircraft
    bool sheetPaper;  // the closing totals are due
    long room;        // bytes taken; negative: that many fewer than the whole listing
    int linesNotPrinted;
  };
  const Case cases[] = {
      // 8 + 50 + 8 lines of page 1, 8 + 2 of page 2, and the 8 closing totals lines.
      {"52 records, SHEET PAPER, nothing taken", 51, true, 0, 84},
      {"52 records, P, nothing taken", 51, false, 0, 76},
      {"the closing totals cut after 56 bytes", 1, true,
       56 - static_cast<long>(bytesOf(totals(2, 2, 18)).size()), 8},
      {"only the last line end missing", 1, true, -2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole listing, as a printer that takes everything receives it.
    std::string whole;
    for (bool refusing : {false, true}) {
      SearchScenario s;
      for (int i = 1; i <= c.records; ++i) {
        s.add(2 + i, {.name = "BARON " + std::to_string(i), .manufacturer = "BEECH"});
      }
      Program& p = s.p();
      p.search.printerOn = 1;
      p.search.totalsPending = c.sheetPaper ? 1 : 0;
      if (refusing) {
        s.backend.limitPrinterRoom(static_cast<std::size_t>(
            c.room >= 0 ? c.room : static_cast<long>(whole.size()) + c.room));
        s.backend.recordFrames(true);
      }
      s.type({keys::kF1});
      s.typeLater({keys::kEscape});  // read by the notice, once the refusal has lasted 5 s
      EXPECT_EQ(s.runMenu(), RunEnd::kScriptExhausted);  // at the statistics window
      if (!refusing) {
        whole = s.backend.printed();
        EXPECT_FALSE(p.printer.stopped());
        EXPECT_EQ(s.text(15, 20, 41), repeated(41, ' '));
        continue;
      }
      EXPECT_TRUE(s.shownOnRowInSomeFrame(25, "Printer not ready - Escape stops printing"));
      EXPECT_EQ(whole.substr(0, s.backend.printed().size()), s.backend.printed());
      EXPECT_EQ(p.printer.dropped().lines, c.linesNotPrinted);
      EXPECT_EQ(p.printer.dropped().bytes, whole.size() - s.backend.printed().size());
      const std::string report = "Printing stopped, " + std::to_string(c.linesNotPrinted) +
                                 (c.linesNotPrinted == 1 ? " line" : " lines") + " not printed";
      EXPECT_NE(s.row(15).find(report), std::string::npos) << s.row(15);
    }
  }
}

TEST(PrintedPages, AfterAStoppedListingTheNextOneReportsNothing) {
  SearchScenario t;
  t.p().search.printerOn = 1;
  t.backend.failPrinterWritesFor(ErrorCode::kDeviceTimeout, std::chrono::hours(1));
  t.type({keys::kF1, keys::kEscape});
  t.typeLater({"x", keys::kF1});
  EXPECT_EQ(t.runMenu(), RunEnd::kScriptExhausted);
  EXPECT_EQ(t.text(15, 20, 41), repeated(41, ' '));
  EXPECT_FALSE(t.p().printer.stopped());
  EXPECT_EQ(t.p().search.printerOn, 0);
  EXPECT_EQ(t.text(2, 76, 3), "OFF");
}

}  // namespace
}  // namespace acdir
