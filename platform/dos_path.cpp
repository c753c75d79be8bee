// Mapping of DOS paths onto host paths: parsing, drive roots from dosdevices/, logical "." and
// "..", case-insensitive lookup of existing names, DOS name patterns and errno mapping.
#include "platform/dos_path.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/cp437.h"

namespace acdir {
namespace fs = std::filesystem;

namespace {

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool entryExists(const fs::path& path) {
  std::error_code ec;
  // symlink_status: a dangling symlink is still an entry (creating over it would follow it).
  return fs::exists(fs::symlink_status(path, ec));
}

[[noreturn]] void badName(std::string_view dosPath) {
  throw DosError(ErrorCode::kBadFileName, std::string(dosPath));
}

// A directory part that no directory can have: the path leads nowhere, as if it were missing.
[[noreturn]] void noSuchDirectory(std::string_view dosPath) {
  throw DosError(ErrorCode::kPathNotFound, std::string(dosPath));
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

DosPath parseDosPath(std::string_view dosPath, bool allowWildcards) {
  DosPath result;
  std::string_view rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':') {
    char letter = rest[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') noSuchDirectory(dosPath);
    result.drive = letter;
    rest.remove_prefix(2);
  }
  if (!rest.empty() && isSeparator(rest.front())) result.rooted = true;
  result.namesDirectory = rest.empty() || isSeparator(rest.back());

  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(start, end - start);
    if (!part.empty()) result.components.emplace_back(part);
    start = end + 1;
  }
  for (std::size_t i = 0; i < result.components.size(); ++i) {
    const std::string& part = result.components[i];
    bool last = i + 1 == result.components.size() && !result.namesDirectory;
    for (char c : part) {
      const bool wildcard = c == '*' || c == '?';
      if (c == '\0' || c == ':' || (wildcard && !(allowWildcards && last))) {
        if (!last) noSuchDirectory(dosPath);
        badName(dosPath);
      }
    }
  }
  return result;
}

DosPathMapper::DosPathMapper(fs::path currentDirectory)
    : currentDirectory_(std::move(currentDirectory)) {}

DosPathMapper::DosPathMapper(fs::path currentDirectory, DirectoryNames& names)
    : currentDirectory_(std::move(currentDirectory)), names_(&names) {}

std::optional<std::string> DosPathMapper::findEntry(const fs::path& directory,
                                                    std::string_view name) const {
  if (names_ == nullptr) return findEntryIgnoringCase(directory, name);
  return names_->find(directory.native(), name);
}

fs::path DosPathMapper::driveRoot(char drive) const {
  const std::string below = driveRootBelow(drive);
  return below.empty() ? currentDirectory_ : currentDirectory_ / below;
}

std::string DosPathMapper::driveRootBelow(char drive) const {
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  std::optional<std::string> devices = findEntry(currentDirectory_, "dosdevices");
  if (devices && isDirectory(currentDirectory_ / *devices)) {
    const std::string entry{lowerAscii(drive), ':'};
    if (std::optional<std::string> found = findEntry(currentDirectory_ / *devices, entry)) {
      if (isDirectory(currentDirectory_ / *devices / *found)) return *devices + "/" + *found;
      throw DosError(ErrorCode::kDiskNotReady, std::string{drive, ':'});
    }
  }
  if (drive == 'C') return {};
  throw DosError(ErrorCode::kDiskNotReady, std::string{drive, ':'});
}

HostLocation DosPathMapper::resolve(std::string_view dosPath, bool allowWildcards) const {
  const DosPath parsed = parseDosPath(dosPath, allowWildcards);
  const fs::path root = driveRoot(parsed.drive);

  // Host names of the directories below the root, built component by component.
  std::vector<std::string> stack;
  auto here = [&] {
    fs::path path = root;
    for (const std::string& name : stack) path /= name;
    return path;
  };

  const std::size_t count = parsed.components.size();
  const std::size_t directories = parsed.namesDirectory ? count : (count == 0 ? 0 : count - 1);
  for (std::size_t i = 0; i < directories; ++i) {
    const std::string& part = parsed.components[i];
    if (part == ".") continue;
    if (part == "..") {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    const std::string name = hostNameOf(part);
    std::optional<std::string> found = findEntry(here(), name);
    if (!found || !isDirectory(here() / *found)) {
      throw DosError(ErrorCode::kPathNotFound, std::string(dosPath));
    }
    stack.push_back(*found);
  }

  HostLocation location;
  if (directories == count) {
    location.directory = here();
    location.exists = true;
    return location;
  }
  const std::string& last = parsed.components.back();
  if (last == "." || last == "..") {
    if (last == ".." && !stack.empty()) stack.pop_back();
    location.directory = here();
    location.exists = true;
    return location;
  }
  location.directory = here();
  const std::string name = hostNameOf(last);
  if (std::optional<std::string> found = findEntry(location.directory, name)) {
    location.name = *found;
    location.exists = true;
  } else {
    location.name = name;
  }
  return location;
}

std::optional<ExactSpelling> exactSpellingOf(std::string_view dosPath) {
  const DosPath parsed = parseDosPath(dosPath);
  if (parsed.namesDirectory || parsed.components.empty()) return std::nullopt;
  ExactSpelling spelling{parsed.drive, {}};
  for (const std::string& part : parsed.components) {
    if (part == "." || part == "..") return std::nullopt;
    if (!spelling.below.empty()) spelling.below += '/';
    spelling.below += hostNameOf(part);
  }
  return spelling;
}

std::string hostNameOf(std::string_view dosName) {
  std::string name;
  name.reserve(dosName.size());
  for (char c : dosName) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      name.push_back(c);
    } else {
      name += utf8Of(cp437ToUnicode(byte));
    }
  }
  return name;
}

std::optional<std::string> findEntryIgnoringCase(const fs::path& directory, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (entryExists(directory / std::string(name))) return std::string(name);
  // Unreadable or missing: only the exact name could have been found.
  return DirectoryNames().find(directory.string(), name);
}

bool matchesDosPattern(std::string_view pattern, std::string_view name) {
  // Iterative glob with backtracking to the last "*".
  auto glob = [](std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
      if (pi < p.size() && (p[pi] == '?' || lowerAscii(p[pi]) == lowerAscii(n[ni]))) {
        ++pi;
        ++ni;
      } else if (pi < p.size() && p[pi] == '*') {
        starP = pi++;
        starN = ni;
      } else if (starP != std::string_view::npos) {
        pi = starP + 1;
        ni = ++starN;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
  };
  if (glob(pattern, name)) return true;
  // "NAME.*" also stands for "NAME" without an extension.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return glob(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

ErrorCode errorCodeOfErrno(int errnum, ErrorCode missing) {
  switch (errnum) {
    case ENOENT:
      return missing;
    case ENOTDIR:
    case ELOOP:
      return ErrorCode::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
      return ErrorCode::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorCode::kDiskFull;
    case ENAMETOOLONG:
    case EILSEQ:
      return ErrorCode::kBadFileName;
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
      return ErrorCode::kDiskNotReady;
    default:
      return ErrorCode::kDeviceIoError;
  }
}

}  // namespace acdir
