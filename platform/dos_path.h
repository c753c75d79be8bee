// Mapping of DOS paths onto host paths.
//
// A DOS path is separated by backslashes (or forward slashes, which DOS takes as well) with an
// optional drive letter ("A:" or "a:"); the current
// drive is C:. Drive roots come from the folder `dosdevices/` in the current directory: its
// entries "a:" to "z:" (any letter case) are directories or symlinks to directories. Without a
// "c:" entry drive C: is the current directory itself; any other drive without an entry is not
// ready. The current directory of every drive is its root, so a relative path and a rooted path
// land in the same place.
//
// "." and ".." are taken logically and never leave the drive root (".." at the root stays
// there, as in DOS). Every existing component is matched without regard to letter case,
// preferring an exact match; a missing last component keeps its spelling, so new files are
// created as spelled. Bytes 128 to 255 are code page 437 and become their UTF-8 glyphs on the
// host. A NUL or a colon in a name, or a wildcard where none is allowed, cannot name anything,
// so no path can leave its drive: in a directory part it is a path that is not found (76), like
// a missing directory, and in the last part a bad file name (64).
//
// A mapper given a DirectoryNames finds names through it, so a directory that is unchanged is
// not read again; the answers are the same as without it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_names.h"
#include "platform/error_code.h"

namespace acdir {

// A DOS path taken apart.
struct DosPath {
  char drive = 'C';  // upper case
  bool rooted = false;
  std::vector<std::string> components;  // without empty components, "." and ".." kept
  bool namesDirectory = false;          // empty after the drive, or ends in a backslash
};

// Splits a DOS path at "\\" and "/". A NUL or ":" in a name, or "*" or "?" (allowed only in the
// last component, with `allowWildcards`), throws DosError 76 in a directory component and 64
// in the last one; a drive part that is no letter throws 76.
DosPath parseDosPath(std::string_view dosPath, bool allowWildcards = false);

// Where a DOS path lands on the host.
struct HostLocation {
  std::filesystem::path directory;  // existing host directory that holds the last component
  std::string name;                 // host name of the last component; empty for a directory
  bool exists = false;              // whether `name` exists in `directory` (or the directory)
  std::filesystem::path path() const { return name.empty() ? directory : directory / name; }
};

class DosPathMapper {
 public:
  explicit DosPathMapper(std::filesystem::path currentDirectory);
  // Finds names through `names`, which must outlive the mapper.
  DosPathMapper(std::filesystem::path currentDirectory, DirectoryNames& names);

  // The host directory of a drive root. Throws DosError 71 when the drive is not mapped.
  std::filesystem::path driveRoot(char drive) const;
  // Resolves every directory component (71 unmapped drive, 76 a directory that does not exist
  // or is no directory, 64 a bad name) and looks up the last one without regard to case.
  HostLocation resolve(std::string_view dosPath, bool allowWildcards = false) const;
  // Where driveRoot() lies relative to the current directory: "" for the current directory
  // itself, "dosdevices/a:" (as the entries are spelled) for a mapped drive. Throws as
  // driveRoot().
  std::string driveRootBelow(char drive) const;

  const std::filesystem::path& currentDirectory() const { return currentDirectory_; }

 private:
  std::optional<std::string> findEntry(const std::filesystem::path& directory,
                                       std::string_view name) const;

  std::filesystem::path currentDirectory_;
  DirectoryNames* names_ = nullptr;
};

// A DOS path with every component spelled as given: its drive and the host names of its
// components joined by "/" ("NV/AIRCRAFT/RECORD.IDX"). Since an exact spelling wins at every
// level, the drive root followed by `below` is the path DosPathMapper::resolve() gives whenever
// that path exists, so a stat or an open of it that succeeds needs no further lookup; when it
// fails, resolve() finds the path. Nothing for a path with "." or "..", or for one that names a
// directory (ends in a backslash or has no component). Throws as parseDosPath.
struct ExactSpelling {
  char drive = 'C';
  std::string below;
};
std::optional<ExactSpelling> exactSpellingOf(std::string_view dosPath);

// The host name of one DOS name component (code page 437 bytes 128 to 255 become UTF-8).
std::string hostNameOf(std::string_view dosName);
// The entry of `directory` whose name equals `name` without regard to ASCII letter case; an
// exact match wins, otherwise the first in name order. Empty when there is none.
std::optional<std::string> findEntryIgnoringCase(const std::filesystem::path& directory,
                                                 std::string_view name);
// Whether a host name matches a DOS pattern with "*" (any run) and "?" (one character),
// without regard to case. A pattern ending in ".*" also matches names without an extension,
// so "*.*" matches every name.
bool matchesDosPattern(std::string_view pattern, std::string_view name);

// The error code of a host errno. `missing` is the code for ENOENT, which depends on what was
// missing (53 a file, 76 a directory). Unknown failures give 57 (device I/O error).
ErrorCode errorCodeOfErrno(int errnum, ErrorCode missing = ErrorCode::kFileNotFound);

}  // namespace acdir
