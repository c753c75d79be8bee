// The printer port LPT1 on the host: the entry `dosdevices/lpt1` in the current directory (any
// letter case), which may be a plain file, a device or a FIFO, or a symlink to one of them.
//
// status() is kPrinterReady when the entry is open or can be opened for writing now, else
// kPrinterNotReady; a missing entry is not ready (nothing is ever created). write() appends the
// bytes exactly as given. The entry, once opened, stays open until the port is destroyed at
// the end of the program or a write fails, so that a reader of a FIFO sees one stream and not
// an end of file after every write. A failure throws PrinterError with the bytes accepted so
// far and a printer code: 27 out of paper (the target is full), 25 device fault (an I/O error,
// or the reader went away), 24 device timeout (the target took nothing for the write timeout),
// 68 device unavailable (it cannot be opened); the next write opens the entry again.
//
// The entry is looked at again before every status() and write(): the open target is kept only
// while the entry still names it (the same device and inode). An entry that now names another
// file or device is opened afresh; one that names nothing (removed, renamed, a link left
// dangling) is not ready and refuses output with 68. So nothing is ever written into a file
// that no name reaches.
#pragma once

#include <sys/types.h>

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
  ~HostPrinterPort() override;
  HostPrinterPort(const HostPrinterPort&) = delete;
  HostPrinterPort& operator=(const HostPrinterPort&) = delete;

  std::uint8_t status() override;
  void write(std::string_view bytes) override;

  // The host path of the port's entry, when there is one.
  std::optional<std::filesystem::path> entryPath() const;

 private:
  // Opens the entry unless it is open; -1 with errno when it cannot be opened.
  int openEntry();
  void closeEntry();
  // Closes the open target unless the entry still names it.
  void dropTargetNoLongerNamed();

  std::filesystem::path currentDirectory_;
  std::chrono::milliseconds writeTimeout_;
  int fd_ = -1;
  // The open target: the entry's host path when it was opened, and its device and inode.
  std::filesystem::path openedPath_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The printer code of a host errno during output.
ErrorCode printerErrorOfErrno(int errnum);

}  // namespace acdir
