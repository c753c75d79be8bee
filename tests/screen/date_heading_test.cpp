// The date heading (with the real four-digit year and the full leap rule) and elapsed time.
#include "screen/date_heading.h"

#include <gtest/gtest.h>

#include "screen/elapsed.h"
#include "shell/program_state.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

constexpr const char* kKept = "(previous)";

TEST(DateHeading, FromTheClockDate) {
  struct Case {
    const char* date;
    const char* heading;  // kKept: the heading stays as it was
  };
  const Case cases[] = {
      {"01-05-1992", "JANUARY  5, 1992"},
      {"12-31-1999", "DECEMBER  31, 1999"},
      {"03-15-1991", "MARCH  15, 1991"},
      {"09-30-2026", "SEPTEMBER  30, 2026"},
      // A year ending in 00 and years ending in 01 to 09 show as they are.
      {"01-01-2000", "JANUARY  1, 2000"},
      {"07-04-2005", "JULY  4, 2005"},
      // February by the leap rule of the full year.
      {"02-29-2024", "FEBRUARY  29, 2024"},
      {"02-29-2000", "FEBRUARY  29, 2000"},
      {"02-29-1900", kKept},
      {"02-29-2026", kKept},
      {"02-28-2100", "FEBRUARY  28, 2100"},
      {"02-29-2100", kKept},
      // Days beyond the month and months beyond 12 leave the heading.
      {"04-30-2026", "APRIL  30, 2026"},
      {"04-31-2026", kKept},
      {"13-01-2026", kKept},
      {"00-01-2026", kKept},
      {"06-15-0000", kKept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.date);
    DateTables dates;
    buildMonthTable(dates);
    dates.dateHeading = kKept;
    makeDateHeading(dates, c.date);
    EXPECT_EQ(dates.dateHeading, c.heading);
  }
}

TEST(DateHeading, KeepsTheWidthOfTheTwoDigitForm) {
  DateTables dates;
  buildMonthTable(dates);
  makeDateHeading(dates, "09-30-2026");
  // The longest heading still ends inside the row from column 60.
  EXPECT_EQ(dates.dateHeading.size(), std::string("SEPTEMBER  30, 1991").size());
}

TEST(DateHeading, MonthTableAndTodaysDate) {
  testing::Scenario s(LocalDateTime{2026, 12, 22, 10, 30, 0});
  buildMonthTable(s.p().dates);
  EXPECT_EQ(s.p().dates.monthNames[1], "JANUARY");
  EXPECT_EQ(s.p().dates.monthNames[12], "DECEMBER");
  EXPECT_EQ(s.p().dates.monthDays[0], 0);
  EXPECT_EQ(s.p().dates.monthDays[4], 30);
  EXPECT_TRUE(s.p().dates.dateHeading.empty());
  makeDateHeading(s.p());
  EXPECT_EQ(s.p().dates.dateHeading, "DECEMBER  22, 2026");
}

TEST(ElapsedText, BorrowsAcrossMinutesHoursAndMidnight) {
  struct Case {
    const char* start;
    const char* end;
    const char* elapsed;
  };
  const Case cases[] = {
      {"10:59:50", "11:00:05", "00:00:15"}, {"23:59:50", "00:00:10", "00:00:20"},
      {"08:00:00", "08:00:00", "00:00:00"}, {"00:00:00", "23:59:59", "23:59:59"},
      {"09:15:30", "17:45:10", "08:29:40"}, {"12:00:00", "11:59:59", "23:59:59"},
      {"22:30:45", "01:10:15", "02:39:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.end);
    EXPECT_EQ(elapsedText(c.start, c.end), c.elapsed) << c.start << " to ";
  }
}

}  // namespace
}  // namespace acdir
