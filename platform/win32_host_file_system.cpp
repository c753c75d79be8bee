// The Windows file system: DOS paths as Windows paths (or through a folder's drive map), record
// files over handles opened with full sharing, and the database lock with LockFileEx.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

#include "platform/host_file_system.h"
#include "platform/range_lock.h"
#include "platform/win32_text.h"

namespace acdir {
namespace fs = std::filesystem;
namespace {

// FILE_SHARE_DELETE lets another program rename or replace a file that is open here. That is why
// lockFile compares file identities after it has waited for a lock.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Stops at three characters so that "C:\" keeps its backslash, since a bare "C:" means the current
// directory of that drive. "C:\NV\" becomes "C:\NV".
std::wstring withoutTrailingSeparator(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// Whether a Windows name matches a DOS pattern ("*" any run, "?" one character), without regard
// to case; a pattern ending in ".*" also matches names without an extension.
bool matchesPattern(std::wstring_view pattern, std::wstring_view name) {
  // The name has no dot, so the ".*" is dropped and the rest is matched: "ACFT.*" accepts "ACFT"
  // by matching "ACFT" against it. If that fails, the whole pattern still goes through the loop
  // below.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*" &&
      name.find(L'.') == std::wstring_view::npos &&
      matchesPattern(pattern.substr(0, pattern.size() - 2), name)) {
    return true;
  }
  // `star` is the position of the latest "*" in the pattern, and `mark` is the place in the name
  // where the text after that star is currently tried. Keeping just the latest star is enough,
  // because a later star can absorb whatever an earlier one could.
  std::size_t p = 0, n = 0, star = std::wstring_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == L'?' || std::towupper(pattern[p]) == std::towupper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      mark = n;
    } else if (star != std::wstring_view::npos) {
      // On a mismatch the star swallows one more character and matching restarts after it. With
      // "*AB" on "AAB", A matches at 0 and B fails at 1, so `mark` becomes 1 and "AB" then matches
      // from there.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // The name is used up, so the match holds if nothing but stars was left in the pattern; any
  // other remaining character needs a partner in the name.
  return p == pattern.size();
}

// A record file over a handle: reads and writes at byte offsets through OVERLAPPED positions.
class Win32RecordFile : public RecordFile {
 public:
  // `created` starts the file off as dirty, so a newly made file is flushed on close even if no
  // record was written to it.
  Win32RecordFile(OwnedHandle handle, std::size_t recordLength, bool writable, bool created,
                  std::string name)
      : handle_(std::move(handle)),
        recordLength_(recordLength),
        writable_(writable),
        dirty_(created),
        name_(std::move(name)) {}

  std::size_t recordLength() const override { return recordLength_; }

  // Drops the byte count, so a record past the end of the file arrives as zeros without an error.
  // Callers that must tell the two apart use readSpan.
  void read(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    readAt(offsetOf(recordNumber), out);
  }
  // Returns the bytes that really came from the file, before the zero padding. The span may cover
  // several records, because the record length sets the starting offset and not the amount read.
  std::size_t readSpan(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    return readAt(offsetOf(recordNumber), out);
  }
  void write(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    writeAt(offsetOf(recordNumber), data);
  }
  void writeSpan(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    writeAt(offsetOf(recordNumber), data);
  }

  // A second call does nothing. The flush happens here and not in a destructor, so a caller that
  // needs the data on the disk, or needs to hear of a failed flush, must call close itself.
  void close() override {
    if (!handle_.valid()) return;
    if (dirty_ && ::FlushFileBuffers(handle_.get()) == 0) {
      // The error is taken before the handle is closed, because closing may change the thread's
      // last error. The handle is released even when the flush fails, so a later close has nothing
      // left to do.
      DosError error = lastWin32Error(name_);
      handle_.reset();
      throw error;
    }
    handle_.reset();
  }

  // The size is in bytes, not records, and is asked of the system each time, so growth caused by
  // other programs shows up.
  std::uint64_t size() override {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(handle_.get(), &size) == 0) throw lastWin32Error(name_);
    return static_cast<std::uint64_t>(size.QuadPart);
  }

 private:
  // Records count from 1: with a length of 128, record 3 starts at byte 256. Zero and negative
  // numbers are refused before the cast, which would turn them into huge offsets.
  std::uint64_t offsetOf(std::int64_t recordNumber) const {
    if (recordNumber < 1) throw DosError(ErrorCode::kBadRecordNumber, name_);
    return static_cast<std::uint64_t>(recordNumber - 1) * recordLength_;
  }
  // Splits a 64-bit offset into the two halves Windows wants: 0x100000010 gives Offset 0x10 and
  // OffsetHigh 1. Each transfer names its own position, so none depends on where the file pointer
  // was left.
  static OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
  }

