// Records to CSV rows and back: the header, code page 437 to UTF-8 and back, the stored form.
#include "tools/record_csv.h"

#include <cstdio>

#include "data/record_file.h"
#include "platform/cp437.h"
#include "platform/text_encoding.h"
#include "screen/number_format.h"

namespace acdir {
namespace {

// Translates between records and CSV rows. Fields are numbered by their place in csvHeader: 0 is
// the record number and n is recordFields[n - 1]. For export, exportedRow writes the values in
// that order. For import, csvColumns first turns the header row into the field number of each
// column, and importedRow then uses that mapping to check, convert and fit the values of a row.
// Faults in a row are gathered as text that names the row, instead of being thrown.
std::string codePointText(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

std::string nameOfField(int field) {
  return field == 0 ? std::string("recordNumber")
                    : std::string(recordFields[static_cast<std::size_t>(field - 1)].name);
}

// "row R, column C (name)" for a problem in a value.
std::string placeOf(const CsvRow& row, std::size_t column, int field) {
  return "row " + std::to_string(row.row) + ", column " + std::to_string(column) + " (" +
         nameOfField(field) + ")";
}

// Only A to Z are folded, so RECORDNUMBER matches recordNumber, while blanks around a name make it
// a different name.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Why `value` cannot be stored as code page 437 text, or nothing; the text in `bytes`, with its
// characters that have no code page 437 form replaced by their nearest unless `form.strict`
// (counted in `replaced`).
std::optional<std::string> cp437Problem(const std::string& value, const ImportForm& form,
                                        std::string& bytes, std::size_t& replaced) {
  // Its nearest form would store the garbage itself.
  if (looksDoublyEncoded(value)) {
    return "\"" + value + "\" is UTF-8 read as another encoding and saved again (\"" +
           fromUtf8(value, TextEncoding::kWindows1252).bytes +
           "\" was meant): open the file as UTF-8 in the spreadsheet";
  }
  const Cp437Conversion converted = utf8ToCp437(value, form.strict ? Nearest::kNo : Nearest::kYes);
  // Set even when the conversion failed; the caller uses bytes only when no problem comes back.
  bytes = converted.bytes;
  replaced = converted.replaced;
  const std::string character = "character " + std::to_string(converted.failedCharacter);
  if (!converted.ok && converted.invalidUtf8) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(converted.failedByte));
    std::string problem = character + " (byte " + byte + ") is not UTF-8";
    if (!form.likelyEncoding.empty()) {
      problem += " (the file looks like " + form.likelyEncoding + ": --encoding " +
                 form.likelyEncoding + ")";
    }
    return problem;
  }
  if (!converted.ok) {
    return character + " \"" + utf8Of(converted.codePoint) + "\" (" +
           codePointText(converted.codePoint) + ") has no code page 437 form" +
           (form.strict ? "" : " and no nearest form");
  }
  // A control straight from the file (the glyphs of codes 1 to 31 lie above U+007F; in UTF-8
  // every byte of a longer character is 128 or more, so a byte below 32 is that control).
  std::size_t characters = 0;
  // Continuation bytes (binary 10xxxxxx) are not counted, so the position is in characters: for
  // the bytes C3 A9 09 the tab is reported as character 2, not 3.
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) ++characters;
    if (b < 32 || b == 127) {
      return "character " + std::to_string(characters) + " (" + codePointText(b) +
             ") is a control character";
    }
  }
  return std::nullopt;
}

// The record number of a recordNumber value: 0 for an empty one, -1 for one that is none.
int recordNumberIn(const std::string& value) {
  const std::string number = trimText(value, Trim::kBoth);
  if (number.empty()) return 0;
  // The limit of five digits keeps std::stoi from overflowing. 00042 gives 42, but 000042 is
  // refused for its length.
  const bool digits =
      number.size() <= 5 && number.find_first_not_of("0123456789") == std::string::npos;
  const int n = digits ? std::stoi(number) : -1;
  return isRecordNumber(n) ? n : -1;
}

}  // namespace

std::vector<std::string> csvHeader() {
  std::vector<std::string> header{"recordNumber"};
  for (const RecordField& f : recordFields) header.emplace_back(f.name);
  return header;
}

std::vector<std::string> exportedRow(int number, const RecordValues& values) {
  std::vector<std::string> row{std::to_string(number)};
  for (const std::string& value : values) {
    // Blanks at the end are removed after the conversion, so that those made from code 0 go too; a
    // value of blanks alone becomes an empty field.
    std::string text = cp437ToUtf8(value);  // code 0 shows, and is written, as a blank
    while (!text.empty() && text.back() == ' ') text.pop_back();
    row.push_back(std::move(text));
  }
  return row;
}

