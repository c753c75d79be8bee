// The window that closes every listing: " Sorting Information " with the list title and search
// text, the elapsed time, the counts and the share of matching records, and the closing totals
// block on paper when it is due.
//
// The share: ratio = matched / searched rounded to single precision; percent = ratio x 100
// rounded to the nearest whole number, halves to even (the product is not rounded to single
// precision first). Below 1 percent reads "less than 1%". When nothing was searched (an empty
// directory, or a listing abandoned at its first record) there is no share: row 14 then reads
// "No records were searched" instead of the "Represents ... of Total" line.
//
// When the user stopped printing during the listing (Escape at the error trap's printer
// notice), row 15 reports the output the printer never took: "Printing stopped, 1 line not
// printed". Printing was off from then on, so no later record reached the paper.
#pragma once

#include <optional>
#include <string>

namespace acdir {

struct ReportState;

inline constexpr std::string_view kNothingSearchedText = "No records were searched";

// " 12 %", " 100 %" or "less than 1%"; nothing when `searched` is 0.
std::optional<std::string> shareText(int matched, int searched);
// The text centred on row 14.
std::string shareLine(int matched, int searched);

// Shows the window, prints the closing totals block when totalsPending is set (and clears it),
// waits for any key, then sets both counts to 0 and switches printing off.
void showListStatistics(ReportState& p);

}  // namespace acdir
