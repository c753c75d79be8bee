// The printer as the screens use it: the console's output rules (number forms, templates, tab
// and space items, the 80-column wrap) on a line printer, ending lines with CR LF.
//
// A printer fault goes to the error handler (the error trap); when the handler returns, the
// output that failed is sent again, so printing pauses until the printer takes it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/printer_port.h"
#include "screen/number_format.h"

namespace acdir {

class Printer {
 public:
  using ErrorHandler = std::function<void(const DosError&)>;

  Printer(PrinterPort& port, Clock& clock);

  // The status byte of parallel port 1, 2 or 3 (only port 1 is connected).
  std::uint8_t status(int port = 1);
  void print(std::string_view text, bool endLine = false);
  void printNumber(double value, bool endLine = false);
  void printUsing(std::string_view templ, std::initializer_list<FormatValue> values,
                  bool endLine = false);
  void tab(int column);
  void spaces(int count);
  void endLine();
  int column() const { return column_; }
  // Without a handler a printer fault is thrown to the caller.
  void setErrorHandler(ErrorHandler handler) { handler_ = std::move(handler); }

 private:
  void writeItem(std::string_view text);
  // Appends one character to `out`, starting a new line first when a wrap is pending.
  void putChar(char c, std::string& out);
  void send(std::string_view bytes);

  PrinterPort& port_;
  Clock& clock_;
  ErrorHandler handler_;
  int column_ = 1;
  bool wrapPending_ = false;
};

}  // namespace acdir
