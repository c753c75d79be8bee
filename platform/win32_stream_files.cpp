// The tools' stream files on Windows: the C runtime's descriptors in binary mode (so that bytes
// go out exactly as written, no line ends added), paths in UTF-8 opened by their UTF-16 form, a
// temporary file created exclusively beside its target and moved over it with MoveFileExW.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "platform/stream_files.h"
#include "platform/win32_text.h"

namespace acdir {
namespace {

std::string systemText(int error) {
  return std::strerror(error);
}

// "64 MiB" for a limit of whole mebibytes, the bytes otherwise.
std::string limitText(std::uint64_t limit) {
  // A limit of 67108864 bytes leaves no remainder and shifts down to 64, giving "64 MiB"; 1500000
  // does leave one and is printed as "1500000 bytes".
  if (limit % (1u << 20) == 0) return std::to_string(limit >> 20) + " MiB";
  return std::to_string(limit) + " bytes";
}

// The file type is a single value inside the _S_IFMT bits, so it is masked and compared whole; the
// permission bits around it play no part.
bool isRegular(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFREG;
}
bool isPipe(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFIFO;
}

// Names the type for the refusal in readInputFile, which has let regular files and pipes through
// before it asks.
std::string kindOf(unsigned mode) {
  if ((mode & _S_IFMT) == _S_IFDIR) return "a directory";
  if ((mode & _S_IFMT) == _S_IFCHR) return "a character device";
  return "no regular file";
}

// Reads `fd` to its end or past `limit`.
std::string readDescriptor(int fd, const std::string& name, std::uint64_t limit, InputText& in) {
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const int n = ::_read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      in.error = "cannot read " + name + ": " + systemText(errno);
      return {};
    }
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
    // The size is checked after the append, so memory holds at most the limit plus one chunk of
    // 65536 bytes. Exactly `limit` bytes still pass. Pipes and standard input are bounded only
    // here, as is a file that grows after its size was checked.
    if (bytes.size() > limit) {
      in.error = name + " is larger than " + limitText(limit);
      return {};
    }
  }
}

}  // namespace

InputText readInputFile(const std::string& path, std::uint64_t limit) {
  InputText in;
  const bool standardInput = path == "-";
  const std::string name = standardInput ? std::string("standard input") : path;
  int fd = 0;
  if (standardInput) {
    ::_setmode(fd, _O_BINARY);
  } else {
    fd = ::_wopen(wideOfUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
      in.error = "cannot read " + name + ": " + systemText(errno);
      return in;
    }
    // The open descriptor is examined, not the path, so the checks apply to the very file that is
    // read afterwards.
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
      in.error = "cannot read " + name + ": " + systemText(errno);
    } else if (!isRegular(st.st_mode) && !isPipe(st.st_mode)) {
      in.error =
          name + " is " + kindOf(st.st_mode) + " (give a file, a pipe or - for standard input)";
    } else if (isRegular(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) {
      in.error = name + " is larger than " + limitText(limit);
    }
    // The failed checks above meet here, so the descriptor is closed in one place; the text was
    // built from errno before _close could change it.
    if (!in.error.empty()) {
      ::_close(fd);
      return in;
    }
  }
  // On failure readDescriptor fills in.error and returns an empty string, so a partly read input
  // never reaches the caller as bytes.
  in.bytes = readDescriptor(fd, name, limit, in);
  if (!standardInput) ::_close(fd);
  return in;
}

DescriptorBuffer::~DescriptorBuffer() {
  flushBuffer();
}

std::string DescriptorBuffer::errorText() const {
  return systemText(error_);
}

// Once error_ is set, later calls write nothing and return false. A short write is no failure: the
// loop goes on behind the bytes taken.
bool DescriptorBuffer::writeAll(const char* s, std::size_t n) {
  while (n > 0 && error_ == 0) {
    const int done = ::_write(fd_, s, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
    if (done <= 0) {
      // A write that takes nothing yet reports no error counts as EIO; otherwise the loop would
      // never end.
      error_ = done < 0 ? errno : EIO;
      break;
    }
    s += done;
    n -= static_cast<std::size_t>(done);
  }
  return error_ == 0;
}

ReplacingFile::~ReplacingFile() {
  discard();
}

// The message is built first, because closing and deleting in discard() can overwrite errno.
bool ReplacingFile::fail(const std::string& what) {
  error_ = what + ": " + systemText(errno);
  discard();
  return false;
}

// Closes before deleting, since Windows does not delete a file the C runtime still holds open.
// Both members are reset, so a second call, such as the destructor's after a failure, does
// nothing.
void ReplacingFile::discard() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::_wunlink(wideOfUtf8(temporary_).c_str());
  temporary_.clear();
}

