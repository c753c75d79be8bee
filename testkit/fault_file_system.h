// A FileSystem decorator for tests that injects host failures, so that the error paths of the
// layers above can be proven: fail the Nth operation once or from then on, a disk that fills
// after so many bytes, and a short write.
//
// Counted operations, in call order: openRecords and openRecordsToRead, RecordFile::read and
// readSpan, RecordFile::write and writeSpan, RecordFile::size, RecordFile::close, removeMatching,
// readText, writeText, replaceWhole, writeCopy. exists, currentDrive and hostPathOf are never
// counted and never fail (the interface says they do not throw). lockFile is neither counted nor in
// log(), so that the counts and the log of the file work stay those of an unlocked run: locks have
// a log of their own (lockLog), and their answer is chosen with answerLocks. A failed operation
// does nothing, except a failed close, which still closes the file (the handle is gone either way,
// as on the host).
//
// Record files and locks handed out must not outlive the FaultFileSystem.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error_code.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"

namespace acdir {

class FaultFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // The `n`th counted operation from now (1 = the next one) throws DosError(code); with
  // `forever`, that one and every later counted operation do.
  void failOperation(int n, ErrorCode code, bool forever = false);
  // The disk has room for `n` more bytes: the record or text write that would pass the limit
  // writes what still fits and throws 61 (disk full), and so does every later one that needs
  // room. As on a real disk, rewriting bytes a record file already holds needs no room.
  void failWritesAfterBytes(std::uint64_t n);
  // The record or text write after the next `skipWrites` ones writes only its first `bytes`
  // bytes, then throws 61.
  void failNextWriteShort(std::size_t bytes, int skipWrites = 0);
  // Every lockFile from now on answers `status` without asking the inner file system (kHeld
  // grants a lock that holds nothing), until clearFaults.
  void answerLocks(LockResult::Status status);
  // Calls `hook` with each counted operation's log line just before it is carried out, so a
  // test can look at the files from outside at every step (another program's lock, say).
  void onOperation(std::function<void(const std::string& what)> hook) { hook_ = std::move(hook); }
  // Removes every fault set up so far.
  void clearFaults();

  // Counted operations since construction.
  int operationCount() const { return count_; }
  // Bytes written by record and text writes since construction.
  std::uint64_t bytesWritten() const { return bytesWritten_; }
  // One line per counted operation: "open C:\X.DAT" (either open), "read 3", "read 1+4096" (a
  // span of 4096 bytes from record 1), "write 3", "write 3+472" (a span of 472 bytes), "size",
  // "close", "remove *.IDX", "readText X", "writeText X", "replace X+19998"; a failed one ends
  // in " !<code>".
  const std::vector<std::string>& log() const { return log_; }
  // One line per lock taken or let go, with the count of operations before it: "lock shared X
  // at 3" or "lock exclusive X at 3" (with " timed out", " no file" or " unsupported" after the
  // count when not held), "unlock X at 9".
  const std::vector<std::string>& lockLog() const { return lockLog_; }
  // Forgets the log so far (the counts go on).
  void clearLog() {
    log_.clear();
    lockLog_.clear();
  }

  std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                          std::size_t recordLength) override;
  std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                std::size_t recordLength) override;
  void removeMatching(const std::string& dosPattern) override;
  std::string readText(const std::string& dosPath) override;
  void writeText(const std::string& dosPath, const std::string& content) override;
  LockResult lockFile(const std::string& dosPath, LockMode mode,
                      std::chrono::milliseconds limit) override;
  // Counted as "replace X+N" (N bytes); a write fault leaves the file as it was (whole or not at
  // all). The lock it returns is logged as "lock exclusive X at N" (and its release) in lockLog.
  std::unique_ptr<FileLock> replaceWhole(const std::string& dosPath, const std::string& content,
                                         bool locked) override;
  // Counted as "writeCopy X"; a write fault leaves no copy (it is written whole or not at all).
  void writeCopy(const std::string& originalDosPath, const std::string& dosPath,
                 const std::string& content) override;

 private:
  friend class FaultRecordFile;
  friend class FaultFileLock;
  struct WriteAllowance {
    std::size_t bytes;  // how many bytes may go down
    bool fails;         // whether the write then fails with 61
  };
  void logLock(std::string what);
  // Counts one operation and throws when it is the one to fail.
  void countOperation(std::string what);
  // `inPlace`: how many of the first bytes rewrite bytes the file holds already.
  WriteAllowance allowWrite(std::size_t length, std::size_t inPlace);
  // Puts down what the allowance lets through with `put`, then throws 61 if it fails.
  template <typename Put>
  void guardedWrite(std::size_t length, std::size_t inPlace, Put&& put);

  int count_ = 0;
  std::uint64_t bytesWritten_ = 0;
  std::uint64_t bytesGrown_ = 0;  // the written bytes that needed room
  std::vector<std::string> log_;
  std::vector<std::string> lockLog_;

  std::optional<int> failAt_;  // absolute operation number
  ErrorCode failCode_ = ErrorCode::kNone;
  bool failForever_ = false;
  std::optional<std::uint64_t> writeLimit_;  // absolute count of bytes that need room
  std::optional<std::size_t> shortWrite_;
  int shortWriteSkips_ = 0;
  std::optional<LockResult::Status> lockAnswer_;
  std::function<void(const std::string&)> hook_;
};

}  // namespace acdir
