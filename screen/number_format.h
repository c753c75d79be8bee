// Number forms, format templates, attributes and blank trimming: the pure text rules of the
// console.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace acdir {

// One value for a format template: a number for a "#" field, a text for a backslash field.
using FormatValue = std::variant<double, std::string>;

// A blank or minus sign, then the digits: 7 -> " 7", -12 -> "-12", 0.5 -> " .5".
std::string numberText(double value);
// The number-text form and one trailing blank: 7 -> " 7 ".
std::string printedNumber(double value);
// Values written through a template of "#" number fields and "\  \" text fields; other
// characters are copied. A number too wide for its field is written whole after a "%".
// The template is reused from the start when values remain after its last field.
std::string formatUsing(std::string_view templ, std::initializer_list<FormatValue> values);

// (foreground AND 15) OR ((background AND 15) * 16) OR ((foreground AND 16) * 8).
std::uint8_t attributeOf(int foreground, int background);

// Which ends of a text trimText takes the blanks from.
enum class Trim { kNone, kLeft, kRight, kBoth };
// The text without the blanks at the ends `mode` names. Blanks are codes 32 and below.
std::string trimText(std::string_view text, Trim mode);

// The text with the letters a to z made upper case; every other byte stays.
std::string upperCaseText(std::string_view text);

}  // namespace acdir
