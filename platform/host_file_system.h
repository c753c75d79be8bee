// The DOS file system realised on the host's own file system.
//
// Drive letters map to host directories through the folder `dosdevices/` in the current
// directory (entries "a:" to "z:", directories or symlinks to directories); without a "c:" entry
// drive C: is the current directory itself. C: is the current drive, and its current directory
// is its root. Existing names are found without regard to letter case; new files are created
// with the name as spelled. See platform/dos_path.h for the path rules.
//
// Host failures are thrown as DosError: 71 unmapped drive, 76 missing directory, 70 permission
// or read-only, 61 disk full or short write, 53 missing file where one must exist, 64 a name the
// host cannot hold. A directory named where a file is needed gives 70, as DOS itself answers
// "access denied" when a directory is opened as a file; so does a FIFO, socket or device, which
// is opened without blocking and refused, so that no open or read waits on it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace acdir {

class HostFileSystem : public FileSystem {
 public:
  // `currentDirectory` is the process's current directory as the DOS world sees it; the program
  // passes std::filesystem::current_path(), tests a temporary directory.
  explicit HostFileSystem(std::filesystem::path currentDirectory);

  bool exists(const std::string& dosPath) override;
  std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                          std::size_t recordLength) override;
  std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                std::size_t recordLength) override;
  void removeMatching(const std::string& dosPattern) override;
  std::string readText(const std::string& dosPath) override;
  void writeText(const std::string& dosPath, const std::string& content) override;
  char currentDrive() override { return 'C'; }
  std::optional<std::string> hostPathOf(const std::string& dosPath) override;

  const std::filesystem::path& currentDirectory() const { return currentDirectory_; }

 private:
  std::unique_ptr<RecordFile> open(const std::string& dosPath, std::size_t recordLength,
                                   bool writable);

  std::filesystem::path currentDirectory_;
};

}  // namespace acdir
