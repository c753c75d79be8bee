// Printer output with the console's line rules, and the repeat of output the printer refused.
#include "screen/printer.h"

#include <algorithm>
#include <chrono>

#include "screen/item_wrap.h"

namespace acdir {
namespace {
constexpr int kLineWidth = 80;
// How long printing pauses before output the printer refused is sent again.
constexpr Clock::Duration kRetryPause = std::chrono::milliseconds(500);
}  // namespace

Printer::Printer(PrinterPort& port, Clock& clock) : port_(port), clock_(clock) {}

std::uint8_t Printer::status(int port) {
  if (port != 1) return kPrinterNotReady;  // only LPT1 is connected
  return port_.status();
}

void Printer::print(std::string_view text, bool endLineAfter) {
  writeItem(text);
  if (endLineAfter) endLine();
}

void Printer::printNumber(double value, bool endLineAfter) {
  print(printedNumber(value), endLineAfter);
}

void Printer::printUsing(std::string_view templ, std::initializer_list<FormatValue> values,
                         bool endLineAfter) {
  print(formatUsing(templ, values), endLineAfter);
}

void Printer::tab(int column) {
  column = std::clamp(column, 1, kLineWidth);
  std::string out;
  if (wrapPending_ || column_ > column) {
    out += "\r\n";
    column_ = 1;
    wrapPending_ = false;
  }
  out.append(static_cast<std::size_t>(column - column_), ' ');
  column_ = column;
  send(out);
}

void Printer::spaces(int count) {
  // Blanks one by one, as on the screen: a space item is not moved to a new line to fit.
  std::string out;
  for (int i = 0; i < count; ++i) putChar(' ', out);
  send(out);
}

void Printer::endLine() {
  wrapPending_ = false;
  column_ = 1;
  send("\r\n");
}

void Printer::writeItem(std::string_view text) {
  std::string out;
  if (itemStartsNewLine(column_, static_cast<int>(text.size()))) {
    out += "\r\n";
    column_ = 1;
    wrapPending_ = false;
  }
  for (char c : text) putChar(c, out);
  send(out);
}

void Printer::putChar(char c, std::string& out) {
  if (wrapPending_) {
    out += "\r\n";
    column_ = 1;
    wrapPending_ = false;
  }
  out += c;
  if (column_ < kLineWidth) {
    ++column_;
  } else {
    wrapPending_ = true;
  }
}

void Printer::send(std::string_view bytes) {
  while (!bytes.empty()) {
    try {
      port_.write(bytes);
      return;
    } catch (const PrinterError& e) {
      bytes.remove_prefix(std::min(e.accepted(), bytes.size()));
      if (!handler_) throw;
      handler_(e);
      clock_.sleepFor(kRetryPause);
    }
  }
}

}  // namespace acdir
