// Reading and creating the suite parameter file.
#include "shell/parameters.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/error_code.h"
#include "screen/drawing.h"
#include "shell/program_state.h"

namespace acdir {
namespace {

constexpr std::string_view kMissingNotice = "PARM.OVL File Missing, Creating Now...";

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Reads the file's fields one after another, as the suite's programs write and read them.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  std::string nextText() {
    skipToField();
    std::string value;
    if (text_[at_] == '"') {
      std::size_t close = text_.find('"', at_ + 1);
      if (close == std::string_view::npos) close = text_.size();
      value = std::string(text_.substr(at_ + 1, close - at_ - 1));
      at_ = std::min(close + 1, text_.size());
      while (at_ < text_.size() && text_[at_] != ',' && !isLineEnd(text_[at_])) ++at_;
    } else {
      std::size_t begin = at_;
      while (at_ < text_.size() && text_[at_] != ',' && !isLineEnd(text_[at_])) ++at_;
      value = std::string(text_.substr(begin, at_ - begin));
      while (!value.empty() && value.back() == ' ') value.pop_back();
    }
    skipSeparator();
    return value;
  }

  std::int16_t nextNumber() { return roundToInt16(leadingNumber(nextText())); }

 private:
  // Spaces and line ends before a field carry nothing; the end of the text there means the
  // file ended before the field.
  void skipToField() {
    while (at_ < text_.size() && (text_[at_] == ' ' || isLineEnd(text_[at_]))) ++at_;
    if (at_ >= text_.size()) throw DosError(ErrorCode::kInputPastEndOfFile, kParameterFile);
  }

  void skipSeparator() {
    if (at_ >= text_.size()) return;
    if (text_[at_] == ',') {
      ++at_;
    } else if (text_[at_] == '\r') {
      ++at_;
      if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    } else if (text_[at_] == '\n') {
      ++at_;
    }
  }

  // The decimal number at the start of `field` (after blanks), or 0 when there is none.
  static double leadingNumber(const std::string& field) {
    std::size_t begin = field.find_first_not_of(' ');
    if (begin == std::string::npos) return 0;
    const char* first = field.data() + begin;
    const char* end = field.data() + field.size();
    if (*first == '+') ++first;
    // Only digits make a number: from_chars would also take words such as "Infinity" or
    // "Nancy" (a pilot name shifted into a colour field) as infinity or not-a-number.
    const char* digits = first != end && *first == '-' ? first + 1 : first;
    if (digits == end || (*digits != '.' && (*digits < '0' || *digits > '9'))) return 0;
    double value = 0;
    auto result = std::from_chars(first, end, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
      return *first == '-' ? -std::numeric_limits<double>::max()
                           : std::numeric_limits<double>::max();
    }
    return result.ec == std::errc() ? value : 0;
  }

  static std::int16_t roundToInt16(double value) {
    double rounded = std::nearbyint(value);  // the default rounding: halves to even
    if (rounded < std::numeric_limits<std::int16_t>::min()) {
      return std::numeric_limits<std::int16_t>::min();
    }
    if (rounded > std::numeric_limits<std::int16_t>::max()) {
      return std::numeric_limits<std::int16_t>::max();
    }
    return static_cast<std::int16_t>(rounded);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

SuiteParameters parseParameters(std::string_view text) {
  FieldReader reader(text);
  SuiteParameters p;
  p.suiteDirectory = reader.nextText();
  p.fpnDirectory = reader.nextText();
  p.airportDirectory = reader.nextText();
  p.aircraftDirectory = reader.nextText();
  p.pilotName = reader.nextText();
  p.foreground = reader.nextNumber();
  p.background = reader.nextNumber();
  p.phoneText = reader.nextText();
  return p;
}

std::string formatParameters(const SuiteParameters& s) {
  auto quoted = [](const std::string& t) { return "\"" + t + "\""; };
  return quoted(s.suiteDirectory) + "," + quoted(s.fpnDirectory) + "," +
         quoted(s.airportDirectory) + "," + quoted(s.aircraftDirectory) + "," +
         quoted(s.pilotName) + "," + std::to_string(s.foreground) + "," +
         std::to_string(s.background) + "," + quoted(s.phoneText) + "\r\n";
}

void readParameters(Program& p) {
  if (p.console.fileExists(kParameterFile)) {
    p.parameters = parseParameters(p.devices.files.readText(kParameterFile));
    return;
  }
  // The notice appears in the console's start colours: no colour has been set yet.
  p.console.clearScreen();
  p.parameters.foreground = 15;
  p.parameters.background = 0;
  centerText(p.console, 12, kMissingNotice);
  p.console.flush();  // the notice is on the screen while the file is written
  p.parameters = SuiteParameters{};
  p.devices.files.writeText(kParameterFile, formatParameters(p.parameters));
}

}  // namespace acdir
