// Records to CSV rows and back: the header, code page 437 to UTF-8 and back, the stored form.
#include "tools/record_csv.h"

#include <cstdio>

#include "data/record_file.h"
#include "platform/cp437.h"
#include "screen/number_format.h"

namespace acdir {
namespace {

constexpr std::size_t kCsvColumns = kFieldCount + 1;

std::string codePointText(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

// "row R, column C (name)" for a problem in a value.
std::string placeOf(const CsvRow& row, std::size_t column) {
  std::string place = "row " + std::to_string(row.row) + ", column " + std::to_string(column);
  place += " (";
  place += column == 1 ? std::string("recordNumber") : std::string(recordFields[column - 2].name);
  place += ")";
  return place;
}

// Why `value` cannot be stored as code page 437 text, or nothing.
std::optional<std::string> cp437Problem(const std::string& value, std::string& bytes) {
  const Cp437Conversion converted = utf8ToCp437(value);
  bytes = converted.bytes;
  const std::string character = "character " + std::to_string(converted.failedCharacter);
  if (!converted.ok && converted.invalidUtf8) return character + " is not UTF-8";
  if (!converted.ok) {
    return character + " \"" + utf8Of(converted.codePoint) + "\" (" +
           codePointText(converted.codePoint) + ") has no code page 437 form";
  }
  // A control straight from the file (the glyphs of codes 1 to 31 lie above U+007F; in UTF-8
  // every byte of a longer character is 128 or more, so a byte below 32 is that control).
  std::size_t characters = 0;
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

}  // namespace

std::vector<std::string> csvHeader() {
  std::vector<std::string> header{"recordNumber"};
  for (const RecordField& f : recordFields) header.emplace_back(f.name);
  return header;
}

std::vector<std::string> exportedRow(int number, const RecordValues& values) {
  std::vector<std::string> row{std::to_string(number)};
  for (const std::string& value : values) {
    std::string text = cp437ToUtf8(value);  // code 0 shows, and is written, as a blank
    while (!text.empty() && text.back() == ' ') text.pop_back();
    row.push_back(std::move(text));
  }
  return row;
}

ImportedRow importedRow(const CsvRow& row, bool truncate) {
  ImportedRow out;
  if (row.fields.size() != kCsvColumns) {
    out.problems.push_back("row " + std::to_string(row.row) + ": " +
                           std::to_string(row.fields.size()) + " fields, not " +
                           std::to_string(kCsvColumns));
    return out;
  }
  const std::string number = trimText(row.fields[0], Trim::kBoth);
  const bool digits = !number.empty() && number.size() <= 5 &&
                      number.find_first_not_of("0123456789") == std::string::npos;
  if (digits) out.recordNumber = std::stoi(number);
  if (!digits || !isRecordNumber(out.recordNumber)) {
    out.problems.push_back(placeOf(row, 1) + ": \"" + row.fields[0] +
                           "\" is no record number (2 to 9999)");
  }
  for (std::size_t i = 0; i < recordFields.size(); ++i) {
    const RecordField& f = recordFields[i];
    const std::size_t column = i + 2;
    std::string bytes;
    if (std::optional<std::string> problem = cp437Problem(row.fields[column - 1], bytes)) {
      out.problems.push_back(placeOf(row, column) + ": " + *problem);
      continue;
    }
    std::string stored = upperCaseText(trimText(bytes, Trim::kBoth));
    if (stored.size() > static_cast<std::size_t>(f.width)) {
      const std::string wide =
          std::to_string(stored.size()) + " characters, wider than its " + std::to_string(f.width);
      if (!truncate) {
        out.problems.push_back(placeOf(row, column) + ": " + wide + " (--truncate cuts it)");
        continue;
      }
      out.notes.push_back(placeOf(row, column) + ": " + wide + ", cut to " +
                          std::to_string(f.width));
      stored = trimText(stored.substr(0, static_cast<std::size_t>(f.width)), Trim::kRight);
    }
    out.values[i] = std::move(stored);
  }
  return out;
}

}  // namespace acdir
