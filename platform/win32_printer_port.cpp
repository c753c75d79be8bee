// LPT1 on Windows: the device LPT1 as DOS programs know it (a printer shared with `net use LPT1:
// \\SERVER\PRINTER` prints there), or the entry `dosdevices/lpt1` of the current directory when
// that folder maps the drives (the tests' printer). The port is opened for writing without
// creating anything, kept open while writes go through, and opened again after a failure.
//
// status() is kPrinterReady when the port is open or can be opened now; a write the port does
// not take whole throws PrinterError with the bytes taken: 27 out of paper (a full disk behind
// it), 24 device timeout (the write timed out), 25 device fault otherwise, 68 device unavailable
// when it cannot be opened.
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/lpt_printer.h"
#include "platform/win32_text.h"

namespace acdir {
namespace fs = std::filesystem;

namespace {

ErrorCode printerErrorOfWin32(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_OUT_OF_PAPER:
      return ErrorCode::kOutOfPaper;
    case ERROR_TIMEOUT:
    case ERROR_SEM_TIMEOUT:
    case WAIT_TIMEOUT:
      return ErrorCode::kDeviceTimeout;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_NAME:
      return ErrorCode::kDeviceUnavailable;
    default:
      return ErrorCode::kDeviceFault;
  }
}

// The port's handle: the descriptor member holds it as a C runtime descriptor.
HANDLE handleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

}  // namespace

HostPrinterPort::HostPrinterPort(fs::path currentDirectory, std::chrono::milliseconds writeTimeout)
    : currentDirectory_(std::move(currentDirectory)), writeTimeout_(writeTimeout) {}

HostPrinterPort::~HostPrinterPort() {
  closeEntry();
}

std::optional<fs::path> HostPrinterPort::entryPath() const {
  const fs::path map = currentDirectory_ / L"dosdevices";
  const DWORD attributes = ::GetFileAttributesW(map.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return map / L"lpt1";
  }
  return fs::path(L"\\\\.\\LPT1");
}

int HostPrinterPort::openEntry() {
  if (fd_ >= 0) return fd_;
  const std::optional<fs::path> path = entryPath();
  if (!path) return -1;
  HANDLE h = ::CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (::GetFileType(h) == FILE_TYPE_DISK) {
    // A file stands in for the printer: output goes on at its end.
    LARGE_INTEGER zero{};
    ::SetFilePointerEx(h, zero, nullptr, FILE_END);
  } else {
    // A device waits at most the write timeout for the printer to take a write.
    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(writeTimeout_.count());
    ::SetCommTimeouts(h, &timeouts);
  }
  fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
  if (fd_ < 0) ::CloseHandle(h);
  openedPath_ = *path;
  return fd_;
}

void HostPrinterPort::closeEntry() {
  if (fd_ >= 0) ::_close(fd_);  // closes the handle too
  fd_ = -1;
}

void HostPrinterPort::dropTargetNoLongerNamed() {
  // A file standing in for the printer that was removed or replaced is not written into.
  if (fd_ < 0 || openedPath_.native().rfind(L"\\\\.\\", 0) == 0) return;
  BY_HANDLE_FILE_INFORMATION open{};
  OwnedHandle named(::CreateFileW(openedPath_.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION now{};
  if (!named.valid() || ::GetFileInformationByHandle(handleOf(fd_), &open) == 0 ||
      ::GetFileInformationByHandle(named.get(), &now) == 0 ||
      open.dwVolumeSerialNumber != now.dwVolumeSerialNumber ||
      open.nFileIndexHigh != now.nFileIndexHigh || open.nFileIndexLow != now.nFileIndexLow) {
    closeEntry();
  }
}

std::uint8_t HostPrinterPort::status() {
  dropTargetNoLongerNamed();
  return openEntry() >= 0 ? kPrinterReady : kPrinterNotReady;
}

void HostPrinterPort::write(std::string_view bytes) {
  dropTargetNoLongerNamed();
  if (openEntry() < 0) {
    const DWORD error = ::GetLastError();
    throw PrinterError(ErrorCode::kDeviceUnavailable, 0, "LPT1: " + win32Message(error));
  }
  std::size_t accepted = 0;
  while (accepted < bytes.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - accepted, 65536));
    if (::WriteFile(handleOf(fd_), bytes.data() + accepted, want, &n, nullptr) == 0 || n == 0) {
      const DWORD error =
          n == 0 && ::GetLastError() == ERROR_SUCCESS ? ERROR_TIMEOUT : ::GetLastError();
      closeEntry();
      throw PrinterError(printerErrorOfWin32(error), accepted, "LPT1: " + win32Message(error));
    }
    accepted += n;
  }
}

}  // namespace acdir
