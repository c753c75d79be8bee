// Texts and failures between the program and the Win32 API: UTF-8 and UTF-16, DOS names (code
// page 437 bytes) as UTF-16, and Win32 error numbers as the program's error codes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/error_code.h"

namespace acdir {

std::wstring wideOfUtf8(std::string_view utf8);
std::string utf8OfWide(std::wstring_view wide);
// A DOS path or name: bytes 128 to 255 are code page 437 and become their glyphs.
std::wstring wideOfDos(std::string_view cp437);

// The error code of a Win32 error. `missing` is the code for a missing file (53) or directory
// (76), which depends on what was looked for. Unknown failures give 57 (device I/O error).
ErrorCode errorCodeOfWin32(DWORD error, ErrorCode missing = ErrorCode::kFileNotFound);
// The system's own text for a Win32 error, without its line end.
std::string win32Message(DWORD error);
// A DosError for the last Win32 error, with `what` and the system's text as its detail.
DosError lastWin32Error(const std::string& what, ErrorCode missing = ErrorCode::kFileNotFound);

// A handle closed when it goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE h) : handle_(h) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = h;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace acdir
