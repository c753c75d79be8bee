// Captured printer output laid out on sheets, and the sheets as UTF-8 text.
#include "tools/printer_sheets.h"

#include "platform/cp437.h"

namespace acdir {
namespace {

// Replays printer bytes one at a time as carriage movements. SheetFeeder builds up a line, moves
// it to the current sheet in endLine, and moves the sheet to the result in endSheet; sheetsOf
// calls finish once, after the last byte, to collect what is still pending.
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kCarriageReturn = 13;

class SheetFeeder {
 public:
  void feed(unsigned char c) {
    switch (c) {
      case kLineFeed:
        endLine();
        column_ = 0;
        break;
      case kCarriageReturn:
        column_ = 0;
        break;
      case kFormFeed:
        endLine();  // text before the form feed stays on this sheet
        endSheet();
        break;
      default:
        if (c < 32 || c == 127) break;
        // The wrap waits for an 81st character, so 80 characters followed by CR LF make one line,
        // not two.
        if (column_ == kSheetColumns) {
          endLine();
          column_ = 0;
        }
        strike(c);
        ++column_;
    }
  }

  std::vector<Sheet> finish() {
    if (line_.find_first_not_of(' ') != std::string::npos) endLine();
    endSheet();
    return std::move(sheets_);
  }

 private:
  // A blank only moves the carriage: AB, CR, blank, C leaves AC, since the blank does not erase
  // the A.
  void strike(unsigned char c) {
    if (line_.size() <= column_) line_.resize(column_ + 1, ' ');
    if (c != ' ') line_[column_] = static_cast<char>(c);
  }

  // Leaves column_ alone, because a form feed keeps the column; the line feed and the wrap reset
  // it themselves.
  void endLine() {
    const std::size_t end = line_.find_last_not_of(' ');
    line_.resize(end == std::string::npos ? 0 : end + 1);
    sheet_.push_back(std::move(line_));
    line_.clear();
    if (sheet_.size() == kSheetLines) endSheet();
  }

  void endSheet() {
    while (!sheet_.empty() && sheet_.back().empty()) sheet_.pop_back();
    if (!sheet_.empty()) sheets_.push_back(std::move(sheet_));
    sheet_.clear();
  }

  std::vector<Sheet> sheets_;
  Sheet sheet_;
  std::string line_;
  std::size_t column_ = 0;
};

}  // namespace

std::vector<Sheet> sheetsOf(std::string_view printerBytes) {
  SheetFeeder feeder;
  for (char c : printerBytes) feeder.feed(static_cast<unsigned char>(c));
  return feeder.finish();
}

std::string sheetsAsText(const std::vector<Sheet>& sheets) {
  std::string text;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (i > 0) text += static_cast<char>(kFormFeed);
    for (const std::string& line : sheets[i]) text += cp437ToUtf8(line) + '\n';
  }
  return text;
}

}  // namespace acdir
