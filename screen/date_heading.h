// The month table and the date heading that the menu chooser shows at row 1, column 60.
#pragma once

#include <string_view>

namespace acdir {

struct DateTables;
struct ToolkitState;

// Fills the month names and lengths (February is set by makeDateHeading) and empties the
// heading.
void buildMonthTable(DateTables& dates);

// The heading for a clockDate text ("MM-DD-YYYY"): the month name, one space, the day in its
// number-text form, a comma, a space and the four-digit year ("MARCH  15, 2026"). In January
// and February the length of February is set first, by the leap rule of the full year. A
// month above 12, a year 0 or a day beyond the month leaves the heading as it was.
void makeDateHeading(DateTables& dates, std::string_view clockDate);
// The same for today's date.
void makeDateHeading(ToolkitState& p);

}  // namespace acdir