bool ReplacingFile::open(const std::string& path) {
  path_ = path;
  const std::wstring wide = wideOfUtf8(path);
  struct _stat64 st {};
  const bool exists = ::_wstat64(wide.c_str(), &st) == 0;
  if (exists && (st.st_mode & _S_IFMT) == _S_IFDIR) {
    // No call failed here, so errno is set by hand for fail() to turn into text.
    errno = EISDIR;
    return fail("cannot write " + path);
  }
  if (exists && !isRegular(st.st_mode)) {
    // A device (NUL, a printer) is written into as it is, never replaced.
    fd_ = ::_wopen(wide.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd_ < 0) return fail("cannot write " + path);
    return true;
  }
  // The temporary file shares the target's directory and therefore its volume, so the final move
  // is a rename; MoveFileExW with the flags used in commit() refuses to cross volumes.
  const std::filesystem::path target(wide);
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
  // A name no other file has: created exclusively, so that nobody else's file is taken.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // For report.txt, process 1234 and a tick count of 5000 at attempt 2, the name is
    // .report.txt.1234-5002.
    const std::wstring hidden = L"." + target.filename().wstring() + L"." +
                                std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                std::to_wstring(::GetTickCount() + attempt);
    const std::filesystem::path name = directory / hidden;
    fd_ = ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
    if (fd_ >= 0) {
      temporary_ = utf8OfWide(name.wstring());
      return true;
    }
    // Only a name already taken is worth another attempt; for other errors the loop stops and
    // errno goes on to fail().
    if (errno != EEXIST) break;
  }
  return fail("cannot write " + path);
}

bool ReplacingFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const int done = ::_write(fd_, bytes.data(),
                              static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30)));
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return fail("cannot write " + path_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

// The order matters: flush to disk, close, then move. Until the move succeeds the target keeps its
// old content, and a failure on the way deletes the temporary file.
bool ReplacingFile::commit() {
  if (temporary_.empty()) {  // a device, written into
    const int fd = fd_;
    // Cleared before the close, so that discard() cannot close the same descriptor again if the
    // close fails.
    fd_ = -1;
    if (::_close(fd) != 0) return fail("cannot write " + path_);
    return true;
  }
  if (::_commit(fd_) != 0) return fail("cannot write " + path_);
  const int fd = fd_;
  fd_ = -1;
  if (::_close(fd) != 0) return fail("cannot write " + path_);
  if (::MoveFileExW(wideOfUtf8(temporary_).c_str(), wideOfUtf8(path_).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    // MoveFileExW reports through GetLastError and leaves errno alone, so every failed move is
    // given as EACCES.
    errno = EACCES;
    return fail("cannot write " + path_);
  }
  // The name now belongs to no file; clearing it keeps the destructor from trying to delete it.
  temporary_.clear();
  return true;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  // Access 0 asks for no reading or writing, and full sharing tolerates other users of the file.
  // FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be opened too.
  OwnedHandle h(::CreateFileW(wideOfUtf8(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h.valid() || ::GetFileInformationByHandle(h.get(), &info) == 0) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

int runWithStandardOutput(std::string_view program, const std::function<int(std::ostream&)>& body) {
  ::_setmode(1, _O_BINARY);
  int status = 0;
  bool broken = false;
  std::optional<std::string> failure;
  {
    DescriptorBuffer buffer(1);
    std::ostream out(&buffer);
    status = body(out);
    // Failure and broken pipe are both read while the buffer still exists; the block's end
    // destroys the stream first, then the buffer.
    failure = writeFailure(out);
    broken = buffer.brokenPipe();
  }
  // A reader that went away ends the run quietly, as a broken pipe does on Unix.
  if (broken) return status;
  // A body that already returned 2 keeps that status and gets no second message.
  if (failure && status != 2) {
    std::cerr << program << ": cannot write standard output: " << *failure << '\n';
    status = 2;
  }
  return status;
}

bool standardErrorIsTerminal() {
  // GetConsoleMode succeeds only on a console handle, so standard error redirected to a file or
  // pipe gives false.
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace acdir
