// UTF-8 and UTF-16 through MultiByteToWideChar, code page 437 through the program's own table,
// and the Win32 error numbers the file system and the devices meet.
#include "platform/win32_text.h"

#include "platform/cp437.h"

namespace acdir {

std::wstring wideOfUtf8(std::string_view utf8) {
  // The API treats a length of 0 as an error, so empty text is answered without calling it.
  if (utf8.empty()) return {};
  // The first call only measures, the second fills. The explicit length means no terminator is
  // counted, and with flags 0 malformed bytes become U+FFFD instead of failing the conversion.
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string utf8OfWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  // Measured and filled in two calls as in wideOfUtf8. The last two arguments must be null for
  // CP_UTF8, or the call fails.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                        nullptr, nullptr);
  return utf8;
}

std::wstring wideOfDos(std::string_view cp437) {
  std::wstring wide;
  wide.reserve(cp437.size());
  for (char c : cp437) {
    // Without the unsigned type, byte 0x82 would be -126 where char is signed, pass the test below
    // 128 and miss the table.
    const auto code = static_cast<unsigned char>(c);
    // Every glyph of code page 437 lies in the Basic Multilingual Plane: one UTF-16 unit.
    wide.push_back(code < 128 ? static_cast<wchar_t>(code)
                              : static_cast<wchar_t>(cp437ToUnicode(code)));
  }
  return wide;
}

ErrorCode errorCodeOfWin32(DWORD error, ErrorCode missing) {
  switch (error) {
    // Only this error takes the caller's `missing` code; a missing path has a fixed code whatever
    // was looked for.
    case ERROR_FILE_NOT_FOUND:
      return missing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return ErrorCode::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_READ_ONLY:
    case ERROR_NETWORK_ACCESS_DENIED:
      return ErrorCode::kPermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ErrorCode::kDiskFull;
    case ERROR_NOT_READY:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
      return ErrorCode::kDiskNotReady;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ErrorCode::kBadFileName;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return ErrorCode::kPermissionDenied;
    default:
      return ErrorCode::kDeviceIoError;
  }
}

std::string win32Message(DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in `text`, hence the cast and the
  // LocalFree below. Inserts are ignored because no arguments are passed for placeholders such as
  // %1.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n != 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) ::LocalFree(text);
  // "Access is denied.\r\n" becomes "Access is denied", so the text can end a longer message.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L'.' || message.back() == L' ')) {
    message.pop_back();
  }
  // Reached when the system has no text for the number, so the caller still gets something to
  // show.
  if (message.empty()) return "Windows error " + std::to_string(error);
  return utf8OfWide(message);
}

DosError lastWin32Error(const std::string& what, ErrorCode missing) {
  // Read before anything else, since later system calls may replace the value; call this function
  // directly after the one that failed.
  const DWORD error = ::GetLastError();
  return DosError(errorCodeOfWin32(error, missing), what + ": " + win32Message(error));
}

}  // namespace acdir
