// The crash tests' kill switch: record files wrapped so that their writes count, and the
// variable that turns it on.
#include "testkit/kill_at_write.h"

#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>

#include "platform/stop_signals.h"

namespace acdir {
namespace {

// Counts writes made through a wrapped file system and ends or pauses the process just before a
// chosen one. The environment picks the number and the action; killAtWriteInFront turns that into
// a wrapper around the real files. Record files opened through the wrapper come back wrapped too,
// and each of their writes reports to the owner first, so one counter runs across all files, text
// writes and whole replacements. Everything else passes straight on.
class KillAtWriteRecordFile : public RecordFile {
 public:
  KillAtWriteRecordFile(KillAtWriteFileSystem& owner, std::unique_ptr<RecordFile> inner)
      : owner_(owner), inner_(std::move(inner)) {}

  std::size_t recordLength() const override { return inner_->recordLength(); }
  void read(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    inner_->read(recordNumber, out);
  }
  std::size_t readSpan(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
    return inner_->readSpan(recordNumber, out);
  }
  void write(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    owner_.beforeWrite();
    inner_->write(recordNumber, data);
  }
  void writeSpan(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
    // A span counts as one write however many records it covers, so a kill falls before the whole
    // span and not between its records.
    owner_.beforeWrite();
    inner_->writeSpan(recordNumber, data);
  }
  void close() override { inner_->close(); }
  std::uint64_t size() override { return inner_->size(); }

 private:
  // Held by reference, because the count lives in the file system; that object must outlive every
  // record file it opened.
  KillAtWriteFileSystem& owner_;
  std::unique_ptr<RecordFile> inner_;
};

}  // namespace

std::unique_ptr<RecordFile> KillAtWriteFileSystem::openRecords(const std::string& dosPath,
                                                               std::size_t recordLength) {
  return std::make_unique<KillAtWriteRecordFile>(*this, inner().openRecords(dosPath, recordLength));
}

std::unique_ptr<RecordFile> KillAtWriteFileSystem::openRecordsToRead(const std::string& dosPath,
                                                                     std::size_t recordLength) {
  return std::make_unique<KillAtWriteRecordFile>(*this,
                                                 inner().openRecordsToRead(dosPath, recordLength));
}

void KillAtWriteFileSystem::writeText(const std::string& dosPath, const std::string& content) {
  beforeWrite();
  inner().writeText(dosPath, content);
}

std::unique_ptr<FileLock> KillAtWriteFileSystem::replaceWhole(const std::string& dosPath,
                                                              const std::string& content,
                                                              bool locked) {
  beforeWrite();
  return inner().replaceWhole(dosPath, content, locked);
}

void KillAtWriteFileSystem::beforeWrite() {
  // Equality, not "at least": with N = 3 the third write triggers, and a process let go after a
  // stop runs on through writes 4, 5 and later without stopping again.
  if (++writes_ != killAt_) return;
  if (stop_) {
    pauseThisProcess();
  } else {
    killThisProcess();
  }
}

namespace {

// Takes decimal digits only: a sign, a space or a letter anywhere gives nothing, while leading
// zeros pass, so "007" is 7.
std::optional<std::int64_t> wholeNumberIn(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::int64_t n = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    // The bound is tested before the multiplication, so n never grows past 10,000,000,009 and
    // cannot overflow 64 bits.
    if (*c < '0' || *c > '9' || n > 1'000'000'000) return std::nullopt;
    n = n * 10 + (*c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

}  // namespace

std::optional<std::int64_t> killAtWriteFromEnvironment() {
  return wholeNumberIn(kKillAtWriteVariable);
}

std::optional<std::int64_t> stopAtWriteFromEnvironment() {
  return wholeNumberIn(kStopAtWriteVariable);
}

FilesInFront killAtWriteInFront() {
  // The variables are read when the returned function runs, not when it is made. A usable kill
  // number wins over a stop number; an unusable one counts as unset, and the stop variable is then
  // tried.
  return [](FileSystem& behind) -> std::unique_ptr<FileSystem> {
    if (const std::optional<std::int64_t> killAt = killAtWriteFromEnvironment()) {
      return std::make_unique<KillAtWriteFileSystem>(behind, *killAt);
    }
    if (const std::optional<std::int64_t> stopAt = stopAtWriteFromEnvironment()) {
      return std::make_unique<KillAtWriteFileSystem>(behind, *stopAt, true);
    }
    return nullptr;
  };
}

}  // namespace acdir
