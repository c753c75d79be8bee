// The parallel printer port LPT1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error_code.h"

namespace acdir {

constexpr std::uint8_t kPrinterReady = 0x90;     // not busy, selected
constexpr std::uint8_t kPrinterNotReady = 0x30;  // busy, out of paper, selected

// A write the printer did not take whole: a printer-class code and how many bytes it accepted
// before it failed, so that only the rest is sent again.
class PrinterError : public DosError {
 public:
  PrinterError(ErrorCode code, std::size_t accepted, std::string detail = {})
      : DosError(code, std::move(detail)), accepted_(accepted) {}
  std::size_t accepted() const { return accepted_; }

 private:
  std::size_t accepted_;
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // The PC status byte of the port: kPrinterReady when it can take output.
  virtual std::uint8_t status() = 0;
  // Sends the bytes; throws PrinterError when the printer does not take them all.
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace acdir