bool CsvColumns::hasRecordNumber() const {
  for (int f : fieldOf) {
    if (f == 0) return true;
  }
  return false;
}

std::optional<CsvColumns> csvColumns(const CsvRow& header, std::string& why) {
  const std::vector<std::string> names = csvHeader();
  CsvColumns columns;
  // Holds the column, counted from 1, where each field was first named; 0 means not yet, which is
  // how a duplicate shows.
  std::vector<std::size_t> columnOf(names.size(), 0);
  for (std::size_t c = 0; c < header.fields.size(); ++c) {
    const std::string& given = header.fields[c];
    std::size_t field = 0;
    while (field < names.size() && !sameName(given, names[field])) ++field;
    const std::string place =
        "row " + std::to_string(header.row) + ", column " + std::to_string(c + 1);
    if (field == names.size()) {
      why = place + ": \"" + given + "\" is no field name";
      return std::nullopt;
    }
    if (columnOf[field] != 0) {
      why = place + ": " + names[field] + " is named twice (first in column " +
            std::to_string(columnOf[field]) + ")";
      return std::nullopt;
    }
    columnOf[field] = c + 1;
    // One entry per header column, in file order, so columns may come in any order and fields may
    // be left out.
    columns.fieldOf.push_back(static_cast<int>(field));
  }
  return columns;
}

ImportedRow importedRow(const CsvRow& row, const CsvColumns& columns, ImportForm form) {
  ImportedRow out;
  out.row = row.row;
  // Without equal counts the values cannot be paired with fields, so this is the one problem that
  // ends the row at once; the others let the remaining columns be checked.
  if (row.fields.size() != columns.fieldOf.size()) {
    out.problems.push_back("row " + std::to_string(row.row) + ": " +
                           std::to_string(row.fields.size()) + " fields, not " +
                           std::to_string(columns.fieldOf.size()));
    return out;
  }
  for (std::size_t c = 0; c < row.fields.size(); ++c) {
    const int field = columns.fieldOf[c];
    const std::string& given = row.fields[c];
    if (field == 0) {
      // 0 here means that the value was empty, which is no problem; -1 is one.
      out.recordNumber = recordNumberIn(given);
      if (out.recordNumber < 0) {
        out.problems.push_back(placeOf(row, c + 1, field) + ": \"" + given +
                               "\" is no record number (2 to 9999)");
      }
      continue;
    }
    const RecordField& f = recordFields[static_cast<std::size_t>(field - 1)];
    std::string bytes;
    std::size_t replaced = 0;
    if (std::optional<std::string> problem = cp437Problem(given, form, bytes, replaced)) {
      out.problems.push_back(placeOf(row, c + 1, field) + ": " + *problem);
      continue;
    }
    // Unless the form is verbatim, trimming comes before the width check, so blanks around a value
    // do not count towards it. The bytes are code page 437, one per character, so size() is the
    // number of characters.
    std::string stored = form.verbatim ? bytes : upperCaseText(trimText(bytes, Trim::kBoth));
    // The message shows the value before any cut to the field's width, which is noted separately.
    if (replaced != 0) {
      out.changes.push_back("row " + std::to_string(row.row) + ", " + nameOfField(field) + ": \"" +
                            given + "\" stored as \"" + cp437ToUtf8(stored) + "\"");
    }
    if (stored.size() > static_cast<std::size_t>(f.width)) {
      const std::string wide =
          std::to_string(stored.size()) + " characters, wider than its " + std::to_string(f.width);
      if (!form.truncate) {
        out.problems.push_back(placeOf(row, c + 1, field) + ": " + wide + " (--truncate cuts it)");
        continue;
      }
      out.notes.push_back(placeOf(row, c + 1, field) + ": " + wide + ", cut to " +
                          std::to_string(f.width));
      stored = stored.substr(0, static_cast<std::size_t>(f.width));
      // The cut can end on a blank: "ABCD EFG" cut to 5 is "ABCD ", stored as "ABCD".
      if (!form.verbatim) stored = trimText(stored, Trim::kRight);
    }
    // Reached only by a value without a problem; field 1 goes to values[0], as the record number
    // has no slot there.
    out.values[static_cast<std::size_t>(field - 1)] = std::move(stored);
  }
  return out;
}

}  // namespace acdir
