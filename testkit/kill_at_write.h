// A test-only FileSystem decorator for the crash tests: it ends the process with SIGKILL just
// before the Nth record or text write made through it, so a test can prove what a crash at each
// write leaves on disk (everything written before that write, nothing of it).
//
// Its twin stops the process with SIGSTOP there instead (ACDIR_TEST_STOP_AT_WRITE=N), so that a
// test can start another program while this one stands at a chosen write, and then let it go on
// (SIGCONT): overlaps made by construction, not by timing.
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
inline constexpr const char* kStopAtWriteVariable = "ACDIR_TEST_STOP_AT_WRITE";

class KillAtWriteFileSystem : public ForwardingFileSystem {
 public:
  // `killAt` counts from 1: 1 kills before the first write. With `stop`, the process is stopped
  // there instead (pauseThisProcess) and goes on when it is let go.
  KillAtWriteFileSystem(FileSystem& inner, std::int64_t killAt, bool stop = false)
      : ForwardingFileSystem(inner), killAt_(killAt), stop_(stop) {}

  std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                          std::size_t recordLength) override;
  std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                std::size_t recordLength) override;
  void writeText(const std::string& dosPath, const std::string& content) override;
  // One write: a kill before it leaves the file as it was.
  std::unique_ptr<FileLock> replaceWhole(const std::string& dosPath, const std::string& content,
                                         bool locked) override;

  // Counts one write; kills (or stops) the process when it is the chosen one.
  void beforeWrite();

 private:
  std::int64_t killAt_;
  bool stop_;
  std::int64_t writes_ = 0;
};

// The N of ACDIR_TEST_KILL_AT_WRITE; nothing when the variable is unset or holds anything but
// a whole number from 1 up.
std::optional<std::int64_t> killAtWriteFromEnvironment();
// The same for ACDIR_TEST_STOP_AT_WRITE.
std::optional<std::int64_t> stopAtWriteFromEnvironment();

// A KillAtWriteFileSystem for ACDIR_TEST_KILL_AT_WRITE (SIGKILL), else for
// ACDIR_TEST_STOP_AT_WRITE (SIGSTOP), or nothing when neither is set.
FilesInFront killAtWriteInFront();

}  // namespace acdir
