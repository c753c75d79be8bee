// The CSV reader and writer.
#include "tools/csv.h"

namespace acdir {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class Reader {
 public:
  Reader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      text_.remove_prefix(kByteOrderMark.size());
    }
  }

  CsvTable read() {
    CsvTable table;
    std::size_t row = 0;
    while (at_ < text_.size()) {
      if (lineEndAt(at_)) {  // a line that holds nothing at all
        skipLineEnd();
        continue;
      }
      ++row;
      CsvRow record{row, {}};
      if (!readRecord(record, row, table)) return table;
      table.rows.push_back(std::move(record));
    }
    return table;
  }

 private:
  bool lineEndAt(std::size_t i) const { return text_[i] == '\r' || text_[i] == '\n'; }
  void skipLineEnd() {
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
  }

  // Reads the fields of one record up to and past its line end (or the end of the text).
  bool readRecord(CsvRow& record, std::size_t row, CsvTable& table) {
    for (;;) {
      const std::size_t column = record.fields.size() + 1;
      std::string field;
      if (at_ < text_.size() && text_[at_] == '"') {
        if (!readQuoted(field)) {
          table.error = CsvError{row, column, "a quoted field that never ends"};
          return false;
        }
        if (at_ < text_.size() && text_[at_] != delimiter_ && !lineEndAt(at_)) {
          table.error = CsvError{row, column, "a character after the closing quote"};
          return false;
        }
      } else {
        while (at_ < text_.size() && text_[at_] != delimiter_ && !lineEndAt(at_)) {
          if (text_[at_] == '"') {
            table.error = CsvError{row, column, "a double quote inside an unquoted field"};
            return false;
          }
          field += text_[at_++];
        }
      }
      record.fields.push_back(std::move(field));
      if (at_ >= text_.size()) return true;
      if (text_[at_] == delimiter_) {
        ++at_;
        continue;
      }
      skipLineEnd();
      return true;
    }
  }

  // A field in quotes, the quotes dropped and doubled quotes made single.
  bool readQuoted(std::string& field) {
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

  std::string_view text_;
  char delimiter_;
  std::size_t at_ = 0;
};

}  // namespace

CsvTable readCsv(std::string_view text, char delimiter) {
  return Reader(text, delimiter).read();
}

std::string csvField(std::string_view value) {
  // A leading byte order mark is quoted too, or a reader would drop it from the first field.
  const bool quoted = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!value.empty() && (value.front() == ' ' || value.back() == ' ')) ||
                      value.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (!quoted) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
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
    if (i != 0) line += ',';
    line += csvField(fields[i]);
  }
  line += "\r\n";
  return line;
}

}  // namespace acdir
