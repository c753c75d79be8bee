// Records as CSV rows, for acdir-export and acdir-import: a header row of field names
// ("recordNumber", then the names of recordFields in order), then one row per record, its number
// and its twenty values. The file is UTF-8; the record holds code page 437 (platform/cp437).
//
// Exported values lose their padding (trailing blanks). Imported values take the form the record
// editor stores: blanks trimmed at both ends, the letters a to z upper-cased. A row is refused
// with its row and column when a value has a character with no code page 437 form (or is no
// UTF-8, or holds a control character), when a value is wider than its field (unless cutting is
// asked for), when the record number is not one (2 to 9999), or when it has not 21 fields.
#pragma once

#include <string>
#include <vector>

#include "data/record_layout.h"
#include "tools/csv.h"

namespace acdir {

// The header row's fields.
std::vector<std::string> csvHeader();

// The row of record number `number` holding `values`.
std::vector<std::string> exportedRow(int number, const RecordValues& values);

struct ImportedRow {
  int recordNumber = 0;
  RecordValues values;                // the stored form, each within its width
  std::vector<std::string> problems;  // why the row cannot be stored; empty when it can
  std::vector<std::string> notes;     // values cut to their width (with `truncate`)
};

// The record a data row holds. `truncate`: a value wider than its field is cut to the width
// (and noted) instead of refused.
ImportedRow importedRow(const CsvRow& row, bool truncate);

}  // namespace acdir
