// The two field searches of the search menu: F2 lists the aircraft of one manufacturer, F3 those
// whose number of engines begins with a given digit. Each asks for its text in the option rows,
// visits every letter-file entry from A to Z in file order (unsorted), lists the records that
// pass, and closes with the statistics window. The search text is the line entry's typedText,
// changed in place as described below; searchMode chooses the test and keeps its value.
//
// Tests (searchMode):
//   2  the stored manufacturer without its trailing blanks equals the text exactly (the typed
//      text is upper-cased but not trimmed, so a trailing blank finds nothing);
//   1 (and any value but 0 and 2)  the text is cut to its first character, which the first
//      character of the engines value must equal (12 searches for 1); an empty text matches
//      nothing;
//   0  nothing is listed.
// An entry that names no record is skipped and not counted; a record that cannot be read ends
// the search after its notice. With printing on, the printed output ends with a form feed; a
// closing totals block follows on the next sheet.
#pragma once

namespace acdir {

struct ReportState;

inline constexpr const char* kManufacturerTitle = "MANUFACTURER ";
inline constexpr const char* kEngineClassTitle = "ENGINE CLASS ";

// F2: "Enter NAME to search " at (22, 10); at least two characters (one buzzes and asks again),
// upper-cased, " Searching MFGRS For  " and the text centred on row 24. An empty entry returns
// at once.
void searchManufacturer(ReportState& p);
// F3: "Enter number engines to search  " at (22, 10); upper-cased and trimmed at the right. An
// empty entry returns at once.
void searchEngineClass(ReportState& p);
// Visits every entry with the searchMode test (listing the records that pass), then the form feed
// when printing, then the statistics.
void scanAllRecords(ReportState& p);

}  // namespace acdir