  // Reads until the span is full or the file ends, since one ReadFile may return less than was
  // asked for. Each request is capped at 1 GiB so that the count fits a DWORD.
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t got = 0;
    while (got < out.size()) {
      OVERLAPPED position = at(offset + got);
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - got, 1u << 30));
      if (::ReadFile(handle_.get(), out.data() + got, want, &n, &position) == 0) {
        // With an explicit position, reading at or past the end fails with ERROR_HANDLE_EOF; a
        // successful read of zero bytes is taken as the end as well. Neither is an error to the
        // caller.
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        throw lastWin32Error(name_);
      }
      if (n == 0) break;
      got += n;
    }
    // The unread tail is cleared so that no old buffer contents pass for file data: if 100 bytes
    // are wanted and 40 remain, the last 60 become zero and 40 is returned.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::uint8_t{0});
    return got;
  }

  // The mode is checked before anything else, so even an empty write to a file opened for reading
  // throws. A write past the end makes the file longer.
  void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    if (!writable_) throw DosError(ErrorCode::kBadFileMode, name_);
    std::size_t put = 0;
    while (put < data.size()) {
      OVERLAPPED position = at(offset + put);
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - put, 1u << 30));
      if (::WriteFile(handle_.get(), data.data() + put, want, &n, &position) == 0) {
        throw lastWin32Error(name_);
      }
      // A write that succeeds but moves no bytes would repeat for ever, so it is reported as a
      // full disk.
      if (n == 0) throw DosError(ErrorCode::kDiskFull, name_);
      put += n;
      // Set after each piece rather than at the end, so that if a later piece fails, close still
      // flushes what was already written.
      dirty_ = true;
    }
  }

  OwnedHandle handle_;
  std::size_t recordLength_;
  bool writable_;
  bool dirty_;
  std::string name_;
};

// Opens a regular file; a device (CON, NUL, a printer) is refused with 70 as a directory is.
OwnedHandle openRegular(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags,
                        const std::string& name, ErrorCode missing, bool* created = nullptr) {
  OwnedHandle h(::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | flags, nullptr));
  if (!h.valid()) throw lastWin32Error(name, missing);
  // On success CreateFileW leaves ERROR_ALREADY_EXISTS if OPEN_ALWAYS or CREATE_ALWAYS met an
  // existing file, and zero if it made one. The value must be read before GetFileType, which sets
  // the last error itself.
  if (created != nullptr) *created = ::GetLastError() != ERROR_ALREADY_EXISTS;
  if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
    throw DosError(ErrorCode::kPermissionDenied, name + ": not a file");
  }
  return h;
}

// Writes from the handle's current position, so it expects a freshly opened, empty file. The
// closing flush means a normal return has the content on the disk, which writeCopy needs before it
// gives the file its final name.
void writeWhole(HANDLE h, const std::string& content, const std::string& name) {
  std::size_t put = 0;
  while (put < content.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(content.size() - put, 1u << 30));
    if (::WriteFile(h, content.data() + put, want, &n, nullptr) == 0) throw lastWin32Error(name);
    if (n == 0) throw DosError(ErrorCode::kDiskFull, name);
    put += n;
  }
  if (::FlushFileBuffers(h) == 0) throw lastWin32Error(name);
}

// The database lock on an open handle, released when it goes (closing the handle would release
// it too).
class Win32FileLock : public FileLock {
 public:
  // The handle must be the very one that took the database byte, because Windows ties a lock to
  // the handle. It is therefore moved in and not opened again.
  explicit Win32FileLock(OwnedHandle handle) : handle_(std::move(handle)) {}
  ~Win32FileLock() override {
    // The unlock must name exactly the region that was locked: the same offset and a length of one
    // byte, as in lockByte.
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(kLockDatabaseByte);
    ::UnlockFileEx(handle_.get(), 0, 1, 0, &position);
  }

 private:
  OwnedHandle handle_;
};

// A missing lock service is kept apart from a timeout, so that lockFile can report it as a status
// of its own; other failures are thrown.
enum class ByteLock { kHeld, kTimedOut, kUnsupported };

