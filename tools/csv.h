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

// The records of a text one at a time, so that a large file is read without keeping its rows.
// `delimiter` separates the fields: a comma, or the semicolon or tab that spreadsheets write.
// The text must outlive the reader.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text, char delimiter = ',');
  // The next record into `row`; false at the end of the text or at the first error.
  bool next(CsvRow& row);
  // Where the text stopped being CSV, once next() has returned false there.
  const std::optional<CsvError>& error() const { return error_; }

 private:
  bool lineEndAt(std::size_t i) const;
  void skipLineEnd();
  bool readRecord(CsvRow& record);
  bool readQuoted(std::string& field);

  std::string_view text_;
  char delimiter_;
  std::size_t at_ = 0;
  std::size_t row_ = 0;
  std::optional<CsvError> error_;
};

// Every record of a text at once.
CsvTable readCsv(std::string_view text, char delimiter = ',');

// One field as written: in double quotes (inner quotes doubled) when it holds a comma, a quote,
// a CR or LF, starts or ends with a blank, or starts with a byte order mark; as it is otherwise.
std::string csvField(std::string_view value);
// The fields of one record, separated by commas and ended by CR LF (a lone empty field as "").
std::string csvRecord(const std::vector<std::string>& fields);

}  // namespace acdir
