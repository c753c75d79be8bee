// Records as CSV rows, for acdir-export and acdir-import. acdir-export writes a header row of
// field names ("recordNumber", then the names of recordFields in order), then one row per
// record, its number and its twenty values. The file is UTF-8; the record holds code page 437
// (platform/cp437).
//
// An import file's first row names its columns: any of the export's names, in any order, each
// at most once, matched without regard to letter case. A field without a column is empty. The
// recordNumber column may be left out, and a row may leave it empty: such a row takes the
// lowest free record number when it is stored.
//
// Exported values lose their padding (trailing blanks). Imported values take the form the record
// editor stores, blanks trimmed at both ends and the letters a to z upper-cased, unless they are
// to be kept verbatim (exactly as given). A character with no code page 437 form is stored as its
// nearest form (Ø as O, € as EUR; platform/transliteration.h), and the change noted, unless the
// import is strict. A row is refused with its row and column when a value has a character with
// no code page 437 form and no nearest one (or any, when strict), is no UTF-8 (naming the byte
// and the file's likely encoding), or holds a control character,
// when a value is wider than its field (unless cutting is asked for), when the record number is
// not one (2 to 9999), or when it has not as many fields as the header.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/record_layout.h"
#include "tools/csv.h"

namespace acdir {

// The header row's fields as acdir-export writes them.
std::vector<std::string> csvHeader();

// The row of record number `number` holding `values`.
std::vector<std::string> exportedRow(int number, const RecordValues& values);

// What each column of an import file holds: 0 the record number, 1 to 20 that field.
struct CsvColumns {
  std::vector<int> fieldOf;
  bool hasRecordNumber() const;
};

// The columns a header row names; nothing, with the reason in `why` ("column 3: "XYZ" is no
// field name"), when a name is unknown or named twice.
std::optional<CsvColumns> csvColumns(const CsvRow& header, std::string& why);

struct ImportForm {
  bool truncate = false;  // a value wider than its field is cut (and noted) instead of refused
  bool verbatim = false;  // values kept exactly as given: not trimmed, not upper-cased
  bool strict = false;    // a character with no code page 437 form refuses its row
  // The encoding a refusal of bytes that are no UTF-8 names as the file's likely one
  // ("windows-1252"); empty: none named.
  std::string likelyEncoding = {};
};

struct ImportedRow {
  std::size_t row = 0;                // its row in the file
  int recordNumber = 0;               // 0: none given, the lowest free number is taken
  RecordValues values;                // the stored form, each within its width
  std::vector<std::string> problems;  // why the row cannot be stored; empty when it can
  std::vector<std::string> notes;     // values cut to their width (with `truncate`)
  // Values whose characters without a code page 437 form became their nearest form, each as
  // `row 5, aircraftName: "ØY-KAF" stored as "OY-KAF"`.
  std::vector<std::string> changes;
};

// The record a data row holds.
ImportedRow importedRow(const CsvRow& row, const CsvColumns& columns, ImportForm form);

}  // namespace acdir