bool isUnsupported(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Locks one byte of the handle, trying again on the clock until `deadline`: a try that meets
// another program's lock sleeps a while (5 ms at first, doubling up to 100 ms, so that a short
// hold costs little time and a long one few requests on the wire) and tries again. The
// overlapped wait in the system is not used: wine has no such wait (its NtLockFile reports an
// asynchronous wait as not implemented), and the tries behave the same on Windows and wine.
ByteLock lockByte(HANDLE file, std::int64_t byte, LockMode mode,
                  std::chrono::steady_clock::time_point deadline, const std::string& name) {
  using std::chrono::milliseconds;
  // Without LOCKFILE_EXCLUSIVE_LOCK the lock is shared, so several readers can hold the byte at
  // once while an exclusive request is turned away.
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  milliseconds pause{5};
  for (;;) {
    OVERLAPPED position{};
    // Just the low half of the offset is set, so a lock byte must lie below 4 GiB. The same holds
    // for unlockByte and Win32FileLock.
    position.Offset = static_cast<DWORD>(byte);
    if (::LockFileEx(file, flags, 0, 1, 0, &position) != 0) return ByteLock::kHeld;
    const DWORD error = ::GetLastError();
    if (isUnsupported(error)) return ByteLock::kUnsupported;
    // These two codes mean that someone else holds the byte, and lead to another try. Any other
    // code is a real failure and ends the wait at once.
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      throw DosError(errorCodeOfWin32(error), name + ": " + win32Message(error));
    }
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    // The clock is looked at after a try, so even a limit of zero gives one attempt. Less than a
    // whole millisecond left counts as none.
    if (left.count() <= 0) return ByteLock::kTimedOut;
    ::Sleep(static_cast<DWORD>(std::min(left, pause).count()));
    // The pauses run 5, 10, 20, 40, 80 and then 100 ms. The sleep above is cut to the time left,
    // so the last try falls close to the deadline.
    pause = std::min(pause * 2, milliseconds(100));
  }
}

void unlockByte(HANDLE file, std::int64_t byte) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(byte);
  ::UnlockFileEx(file, 0, 1, 0, &position);
}

// The identity of the file a handle has open: its volume and its file index.
std::optional<std::pair<DWORD, std::uint64_t>> identityOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(h, &info) == 0) return std::nullopt;
  // A file index is unique just within its volume, so the serial number belongs to the identity.
  // The index comes in two 32-bit halves that are joined here.
  return std::pair{info.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

// The current directory is read once, here. If the process changes directory later, this object
// goes on resolving relative paths from the old one.
HostFileSystem::HostFileSystem() : currentDirectory_(fs::current_path()), native_(true) {}

HostFileSystem::HostFileSystem(fs::path currentDirectory)
    : currentDirectory_(std::move(currentDirectory)) {}

// Works in three steps: choose a root from the drive or the leading separators, reduce the rest to
// plain components, then join them below the root. It checks the spelling and, for mapped drives,
// the drive folder, but not whether the resulting path exists.
std::wstring HostFileSystem::windowsPathOf(const std::string& dosPath, bool allowWildcards,
                                           bool& namesDirectory) const {
  std::string_view rest = dosPath;
  std::wstring root;
  std::optional<char> drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char letter = rest[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
      throw DosError(ErrorCode::kPathNotFound, dosPath);
    }
    // Clearing bit 0x20 makes an ASCII letter upper case ('c' 0x63 becomes 'C' 0x43). The range
    // check above must come first, since the trick holds for letters alone.
    drive = static_cast<char>(letter & ~0x20);
    rest.remove_prefix(2);
  }
  const std::wstring here = withoutTrailingSeparator(currentDirectory_.wstring()) + L"\\";
  if (native_) {
    if (!drive && rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1])) {
      // A UNC path: \\SERVER\SHARE is its root.
      const std::size_t server = rest.find_first_of("\\/", 2);
      // For "\\SERVER\SHARE\NV\" the two searches stop after SERVER and after SHARE. The root
      // becomes "\\SERVER\SHARE\" and "\NV\" remains, so ".." cannot climb out of the share.
      const std::size_t share = server == std::string_view::npos
                                    ? std::string_view::npos
                                    : rest.find_first_of("\\/", server + 1);
      root = wideOfDos(rest.substr(0, share)) + L"\\";
      std::replace(root.begin(), root.end(), L'/', L'\\');
      rest = share == std::string_view::npos ? std::string_view() : rest.substr(share);
    } else if (drive) {
      // A path with a drive starts at that drive's root whether or not a separator follows the
      // colon: "C:NV" and "C:\NV" both give "C:\NV".
      root = std::wstring{static_cast<wchar_t>(*drive), L':', L'\\'};
    } else if (!rest.empty() && isSeparator(rest[0])) {
      root = currentDirectory_.root_path().wstring();
    } else {
      root = here;
    }
  } else {
    // The current directory of every drive is its root.
    const char letter = drive.value_or('C');
    // Windows names hold no colon: the entry of drive D: is "dosdevices\\d".
    const std::wstring entry = here + L"dosdevices\\" + static_cast<wchar_t>(letter | 0x20);
    // A mapping counts only if the entry is a directory. C: falls back to the current directory
    // itself, while another drive without an entry is not ready.
    const DWORD attributes = ::GetFileAttributesW(entry.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      root = entry + L"\\";
    } else if (letter == 'C') {
      root = here;
    } else {
      throw DosError(ErrorCode::kDiskNotReady, dosPath);
    }
  }

  // The components, "." and ".." taken logically below the root.
  std::vector<std::string_view> components;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing separator yields a final empty component. In "A*\"
  // the name "A*" is then not the last component, and its wildcard is refused as part of a folder.
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = rest.size();
    components.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  namesDirectory = rest.empty() || isSeparator(rest.back());
  std::vector<std::string_view> kept;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view c = components[i];
    const bool last = i + 1 == components.size();
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      // A ".." with nothing left to remove is ignored, so the result stays below the root:
      // "\A\..\..\B" gives the root followed by "B".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    const bool badCharacter =
        c.find('\0') != std::string_view::npos || c.find(':') != std::string_view::npos ||
        c.find('<') != std::string_view::npos || c.find('>') != std::string_view::npos ||
        c.find('|') != std::string_view::npos || c.find('"') != std::string_view::npos;
    const bool wildcard = c.find_first_of("*?") != std::string_view::npos;
    if (badCharacter || (wildcard && !(last && allowWildcards))) {
      // The error depends on the place: a bad last component is a bad file name, and a bad one
      // before it means the folder cannot be found.
      throw DosError(last ? ErrorCode::kBadFileName : ErrorCode::kPathNotFound, dosPath);
    }
    kept.push_back(c);
  }
  std::wstring path = root;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) path += L'\\';
    path += wideOfDos(kept[i]);
  }
  // Paths such as "C:\." or "A\.." have no trailing separator but reduce to the root, which is a
  // directory.
  if (kept.empty()) namesDirectory = true;
  return path;
}

