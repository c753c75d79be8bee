// Number forms, format templates, attributes and trimming.
#include "screen/number_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace acdir {

// Builds the strings and attribute bytes that the console, printer and notices put out. A template
// goes through two stages: parseTemplate splits it into literal, number and text fields, then
// formatUsing walks those fields and lets numberField or textField fit one value into each.
// Nothing is kept between calls, so they may come in any order.
std::string numberText(double value) {
  std::string sign = (value < 0) ? "-" : " ";
  double magnitude = std::fabs(value);
  char buffer[64];
  // Whole values below 1e15 take this path because %.7g would turn 12345678 into 1.234568e+07.
  if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    return sign + buffer;
  }
  // Up to 7 significant digits; %g drops trailing zeros.
  std::snprintf(buffer, sizeof buffer, "%.7g", magnitude);
  std::string digits = buffer;
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  return sign + digits;
}

std::string printedNumber(double value) {
  return numberText(value) + " ";
}

namespace {

struct Field {
  enum Kind { kLiteral, kNumber, kText } kind;
  std::string literal;  // for kLiteral
  int width = 0;        // for kNumber and kText
};

// Scans left to right; a run of # is one number field as wide as the run, so "###" has width 3.
std::vector<Field> parseTemplate(std::string_view templ) {
  std::vector<Field> fields;
  std::size_t i = 0;
  auto addLiteral = [&](char c) {
    // Neighbouring plain characters share one literal field; a new one starts only after a number
    // or text field.
    if (fields.empty() || fields.back().kind != Field::kLiteral) {
      fields.push_back({Field::kLiteral, {}, 0});
    }
    fields.back().literal += c;
  };
  while (i < templ.size()) {
    char c = templ[i];
    if (c == '#') {
      std::size_t j = i;
      while (j < templ.size() && templ[j] == '#') ++j;
      fields.push_back({Field::kNumber, {}, static_cast<int>(j - i)});
      i = j;
    } else if (c == '\\') {
      std::size_t j = i + 1;
      while (j < templ.size() && templ[j] == ' ') ++j;
      if (j < templ.size() && templ[j] == '\\') {
        // The width counts both backslashes, so a pair around two blanks makes a field of 4.
        fields.push_back({Field::kText, {}, static_cast<int>(j - i + 1)});
        i = j + 1;
      } else {
        // Without a closing backslash after the blanks, this one is ordinary text and scanning
        // resumes right behind it.
        addLiteral(c);
        ++i;
      }
    } else {
      addLiteral(c);
      ++i;
    }
  }
  return fields;
}

std::string numberField(double value, int width) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::round(value));
  std::string digits = buffer;
  // Rounding -0.4 gives "-0", which would print a stray sign and take an extra column.
  if (digits == "-0") digits = "0";
  if (static_cast<int>(digits.size()) > width) return "%" + digits;
  return std::string(width - digits.size(), ' ') + digits;
}

std::string textField(const std::string& text, int width) {
  // Text too long for the field loses its end, unlike a number, which is kept whole.
  if (static_cast<int>(text.size()) >= width) return text.substr(0, width);
  return text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string formatUsing(std::string_view templ, std::initializer_list<FormatValue> values) {
  std::vector<Field> fields = parseTemplate(templ);
  std::string out;
  bool hasField = false;
  for (const Field& f : fields) hasField = hasField || f.kind != Field::kLiteral;
  if (!hasField) {
    for (const Field& f : fields) out += f.literal;
    return out;
  }
  auto value = values.begin();
  bool used = false;  // a value has been written in this pass over the template
  while (true) {
    for (const Field& f : fields) {
      if (f.kind == Field::kLiteral) {
        out += f.literal;
        continue;
      }
      // Output stops at the first field without a value, but literals before it are already
      // written: "#,#" with only 5 gives "5,".
      if (value == values.end()) return out;
      if (f.kind == Field::kNumber) {
        const double* number = std::get_if<double>(&*value);
        out += numberField(number ? *number : 0.0, f.width);
      } else {
        const std::string* text = std::get_if<std::string>(&*value);
        out += textField(text ? *text : numberText(std::get<double>(*value)), f.width);
      }
      ++value;
      used = true;
    }
    if (value == values.end() || !used) return out;
  }
}

std::uint8_t attributeOf(int foreground, int background) {
  // Foreground bit 16 lands on bit 128, the blink bit: foreground 31 on background 1 gives 15 + 16
  // + 128 = 159.
  return static_cast<std::uint8_t>((foreground & 15) | ((background & 15) * 16) |
                                   ((foreground & 16) * 8));
}

std::string trimText(std::string_view text, Trim mode) {
  // The unsigned cast keeps codes from 128 up from comparing as negative and being trimmed as
  // blanks.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  if (mode == Trim::kLeft || mode == Trim::kBoth) {
    while (begin < end && blank(text[begin])) ++begin;
  }
  if (mode == Trim::kRight || mode == Trim::kBoth) {
    while (end > begin && blank(text[end - 1])) --end;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string upperCaseText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace acdir
