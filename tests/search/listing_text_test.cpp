// The texts of the listings: the screen's listing line, the printed record line with record
// numbers of one to four digits and full fields, the headings and totals of a page, and the
// share of matches.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "search/list_statistics.h"
#include "search/listing.h"
#include "search/printed_pages.h"
#include "tests/support/texts.h"

namespace acdir {
namespace {

using testing::padded;

// A record as readRecord leaves it: every value exactly its field's width.
RecordValues aircraft(const std::string& name, const std::string& engines,
                      const std::string& manufacturer, const std::string& year,
                      const std::string& smoh, const std::string& total,
                      const std::string& ceiling) {
  RecordValues v;
  for (const RecordField& f : recordFields) v[f.number - 1] = std::string(f.width, ' ');
  fieldValue(v, field::kAircraftName) = padded(name, 20);
  fieldValue(v, field::kEngines) = padded(engines, 2);
  fieldValue(v, field::kManufacturer) = padded(manufacturer, 15);
  fieldValue(v, field::kYearBuilt) = padded(year, 4);
  fieldValue(v, field::kSmoh) = padded(smoh, 5);
  fieldValue(v, field::kTotalHours) = padded(total, 5);
  fieldValue(v, field::kServiceCeiling) = padded(ceiling, 5);
  return v;
}

const RecordValues kBaron = aircraft("BARON N58TB", "2", "BEECH", "1981", "350", "4120", "20688");

TEST(ListLine, ColumnsOfTheScreenLine) {
  const std::string line = listLine(58, kBaron);
  EXPECT_EQ(line, "   58 BARON N58TB          2      BEECH            1981    350  ");
  EXPECT_EQ(line.size(), 64u);
  EXPECT_EQ(line.substr(6, 20), padded("BARON N58TB", 20));  // columns 7 to 26
  EXPECT_EQ(line.substr(27, 2), "2 ");                       // 28 to 29
  EXPECT_EQ(line.substr(34, 15), padded("BEECH", 15));       // 35 to 49
  EXPECT_EQ(line.substr(51, 4), "1981");                     // 52 to 55
  EXPECT_EQ(line.substr(59, 5), "350  ");                    // 60 to 64
  EXPECT_EQ(listLine(9999, kBaron).substr(0, 6), " 9999 ");
  EXPECT_EQ(listLine(2, kBaron).substr(0, 6), "    2 ");
}

TEST(PrintedRecordLine, EveryFieldInItsColumnsWithABlankBetweenAnyTwo) {
  // Columns 6-25 name, 27-41 manufacturer, 43-46 year, 49-50 engines, 57-61 ceiling, 66-70 SMOH,
  // 72-76 total hours.
  const std::string rest =
      " BARON N58TB          BEECH           1981  2       20688    350   4120 ";
  struct Case {
    int number;
    std::string columns1to4;
  };
  const Case cases[] = {{7, "   7"}, {56, "  56"}, {581, " 581"}, {9999, "9999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string line = printedRecordLine(c.number, kBaron);
    EXPECT_EQ(line, c.columns1to4 + rest);
    EXPECT_EQ(line.size(), 76u);
  }
  // Every field full: still one blank between any two.
  const RecordValues full =
      aircraft("ABCDEFGHIJKLMNOPQRST", "12", "MANUFACTURER XY", "1999", "16097", "46988", "45000");
  EXPECT_EQ(printedRecordLine(1234, full),
            "1234 ABCDEFGHIJKLMNOPQRST MANUFACTURER XY 1999  12      45000    16097 46988");
}

TEST(PrintedPageTexts, HeadingsTotalsAndCentring) {
  EXPECT_EQ(printedColumnHeadings(),
            "Record # AIRCRAFT        Mfgr          Year  Engines   Ceiling SMOH TOTAL");
  EXPECT_EQ(centredPrintLine("AIRCRAFT List for Pilot Name"),
            std::string(25, ' ') + "AIRCRAFT List for Pilot Name");
  const std::string totals = totalsText(50, 50);
  EXPECT_EQ(totals, "Matches Total =  50   |   Total Searched  50");
  EXPECT_EQ(totals.size(), 44u);
  EXPECT_EQ(centredPrintLine(totals), std::string(17, ' ') + totals);
  // Too long to centre: from column 1, cut at 80 so the page keeps its lines.
  EXPECT_EQ(centredPrintLine(std::string(79, 'X')), std::string(79, 'X'));
  EXPECT_EQ(centredPrintLine(std::string(90, 'X')), std::string(80, 'X'));
}

TEST(Share, SinglePrecisionRatioRoundedHalfToEven) {
  struct Case {
    int matched, searched;
    std::string text;
  };
  const Case cases[] = {
      {1, 8, " 12 %"},           // 12.5 goes to the even 12
      {3, 8, " 38 %"},           // 37.5 goes to the even 38
      {1, 200, "less than 1%"},  // 0.5 in single precision is just below a half
      {0, 5, "less than 1%"},    // no match
      {8, 8, " 100 %"},
      {1, 40, " 3 %"},   // 2.5 exactly, but the single-precision ratio is above
      {7, 40, " 17 %"},  // 17.5 exactly, but the single-precision ratio is below
      {2, 3, " 67 %"},
      {1, 100, " 1 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.matched) + " of " + std::to_string(c.searched));
    EXPECT_EQ(shareText(c.matched, c.searched), c.text);
  }
  EXPECT_EQ(shareLine(9998, 9998), "Represents  100 % of Total");
  EXPECT_EQ(shareText(0, 0), std::nullopt);
  EXPECT_EQ(shareLine(0, 0), "No records were searched");
}

}  // namespace
}  // namespace acdir
