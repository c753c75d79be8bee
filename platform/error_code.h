// Error codes of the program and the exception that carries them to the error trap.
//
// Every failing operation throws DosError with one of these codes. The error trap sorts the code
// into its class (printer, file, disk, fatal) and decides where the program goes on.
#pragma once

#include <exception>
#include <string>

namespace acdir {

enum class ErrorCode : int {
  kNone = 0,
  kIllegalFunctionCall = 5,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDeviceIoError = 57,  // a host failure with no closer code (fatal)
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDatabaseInUse = 75,  // another program held the database lock for the whole time limit
  kPathNotFound = 76,
};

enum class ErrorClass { kPrinter, kFile, kDisk, kFatal };

// Classes are tested in the order printer, file, disk; anything else is fatal.
constexpr ErrorClass classOf(ErrorCode code) {
  switch (code) {
    case ErrorCode::kDeviceTimeout:
    case ErrorCode::kDeviceFault:
    case ErrorCode::kOutOfPaper:
    case ErrorCode::kDeviceUnavailable:
      return ErrorClass::kPrinter;
    case ErrorCode::kBadFileNameOrNumber:
    case ErrorCode::kFileNotFound:
    case ErrorCode::kBadFileMode:
    case ErrorCode::kBadFileName:
      return ErrorClass::kFile;
    case ErrorCode::kDiskFull:
    case ErrorCode::kPermissionDenied:
    case ErrorCode::kDiskNotReady:
    case ErrorCode::kDatabaseInUse:
    case ErrorCode::kPathNotFound:
      return ErrorClass::kDisk;
    default:
      return ErrorClass::kFatal;
  }
}

class DosError : public std::exception {
 public:
  explicit DosError(ErrorCode code, std::string detail = {})
      : code_(code), detail_(std::move(detail)) {
    what_ = "error " + std::to_string(static_cast<int>(code_));
    if (!detail_.empty()) what_ += ": " + detail_;
  }
  ErrorCode code() const { return code_; }
  int number() const { return static_cast<int>(code_); }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorCode code_;
  std::string detail_;
  std::string what_;
};

}  // namespace acdir
