// A FileSystem that hands every operation to another one. Decorators (fault injection, logging)
// derive from it and override only the operations they change. FilesInFront is how a program's
// entry point is handed such a decorator for its host files (tests count or cut its requests).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace acdir {

// Makes a file system to put in front of `behind`, or hands back nothing to leave it bare.
using FilesInFront = std::function<std::unique_ptr<FileSystem>(FileSystem& behind)>;

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  bool exists(const std::string& dosPath) override { return inner_.exists(dosPath); }
  std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                          std::size_t recordLength) override {
    return inner_.openRecords(dosPath, recordLength);
  }
  std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                std::size_t recordLength) override {
    return inner_.openRecordsToRead(dosPath, recordLength);
  }
  void removeMatching(const std::string& dosPattern) override { inner_.removeMatching(dosPattern); }
  std::optional<std::vector<std::string>> namesMatching(const std::string& dosPattern) override {
    return inner_.namesMatching(dosPattern);
  }
  std::string readText(const std::string& dosPath) override { return inner_.readText(dosPath); }
  void writeText(const std::string& dosPath, const std::string& content) override {
    inner_.writeText(dosPath, content);
  }
  void writeCopy(const std::string& originalDosPath, const std::string& dosPath,
                 const std::string& content) override {
    inner_.writeCopy(originalDosPath, dosPath, content);
  }
  std::unique_ptr<FileLock> replaceWhole(const std::string& dosPath, const std::string& content,
                                         bool locked) override {
    return inner_.replaceWhole(dosPath, content, locked);
  }
  char currentDrive() override { return inner_.currentDrive(); }
  std::optional<std::string> hostPathOf(const std::string& dosPath) override {
    return inner_.hostPathOf(dosPath);
  }
  LockResult lockFile(const std::string& dosPath, LockMode mode,
                      std::chrono::milliseconds limit) override {
    return inner_.lockFile(dosPath, mode, limit);
  }

 protected:
  FileSystem& inner() { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace acdir
