// The DOS file system realised on Windows' own file system (the Windows build's HostFileSystem;
// platform/host_file_system.h names it).
//
// Two ways to see the paths:
// - HostFileSystem() is the process's own file system, as the program uses it: a DOS path is a
//   Windows path, so "C:\NV\AIRCRAFT\" is that folder of drive C:, a UNC path
//   ("\\SERVER\SHARE\NV\") names a share, and a path without a drive is taken from the
//   process's current directory.
// - HostFileSystem(directory) is a directory seen as drive C:, as the Linux build sees its
//   current directory (the tools open a database this way, the tests their temporary
//   directories): drives come from the folder `dosdevices` there (entries "a" to "z": Windows names
//   hold no colon), drive
//   C: is the directory itself unless "c:" maps it, any other drive is not ready (71), and ".."
//   never leaves a drive's root.
// Names match without regard to letter case as Windows matches them. Bytes 128 to 255 of a name
// are code page 437 and become their Unicode glyphs.
//
// Every file is opened sharing reading, writing and deleting with other programs, so that other
// desks read and write the directory meanwhile. A record file is flushed to the disk when it is
// closed after a write. Failures are thrown as DosError with the codes of
// platform/file_system.h; a device or a directory where a file is needed gives 70.
//
// lockFile takes the two lock bytes of platform/range_lock.h with LockFileEx (the gate, then
// the database byte; shared or exclusive), so that Windows and Linux copies of the program
// exclude each other on one share: the server holds both kinds of lock on the same bytes. A lock
// another program holds is tried again on the clock until the time limit (see lockByte).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace acdir {

class HostFileSystem : public FileSystem {
 public:
  // The process's own file system, with native paths.
  HostFileSystem();
  // `currentDirectory` as drive C: (see above).
  explicit HostFileSystem(std::filesystem::path currentDirectory);
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  bool exists(const std::string& dosPath) override;
  std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                          std::size_t recordLength) override;
  std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                std::size_t recordLength) override;
  void removeMatching(const std::string& dosPattern) override;
  std::optional<std::vector<std::string>> namesMatching(const std::string& dosPattern) override;
  std::string readText(const std::string& dosPath) override;
  void writeText(const std::string& dosPath, const std::string& content) override;
  void writeCopy(const std::string& originalDosPath, const std::string& dosPath,
                 const std::string& content) override;
  char currentDrive() override;
  std::optional<std::string> hostPathOf(const std::string& dosPath) override;
  LockResult lockFile(const std::string& dosPath, LockMode mode,
                      std::chrono::milliseconds limit) override;

  const std::filesystem::path& currentDirectory() const { return currentDirectory_; }

  // The Windows path of a DOS path. `namesDirectory` tells whether the path ends in a backslash
  // (or has no name after its drive). Throws DosError 71, 76 or 64 as the path rules say.
  std::wstring windowsPathOf(const std::string& dosPath, bool allowWildcards,
                             bool& namesDirectory) const;

 private:
  std::unique_ptr<RecordFile> open(const std::string& dosPath, std::size_t recordLength,
                                   bool writable);
  std::optional<std::vector<std::pair<std::wstring, bool>>> listMatching(
      const std::string& dosPattern, std::wstring& folder) const;

  std::filesystem::path currentDirectory_;
  bool native_ = false;  // Windows paths as they are, not drives mapped from the directory
};

}  // namespace acdir
