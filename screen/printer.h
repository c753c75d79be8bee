// The printer as the screens use it: the console's output rules (number forms, templates, tab
// and space items, the 80-column wrap) on a line printer, ending lines with CR LF.
//
// Refused output. A write the printer does not take whole goes to the fault handler (the error
// trap's printer branch), which answers kSendAgain or kDrop:
//   - kSendAgain: only the bytes the printer did not take are sent again, never more often than
//     once per kRetryPause (the printer waits out what is left of the pause on the clock, so a
//     printer that never comes back costs no CPU); the same output keeps being repeated until
//     the printer takes it, and then the recovery handler is told once.
//   - kDrop: printing is stopped. The bytes not taken, and every output after them, are dropped
//     and counted, never sent, until restart(). The user chose this at the not-ready notice
//     (see shell/printer_wait.h); the listing's further output is counted the same way.
//
// Dropped output, for the listings to report (the statistics window reads it):
//   stopped()  true from the stop until restart();
//   dropped()  the bytes and lines dropped since the last restart(): `lines` counts every line
//              of which the paper lacks at least a part (its text or only its CR LF);
//   restart()  sends output to the port again and sets the counts to 0. A readiness test that
//              finds the printer ready (status(1) == kPrinterReady) restarts too, as printing
//              is switched on only after one; the counts therefore stay readable until printing
//              is switched on again.
// Without a fault handler a printer fault is thrown to the caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/printer_port.h"
#include "screen/number_format.h"

namespace acdir {

// The fault handler's answer for output the printer refused.
enum class RefusedOutput {
  kSendAgain,  // repeat the rest after the retry pause
  kDrop,       // stop printing: drop the rest and all later output until restart()
};

class Printer {
 public:
  // The least time between two attempts at the same output.
  static constexpr Clock::Duration kRetryPause = std::chrono::milliseconds(500);

  // Told of every refused write: the fault, and how long this output has been refused (from the
  // start of the first failed attempt to the end of this one; 0 for a fault that came at once).
  // It may block up to kRetryPause (waiting for a key, say); it must not spin.
  using FaultHandler = std::function<RefusedOutput(const DosError&, Clock::Duration refusedFor)>;
  // Told once when the printer takes output again after refusing it.
  using RecoveryHandler = std::function<void()>;

  struct DroppedOutput {
    std::size_t bytes = 0;
    int lines = 0;
  };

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

  void setFaultHandler(FaultHandler onFault, RecoveryHandler onRecovery = {});

  bool stopped() const { return stopped_; }
  const DroppedOutput& dropped() const { return dropped_; }
  void restart();

 private:
  void writeItem(std::string_view text);
  // Appends one character to `out`, starting a new line first when a wrap is pending.
  void putChar(char c, std::string& out);
  void send(std::string_view bytes);
  void drop(std::string_view bytes);

  PrinterPort& port_;
  Clock& clock_;
  FaultHandler onFault_;
  RecoveryHandler onRecovery_;
  int column_ = 1;
  bool wrapPending_ = false;
  bool stopped_ = false;
  DroppedOutput dropped_;
  bool droppingInLine_ = false;  // the last dropped byte was not a line feed
};

}  // namespace acdir
