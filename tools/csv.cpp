// The CSV reader and writer.
#include "tools/csv.h"

namespace acdir {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// Dropping the mark before any parsing lets a quote right after it count as the opening quote of
// the first field.
CsvReader::CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
  if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text_.remove_prefix(kByteOrderMark.size());
  }
}

bool CsvReader::next(CsvRow& record) {
  // An error is final: at_ stays where parsing stopped, so reading on would start in the middle of
  // a record.
  if (error_) return false;
  while (at_ < text_.size() && lineEndAt(at_)) skipLineEnd();  // lines that hold nothing at all
  if (at_ >= text_.size()) return false;
  // Counted once per record, so line ends inside a quoted field do not advance the row number.
  record.row = ++row_;
  record.fields.clear();
  return readRecord(record);
}

// The caller must have checked that i lies inside the text.
bool CsvReader::lineEndAt(std::size_t i) const {
  return text_[i] == '\r' || text_[i] == '\n';
}

void CsvReader::skipLineEnd() {
  // CR LF is taken as one line end; a lone CR or LF falls through to the single step below.
  if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
  ++at_;
}

bool CsvReader::readRecord(CsvRow& record) {
  for (;;) {
    const std::size_t column = record.fields.size() + 1;
    std::string field;
    if (at_ < text_.size() && text_[at_] == '"') {
      if (!readQuoted(field)) {
        error_ = CsvError{row_, column, "a quoted field that never ends"};
        return false;
      }
      // A closing quote may be followed only by a delimiter, a line end or the end of the text.
      if (at_ < text_.size() && text_[at_] != delimiter_ && !lineEndAt(at_)) {
        error_ = CsvError{row_, column, "a character after the closing quote"};
        return false;
      }
    } else {
      const std::size_t start = at_;
      while (at_ < text_.size() && text_[at_] != delimiter_ && !lineEndAt(at_)) {
        if (text_[at_] == '"') {
          error_ = CsvError{row_, column, "a double quote inside an unquoted field"};
          return false;
        }
        ++at_;
      }
      field.assign(text_.substr(start, at_ - start));
    }
    record.fields.push_back(std::move(field));
    // Tested after the field is stored, so a text ending in a delimiter yields a last empty field:
    // "a," gives two fields.
    if (at_ >= text_.size()) return true;
    if (text_[at_] == delimiter_) {
      ++at_;
      continue;
    }
    skipLineEnd();
    return true;
  }
}

// Starts on the opening quote and leaves at_ just past the closing one. A quote followed by
// another adds one quote and goes on, so "a""b" reads as a"b.
bool CsvReader::readQuoted(std::string& field) {
  ++at_;
  while (at_ < text_.size()) {
    const char c = text_[at_++];
    if (c != '"') {
      field += c;
    } else if (at_ < text_.size() && text_[at_] == '"') {
      field += '"';
      ++at_;
    } else {
      return true;
    }
  }
  return false;
}

CsvTable readCsv(std::string_view text, char delimiter) {
  CsvTable table;
  CsvReader reader(text, delimiter);
  // The moved-from row can be reused because next() sets its number and clears its fields.
  for (CsvRow row; reader.next(row);) table.rows.push_back(std::move(row));
  table.error = reader.error();
  return table;
}

std::string csvField(std::string_view value) {
  // A leading byte order mark is quoted too, or a reader would drop it from the first field.
  const bool quoted = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!value.empty() && (value.front() == ' ' || value.back() == ' ')) ||
                      value.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (!quoted) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    // For example, a "b" is written as "a ""b""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csvRecord(const std::vector<std::string>& fields) {
  // A record of one empty field is written as "", as an empty line would be no record at all.
  if (fields.size() == 1 && fields[0].empty()) return "\"\"\r\n";
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // This separator must stay among the characters csvField quotes for, or a value holding it
    // would split in two.
    if (i != 0) line += ',';
    line += csvField(fields[i]);
  }
  line += "\r\n";
  return line;
}

}  // namespace acdir
