// A test-only FileSystem decorator for the crash tests: it ends the process with SIGKILL just
// before the Nth record or text write made through it, so a test can prove what a crash at each
// write leaves on disk (everything written before that write, nothing of it).
//
// The program puts it in front of the host files only when the environment variable
// ACDIR_TEST_KILL_AT_WRITE holds a whole number from 1 up; in every other run it is not there
// and nothing of it runs. Reads, opens, closes, removals and printer output are not counted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/forwarding_file_system.h"

namespace acdir {

inline constexpr const char* kKillAtWriteVariable = "ACDIR_TEST_KILL_AT_WRITE";

class KillAtWriteFileSystem : public ForwardingFileSystem {
 public:
  // `killAt` counts from 1: 1 kills before the first write.
  KillAtWriteFileSystem(FileSystem& inner, std::int64_t killAt)
      : ForwardingFileSystem(inner), killAt_(killAt) {}

  std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                          std::size_t recordLength) override;
  std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                std::size_t recordLength) override;
  void writeText(const std::string& dosPath, const std::string& content) override;

  // Counts one write; raises SIGKILL when it is the chosen one.
  void beforeWrite();

 private:
  std::int64_t killAt_;
  std::int64_t writes_ = 0;
};

// The N of ACDIR_TEST_KILL_AT_WRITE; nothing when the variable is unset or holds anything but
// a whole number from 1 up.
std::optional<std::int64_t> killAtWriteFromEnvironment();

}  // namespace acdir
