// The printer port LPT1 on the host: the entry `dosdevices/lpt1` in the current directory (any
// letter case), which may be a plain file, a device or a FIFO, or a symlink to one of them.
//
// status() is kPrinterReady when the entry can be opened for writing now, else
// kPrinterNotReady; a missing entry is not ready (nothing is ever created). write() appends the
// bytes exactly as given. A failure throws PrinterError with the bytes accepted so far and a
// printer code: 27 out of paper (the target is full), 25 device fault (an I/O error), 24
// device timeout (the target took nothing for the write timeout), 68 device unavailable (it
// cannot be opened).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/printer_port.h"

namespace acdir {

class HostPrinterPort : public PrinterPort {
 public:
  // `writeTimeout` bounds how long a busy target (a FIFO or device that takes no more bytes)
  // may stall one write before it fails with 24.
  explicit HostPrinterPort(std::filesystem::path currentDirectory,
                           std::chrono::milliseconds writeTimeout = std::chrono::seconds(10));

  std::uint8_t status() override;
  void write(std::string_view bytes) override;

  // The host path of the port's entry, when there is one.
  std::optional<std::filesystem::path> entryPath() const;

 private:
  std::filesystem::path currentDirectory_;
  std::chrono::milliseconds writeTimeout_;
};

// The printer code of a host errno during output.
ErrorCode printerErrorOfErrno(int errnum);

}  // namespace acdir
