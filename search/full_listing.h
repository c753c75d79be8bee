// The full alphabetical listing (F1): every record, letter by letter from A to Z and, within a
// letter, sorted by name without regard to letter case; each record counts as searched and as
// matched. Per letter, three working arrays (names, record numbers, order) are built by reading
// every entry's record, the order is sorted (sortByName), and the records are read again in
// that order and listed. The arrays hold one letter at a time; a letter file holds at most
// 32766 entries (its 16-bit header), so they stay below a megabyte.
//
// An entry that names no record (a number outside 2 to 9999, a free slot) is left out of the
// arrays and the counts. A record that cannot be read (a data file gone, a disk fault) ends the
// listing after its notice; so does a missing data file at the start, before any letter file is
// opened. A key pauses after a listed record; Escape at the pause ends the listing. It always
// closes with the statistics window.
#pragma once

namespace acdir {

struct ReportState;

inline constexpr const char* kListAllTitle = "LISTING ALL";

void runFullListing(ReportState& p);

}  // namespace acdir