// A path ending in a separator gives false even if the folder is there, whereas a folder named
// without one gives true, because the attributes are not examined. Paths that cannot be resolved
// count as absent.
bool HostFileSystem::exists(const std::string& dosPath) {
  try {
    bool directory = false;
    const std::wstring path = windowsPathOf(dosPath, false, directory);
    if (directory) return false;
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  } catch (const DosError&) {
    return false;
  }
}

std::unique_ptr<RecordFile> HostFileSystem::openRecords(const std::string& dosPath,
                                                        std::size_t recordLength) {
  return open(dosPath, recordLength, true);
}

std::unique_ptr<RecordFile> HostFileSystem::openRecordsToRead(const std::string& dosPath,
                                                              std::size_t recordLength) {
  return open(dosPath, recordLength, false);
}

std::unique_ptr<RecordFile> HostFileSystem::open(const std::string& dosPath,
                                                 std::size_t recordLength, bool writable) {
  bool directory = false;
  const std::wstring path = windowsPathOf(dosPath, false, directory);
  if (directory) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  bool created = false;
  // OPEN_ALWAYS creates a missing file for reading as well as for writing, so opening a new name
  // to read yields an empty file. A missing folder still fails.
  OwnedHandle h = openRegular(path, GENERIC_READ | (writable ? GENERIC_WRITE : 0), OPEN_ALWAYS, 0,
                              dosPath, ErrorCode::kPathNotFound, &created);
  // Only a handle that may write is flushed (FlushFileBuffers refuses a read-only one).
  return std::make_unique<Win32RecordFile>(std::move(h), recordLength, writable,
                                           writable && created, dosPath);
}

