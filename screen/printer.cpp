// Printer output with the console's line rules, the paced repeat of output the printer refused,
// and the count of output dropped once printing was stopped.
#include "screen/printer.h"

#include <algorithm>

#include "screen/item_wrap.h"

namespace acdir {
namespace {
constexpr int kLineWidth = 80;
}  // namespace

Printer::Printer(PrinterPort& port, Clock& clock) : port_(port), clock_(clock) {}

std::uint8_t Printer::status(int port) {
  if (port != 1) return kPrinterNotReady;  // only LPT1 is connected
  std::uint8_t byte = port_.status();
  if (byte == kPrinterReady) restart();
  return byte;
}

void Printer::setFaultHandler(FaultHandler onFault, RecoveryHandler onRecovery) {
  onFault_ = std::move(onFault);
  onRecovery_ = std::move(onRecovery);
}

void Printer::restart() {
  stopped_ = false;
  dropped_ = {};
  droppingInLine_ = false;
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
  // Start of the first attempt that the printer refused without taking a byte since.
  std::optional<Clock::Duration> refusedSince;
  while (!bytes.empty() && !stopped_) {
    const Clock::Duration attemptStart = clock_.monotonic();
    try {
      port_.write(bytes);
      bytes = {};
    } catch (const PrinterError& e) {
      const std::size_t taken = std::min(e.accepted(), bytes.size());
      bytes.remove_prefix(taken);
      if (!onFault_) throw;
      if (bytes.empty()) break;  // all taken; the fault came after the last byte
      // A printer that took part of the output is moving: its refusal starts afresh.
      if (!refusedSince || taken > 0) refusedSince = attemptStart;
      const Clock::Duration failedAt = clock_.monotonic();
      if (onFault_(e, failedAt - *refusedSince) == RefusedOutput::kDrop) {
        stopped_ = true;
        break;
      }
      const Clock::Duration waited = clock_.monotonic() - failedAt;
      if (waited < kRetryPause) clock_.sleepFor(kRetryPause - waited);
    }
  }
  if (stopped_) {
    drop(bytes);
  } else if (refusedSince && onRecovery_) {
    onRecovery_();
  }
}

void Printer::drop(std::string_view bytes) {
  dropped_.bytes += bytes.size();
  for (char c : bytes) {
    if (!droppingInLine_) {
      ++dropped_.lines;
      droppingInLine_ = true;
    }
    if (c == '\n') droppingInLine_ = false;
  }
}

}  // namespace acdir
