// A test-only FileSystem decorator for the crash tests: it ends the process with SIGKILL just
// before the Nth record or text write made through it, so a test can prove what a crash at each
// write leaves on disk (everything written before that write, nothing of it).
//
// Only the test builds of the program and the tools (tests/reliability/kill_at_write_*.cpp) put
// it in front of their host files, and only when the environment variable
// ACDIR_TEST_KILL_AT_WRITE holds a whole number from 1 up; the shipped programs never link it.
// Reads, opens, closes, removals and printer output are not counted.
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

// A KillAtWriteFileSystem for ACDIR_TEST_KILL_AT_WRITE, or nothing when it is not set.
FilesInFront killAtWriteInFront();

}  // namespace acdir