// The entries of the pattern's folder whose names match its last component, as full Windows
// paths and with whether each is a directory; nothing when the folder cannot be listed.
std::optional<std::vector<std::pair<std::wstring, bool>>> HostFileSystem::listMatching(
    const std::string& dosPattern, std::wstring& folder) const {
  bool directory = false;
  const std::wstring path = windowsPathOf(dosPattern, true, directory);
  if (directory) return std::nullopt;  // a directory is no file pattern
  const std::size_t cut = path.find_last_of(L'\\');
  // Set before the search starts, so removeMatching can use the folder to find the reason when the
  // listing fails.
  folder = path.substr(0, cut + 1);
  const std::wstring pattern = path.substr(cut + 1);
  WIN32_FIND_DATAW found{};
  // Lists everything and leaves the choice to matchesPattern, so the system's own wildcard rules,
  // which also look at short 8.3 names, play no part.
  HANDLE search = ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::pair<std::wstring, bool>> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L".." || !matchesPattern(pattern, name)) continue;
    // The entry holds the bare name; callers that need a path put `folder` in front of it.
    entries.emplace_back(found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (::FindNextFileW(search, &found) != 0);
  // The last error must be read before FindClose, which may change it. A listing that broke off
  // midway is given up as a whole, so no caller takes part of a folder for all of it.
  const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(search);
  if (!complete) return std::nullopt;
  return entries;
}

void HostFileSystem::removeMatching(const std::string& dosPattern) {
  bool directory = false;
  // Called for the directory flag and for its exceptions: listMatching returns nothing both for a
  // directory and for a folder it cannot list, and just the second is an error here.
  windowsPathOf(dosPattern, true, directory);
  if (directory) return;  // a directory is no file pattern
  std::wstring folder;
  const auto entries = listMatching(dosPattern, folder);
  if (!entries) {
    // The folder cannot be listed: the reason, as the system gives it.
    if (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
      throw lastWin32Error(dosPattern, ErrorCode::kPathNotFound);
    }
    throw DosError(ErrorCode::kPathNotFound, dosPattern);
  }
  for (const auto& [name, isDirectory] : *entries) {
    if (isDirectory) continue;
    const std::wstring victim = folder + name;
    // A file that vanished after the listing counts as removed. Any other failure stops the loop,
    // and files deleted before it stay deleted.
    if (::DeleteFileW(victim.c_str()) == 0 && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
      throw lastWin32Error(utf8OfWide(victim));
    }
  }
}

// An empty list means the folder was read and nothing matched; no value means the path was bad or
// the folder could not be listed. Matching directories are included, unlike in removeMatching.
std::optional<std::vector<std::string>> HostFileSystem::namesMatching(
    const std::string& dosPattern) {
  try {
    std::wstring folder;
    const auto entries = listMatching(dosPattern, folder);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : *entries) names.push_back(utf8OfWide(entry.first));
    return names;
  } catch (const DosError&) {
    return std::nullopt;
  }
}

std::string HostFileSystem::readText(const std::string& dosPath) {
  bool directory = false;
  const std::wstring path = windowsPathOf(dosPath, false, directory);
  if (directory) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  OwnedHandle h =
      openRegular(path, GENERIC_READ, OPEN_EXISTING, 0, dosPath, ErrorCode::kFileNotFound);
  std::string content;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (::ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr) == 0) {
      throw lastWin32Error(dosPath);
    }
    // At the end of a file a plain ReadFile succeeds with zero bytes. The bytes are appended
    // unchanged, with no conversion of line ends or characters.
    if (n == 0) break;
    content.append(buffer, n);
  }
  return content;
}

void HostFileSystem::writeText(const std::string& dosPath, const std::string& content) {
  bool directory = false;
  const std::wstring path = windowsPathOf(dosPath, false, directory);
  if (directory) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  // CREATE_ALWAYS empties an existing file at once, before the new content is written. writeCopy
  // goes through a temporary file instead and does not replace.
  OwnedHandle h =
      openRegular(path, GENERIC_WRITE, CREATE_ALWAYS, 0, dosPath, ErrorCode::kPathNotFound);
  writeWhole(h.get(), content, dosPath);
}

