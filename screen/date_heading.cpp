// The month table and the date heading. The heading shows the real four-digit year; February's
// length follows the Gregorian leap rule of that year.
#include "screen/date_heading.h"

#include <string>

#include "screen/console.h"
#include "screen/number_format.h"
#include "screen/toolkit_state.h"

namespace acdir {
namespace {

// The decimal value of the digits in text[from, from + length); 0 when one is not a digit.
int digitsValue(std::string_view text, std::size_t from, std::size_t length) {
  if (from + length > text.size()) return 0;
  int value = 0;
  for (char c : text.substr(from, length)) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

void buildMonthTable(DateTables& dates) {
  dates.monthNames = {"",     "JANUARY", "FEBRUARY",  "MARCH",   "APRIL",    "MAY",     "JUNE",
                      "JULY", "AUGUST",  "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  dates.monthDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  dates.dateHeading.clear();
}

void makeDateHeading(DateTables& dates, std::string_view clockDate) {
  int month = digitsValue(clockDate, 0, 2);
  int day = digitsValue(clockDate, 3, 2);
  int year = digitsValue(clockDate, 6, 4);

  if (month == 1 || month == 2) dates.monthDays[2] = isLeapYear(year) ? 29 : 28;
  if (month > 12 || year == 0 || day > dates.monthDays[static_cast<std::size_t>(month)]) return;

  // The year text's leading blank is dropped; the day keeps its own.
  dates.dateHeading = dates.monthNames[static_cast<std::size_t>(month)] + " " + numberText(day) +
                      ", " + numberText(year).substr(1);
}

void makeDateHeading(ToolkitState& p) {
  makeDateHeading(p.dates, p.console.clockDate());
}

}  // namespace acdir
