// The fault-injecting FileSystem: counts operations, fails the chosen one, limits the bytes
// written, and cuts a write short. Record files are wrapped so that their operations count too.
#include "testkit/fault_file_system.h"

#include <algorithm>
#include <utility>

namespace acdir {

class FaultRecordFile : public RecordFile {
 public:
  FaultRecordFile(FaultFileSystem& owner, std::unique_ptr<RecordFile> inner)
      : owner_(owner), inner_(std::move(inner)) {}

  std::size_t recordLength() const override { return inner_->recordLength(); }

  void read(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    owner_.countOperation("read " + std::to_string(recordNumber));
    inner_->read(recordNumber, out);
  }

  std::size_t readSpan(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    owner_.countOperation("read " + std::to_string(recordNumber) + "+" +
                          std::to_string(out.size()));
    return inner_->readSpan(recordNumber, out);
  }

  void write(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    owner_.countOperation("write " + std::to_string(recordNumber));
    guardedWrite(recordNumber, data,
                 [&](std::span<const std::uint8_t> bytes) { inner_->write(recordNumber, bytes); });
  }

  void writeSpan(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    owner_.countOperation("write " + std::to_string(recordNumber) + "+" +
                          std::to_string(data.size()));
    guardedWrite(recordNumber, data, [&](std::span<const std::uint8_t> bytes) {
      inner_->writeSpan(recordNumber, bytes);
    });
  }

  void close() override {
    try {
      owner_.countOperation("close");
    } catch (const DosError&) {
      inner_->close();  // the handle is gone even when closing reports a failure
      throw;
    }
    inner_->close();
  }

  std::uint64_t size() override {
    owner_.countOperation("size");
    return inner_->size();
  }

 private:
  // Writes `data` at record `recordNumber` through `put` as far as the disk's room and a short
  // write allow it.
  template <typename Put>
  void guardedWrite(std::int64_t recordNumber, std::span<const std::uint8_t> data, Put&& put) {
    const std::uint64_t size = inner_->size();
    const std::uint64_t offset =
        static_cast<std::uint64_t>(std::max<std::int64_t>(recordNumber - 1, 0)) * recordLength();
    const std::size_t inPlace =
        offset < size
            ? static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), size - offset))
            : 0;
    owner_.guardedWrite(data.size(), inPlace, [&](std::size_t bytes) {
      if (bytes > 0) put(data.first(bytes));
    });
  }

  FaultFileSystem& owner_;
  std::unique_ptr<RecordFile> inner_;
};

// A held lock whose release is logged.
class FaultFileLock : public FileLock {
 public:
  FaultFileLock(FaultFileSystem& owner, std::string path, std::unique_ptr<FileLock> inner)
      : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}
  ~FaultFileLock() override {
    inner_.reset();
    owner_.logLock("unlock " + path_);
  }
  FaultFileLock(const FaultFileLock&) = delete;
  FaultFileLock& operator=(const FaultFileLock&) = delete;

 private:
  FaultFileSystem& owner_;
  std::string path_;
  std::unique_ptr<FileLock> inner_;
};

void FaultFileSystem::logLock(std::string what) {
  lockLog_.push_back(std::move(what) + " at " + std::to_string(count_));
}

void FaultFileSystem::answerLocks(LockResult::Status status) {
  lockAnswer_ = status;
}

LockResult FaultFileSystem::lockFile(const std::string& dosPath, LockMode mode,
                                     std::chrono::milliseconds limit) {
  LockResult result;
  if (lockAnswer_) {
    result.status = *lockAnswer_;
    if (result.status == LockResult::Status::kUnsupported ||
        result.status == LockResult::Status::kFailed) {
      result.detail = "injected";
    }
  } else {
    result = inner().lockFile(dosPath, mode, limit);
  }
  std::string line =
      std::string(mode == LockMode::kShared ? "lock shared " : "lock exclusive ") + dosPath;
  logLock(line);
  switch (result.status) {
    case LockResult::Status::kHeld:
      result.lock = std::make_unique<FaultFileLock>(*this, dosPath, std::move(result.lock));
      break;
    case LockResult::Status::kTimedOut:
      lockLog_.back() += " timed out";
      break;
    case LockResult::Status::kNoFile:
      lockLog_.back() += " no file";
      break;
    case LockResult::Status::kUnsupported:
      lockLog_.back() += " unsupported";
      break;
    case LockResult::Status::kFailed:
      lockLog_.back() += " failed";
      break;
  }
  return result;
}