void HostFileSystem::writeCopy(const std::string& originalDosPath, const std::string& dosPath,
                               const std::string& content) {
  bool directory = false;
  const std::wstring original = windowsPathOf(originalDosPath, false, directory);
  if (directory) throw DosError(ErrorCode::kPermissionDenied, originalDosPath);
  const std::wstring path = windowsPathOf(dosPath, false, directory);
  if (directory) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  // The copy takes the permissions Windows gives a new file in that folder (inherited from it,
  // as the original's are); only its name is checked, so that nothing is written over.
  if (::GetFileAttributesW(original.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw lastWin32Error(originalDosPath);
  }
  // The temporary file is made in the target's own folder, so the final move is a rename within
  // one volume and the finished content appears under its name in one step.
  const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
  wchar_t temporary[MAX_PATH + 1] = {};
  // With a unique number of 0 the call also creates the file, which is why it is opened with
  // TRUNCATE_EXISTING next. From here on, each failure must delete it.
  if (::GetTempFileNameW(folder.c_str(), L"acd", 0, temporary) == 0) {
    throw lastWin32Error(dosPath, ErrorCode::kPathNotFound);
  }
  try {
    OwnedHandle h = openRegular(temporary, GENERIC_WRITE, TRUNCATE_EXISTING, 0, dosPath,
                                ErrorCode::kPathNotFound);
    writeWhole(h.get(), content, dosPath);
    h.reset();
    // Without MOVEFILE_REPLACE_EXISTING: the name must not be taken.
    if (::MoveFileExW(temporary, path.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
      throw lastWin32Error(dosPath);
    }
  } catch (...) {
    ::DeleteFileW(temporary);
    // By the time the handler runs, unwinding has destroyed `h`, so the temporary file is closed
    // before it is deleted. The first error is then passed on.
    throw;
  }
}

char HostFileSystem::currentDrive() {
  if (!native_) return 'C';
  const std::wstring name = currentDirectory_.root_name().wstring();
  // A current directory on a network share has a root name such as "\\SERVER", not a letter and a
  // colon, and is reported as C.
  if (name.size() == 2 && name[1] == L':' && std::iswalpha(name[0])) {
    return static_cast<char>(std::towupper(name[0]));
  }
  return 'C';
}

std::optional<std::string> HostFileSystem::hostPathOf(const std::string& dosPath) {
  try {
    bool directory = false;
    const std::wstring path = windowsPathOf(dosPath, false, directory);
    if (directory) return std::nullopt;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Unlike exists, this refuses a directory even when it is named without a trailing separator,
    // so a returned path named a file at the time of the check.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return std::nullopt;
    }
    return utf8OfWide(path);
  } catch (const DosError&) {
    return std::nullopt;
  }
}

LockResult HostFileSystem::lockFile(const std::string& dosPath, LockMode mode,
                                    std::chrono::milliseconds limit) {
  // One deadline covers the gate, the database byte and any retake after a replaced file, so the
  // total wait does not grow with the number of rounds.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool directory = false;
  const std::wstring path = windowsPathOf(dosPath, false, directory);
  if (directory) throw DosError(ErrorCode::kPermissionDenied, dosPath);
  for (;;) {
    // A shared lock asks for read access alone, so it can be taken on a file the user may not
    // write.
    const DWORD access = GENERIC_READ | (mode == LockMode::kExclusive ? GENERIC_WRITE : 0);
    OwnedHandle file(::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return {LockResult::Status::kNoFile, nullptr, {}};
      }
      throw DosError(errorCodeOfWin32(error), dosPath + ": " + win32Message(error));
    }
    // The gate first, let go once the database byte is held (platform/range_lock.h).
    ByteLock gate = lockByte(file.get(), kLockGateByte, mode, deadline, dosPath);
    if (gate == ByteLock::kUnsupported) {
      return {LockResult::Status::kUnsupported, nullptr, "the file system takes no locks"};
    }
    if (gate == ByteLock::kTimedOut) return {LockResult::Status::kTimedOut, nullptr, {}};
    const ByteLock held = lockByte(file.get(), kLockDatabaseByte, mode, deadline, dosPath);
    // The gate is let go whatever became of the database byte, before the result is examined, so
    // the returns below leave it free for others. If lockByte throws instead, closing the handle
    // releases it.
    unlockByte(file.get(), kLockGateByte);
    if (held == ByteLock::kUnsupported) {
      return {LockResult::Status::kUnsupported, nullptr, "the file system takes no locks"};
    }
    if (held == ByteLock::kTimedOut) return {LockResult::Status::kTimedOut, nullptr, {}};
    // A name replaced by another file while the lock was awaited (INSTALL, a repair): the lock
    // is taken again on the file the name holds now.
    OwnedHandle now(::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // A lock on a file that has lost its name protects nothing that others open by that name. The
    // lock is dropped and the next round opens the name afresh, or reports that no file is there.
    if (!now.valid() || identityOf(now.get()) != identityOf(file.get())) {
      unlockByte(file.get(), kLockDatabaseByte);
      if (std::chrono::steady_clock::now() >= deadline) {
        return {LockResult::Status::kTimedOut, nullptr, {}};
      }
      continue;
    }
    return {LockResult::Status::kHeld, std::make_unique<Win32FileLock>(std::move(file)), {}};
  }
}

}  // namespace acdir
