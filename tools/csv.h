// Comma-separated values as RFC 4180 has them: records of fields separated by commas (or another
// delimiter when reading) and ended
// by CR LF; a field in double quotes may hold commas, line ends and doubled quotes ("" stands
// for one). The reader also takes lines ended by LF alone or CR alone, a last line without an
// end, and a UTF-8 byte order mark at the start; it skips lines that hold nothing at all.
// Anything else is refused with where it lies: a double quote inside an unquoted field, a
// character after a closing quote, a quoted field that never ends.
//
// Rows are counted as a spreadsheet shows them: the first record is row 1. Columns count from 1.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace acdir {

struct CsvRow {
  std::size_t row;  // 1-based, blank lines not counted
  std::vector<std::string> fields;
};

struct CsvError {
  std::size_t row;
  std::size_t column;
  std::string what;
};

struct CsvTable {
  std::vector<CsvRow> rows;
  std::optional<CsvError> error;  // set when the text is no valid CSV; rows then stop before it
};

// `delimiter` separates the fields: a comma, or the semicolon or tab that spreadsheets write.
CsvTable readCsv(std::string_view text, char delimiter = ',');

// One field as written: in double quotes (inner quotes doubled) when it holds a comma, a quote,
// a CR or LF, starts or ends with a blank, or starts with a byte order mark; as it is otherwise.
std::string csvField(std::string_view value);
// The fields of one record, separated by commas and ended by CR LF (a lone empty field as "").
std::string csvRecord(const std::vector<std::string>& fields);

}  // namespace acdir