void FaultFileSystem::failOperation(int n, ErrorCode code, bool forever) {
  failAt_ = count_ + std::max(n, 1);
  failCode_ = code;
  failForever_ = forever;
}

void FaultFileSystem::failWritesAfterBytes(std::uint64_t n) {
  writeLimit_ = bytesGrown_ + n;
}

void FaultFileSystem::failNextWriteShort(std::size_t bytes, int skipWrites) {
  shortWrite_ = bytes;
  shortWriteSkips_ = std::max(skipWrites, 0);
}

void FaultFileSystem::clearFaults() {
  failAt_.reset();
  failForever_ = false;
  writeLimit_.reset();
  shortWrite_.reset();
  shortWriteSkips_ = 0;
  lockAnswer_.reset();
}

void FaultFileSystem::countOperation(std::string what) {
  if (hook_) hook_(what);
  ++count_;
  log_.push_back(std::move(what));
  if (!failAt_ || count_ < *failAt_) return;
  const ErrorCode code = failCode_;
  if (!failForever_) failAt_.reset();
  log_.back() += " !" + std::to_string(static_cast<int>(code));
  throw DosError(code, "injected fault");
}

FaultFileSystem::WriteAllowance FaultFileSystem::allowWrite(std::size_t length,
                                                            std::size_t inPlace) {
  if (shortWrite_ && shortWriteSkips_-- == 0) {
    const std::size_t bytes = std::min(*shortWrite_, length);
    shortWrite_.reset();
    return {bytes, true};
  }
  if (writeLimit_) {
    const std::uint64_t room = *writeLimit_ > bytesGrown_ ? *writeLimit_ - bytesGrown_ : 0;
    if (length - inPlace > room) return {inPlace + static_cast<std::size_t>(room), true};
  }
  return {length, false};
}

template <typename Put>
void FaultFileSystem::guardedWrite(std::size_t length, std::size_t inPlace, Put&& put) {
  const WriteAllowance allowance = allowWrite(length, inPlace);
  put(allowance.bytes);
  bytesWritten_ += allowance.bytes;
  bytesGrown_ += allowance.bytes > inPlace ? allowance.bytes - inPlace : 0;
  if (allowance.fails) {
    log_.back() += " !61";
    throw DosError(ErrorCode::kDiskFull, "injected disk full");
  }
}

std::unique_ptr<RecordFile> FaultFileSystem::openRecords(const std::string& dosPath,
                                                         std::size_t recordLength) {
  countOperation("open " + dosPath);
  return std::make_unique<FaultRecordFile>(*this, inner().openRecords(dosPath, recordLength));
}

std::unique_ptr<RecordFile> FaultFileSystem::openRecordsToRead(const std::string& dosPath,
                                                               std::size_t recordLength) {
  countOperation("open " + dosPath);  // logged as any open: what it opens is what matters
  return std::make_unique<FaultRecordFile>(*this, inner().openRecordsToRead(dosPath, recordLength));
}

void FaultFileSystem::removeMatching(const std::string& dosPattern) {
  countOperation("remove " + dosPattern);
  inner().removeMatching(dosPattern);
}

std::string FaultFileSystem::readText(const std::string& dosPath) {
  countOperation("readText " + dosPath);
  return inner().readText(dosPath);
}

void FaultFileSystem::writeText(const std::string& dosPath, const std::string& content) {
  countOperation("writeText " + dosPath);
  guardedWrite(content.size(), 0,
               [&](std::size_t bytes) { inner().writeText(dosPath, content.substr(0, bytes)); });
}

std::unique_ptr<FileLock> FaultFileSystem::replaceWhole(const std::string& dosPath,
                                                        const std::string& content, bool locked) {
  countOperation("replace " + dosPath + "+" + std::to_string(content.size()));
  std::unique_ptr<FileLock> lock;
  guardedWrite(content.size(), 0, [&](std::size_t bytes) {
    if (bytes == content.size()) lock = inner().replaceWhole(dosPath, content, locked);
  });
  if (!lock) return lock;
  logLock("lock exclusive " + dosPath);
  return std::make_unique<FaultFileLock>(*this, dosPath, std::move(lock));
}

void FaultFileSystem::writeCopy(const std::string& originalDosPath, const std::string& dosPath,
                                const std::string& content) {
  countOperation("writeCopy " + dosPath);
  guardedWrite(content.size(), 0, [&](std::size_t bytes) {
    if (bytes == content.size()) inner().writeCopy(originalDosPath, dosPath, content);
  });
}

}  // namespace acdir
