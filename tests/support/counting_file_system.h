// A FileSystem decorator for tests that counts the requests a network file system would have to
// send for what the layers above ask of it: stat, open, read, write, fsync, close, lock and
// directory reads. Counts are deterministic, so request budgets are asserted on them (times are
// not).
//
// How each operation counts:
//   exists, hostPathOf, RecordFile::size            1 stat
//   openRecords, openRecordsToRead                  1 open
//   RecordFile::read, readSpan, write, writeSpan    1 read / 1 write per kLargestRequest bytes
//                                                   (at least 1)
//   RecordFile::close                               1 fsync when the file was written through
//                                                   this handle, then 1 close; a handle
//                                                   destroyed unclosed counts its close there
//   readText                                        1 open, its reads, 1 close
//   writeText                                       1 open, its writes, 1 fsync, 1 close
//   removeMatching, namesMatching                   1 directory read
//   replaceWhole                                    1 stat, 1 open, its writes, 1 fsync, a
//                                                   lock when asked, 1 rename (counted as a
//                                                   stat), 1 close
//   lockFile                                        1 lock; releasing a held lock 1 more
// The host file system's own bookkeeping below this interface (path lookups, directory stamps,
// the descriptor a lock is held on) is not seen here; the share benchmark (bench/) counts what
// really goes over the wire.
//
// Record files handed out must not outlive the CountingFileSystem.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "platform/forwarding_file_system.h"

namespace acdir::testing {

struct RequestCounts {
  int stat = 0;
  int open = 0;
  int read = 0;
  int write = 0;
  int fsync = 0;
  int close = 0;
  int lock = 0;
  int directoryRead = 0;

  int total() const { return stat + open + read + write + fsync + close + lock + directoryRead; }
};

inline std::ostream& operator<<(std::ostream& out, const RequestCounts& c) {
  return out << c.total() << " requests (stat " << c.stat << ", open " << c.open << ", read "
             << c.read << ", write " << c.write << ", fsync " << c.fsync << ", close " << c.close
             << ", lock " << c.lock << ", directory reads " << c.directoryRead << ")";
}

class CountingFileSystem : public ForwardingFileSystem {
 public:
  // The most bytes one read or write request carries (a common rsize/wsize of a share).
  static constexpr std::size_t kLargestRequest = std::size_t{1} << 20;

  explicit CountingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  const RequestCounts& counts() const { return counts_; }
  // Starts counting afresh.
  void reset() { counts_ = {}; }

  bool exists(const std::string& dosPath) override {
    ++counts_.stat;
    return inner().exists(dosPath);
  }
  std::unique_ptr<RecordFile> openRecords(const std::string& dosPath,
                                          std::size_t recordLength) override {
    ++counts_.open;
    return wrap(inner().openRecords(dosPath, recordLength));
  }
  std::unique_ptr<RecordFile> openRecordsToRead(const std::string& dosPath,
                                                std::size_t recordLength) override {
    ++counts_.open;
    return wrap(inner().openRecordsToRead(dosPath, recordLength));
  }
  void removeMatching(const std::string& dosPattern) override {
    ++counts_.directoryRead;
    inner().removeMatching(dosPattern);
  }
  std::optional<std::vector<std::string>> namesMatching(const std::string& dosPattern) override {
    ++counts_.directoryRead;
    return inner().namesMatching(dosPattern);
  }
  std::string readText(const std::string& dosPath) override {
    ++counts_.open;
    struct Closed {
      RequestCounts& c;
      ~Closed() { ++c.close; }
    } closed{counts_};
    std::string text = inner().readText(dosPath);
    counts_.read += requestsFor(text.size());
    return text;
  }
  void writeText(const std::string& dosPath, const std::string& content) override {
    ++counts_.open;
    counts_.write += requestsFor(content.size());
    ++counts_.fsync;
    ++counts_.close;
    inner().writeText(dosPath, content);
  }
  std::optional<std::string> hostPathOf(const std::string& dosPath) override {
    ++counts_.stat;
    return inner().hostPathOf(dosPath);
  }

  LockResult lockFile(const std::string& dosPath, LockMode mode,
                      std::chrono::milliseconds limit) override {
    ++counts_.lock;
    LockResult result = inner().lockFile(dosPath, mode, limit);
    if (result.lock) result.lock = std::make_unique<Lock>(counts_, std::move(result.lock));
    return result;
  }

  std::unique_ptr<FileLock> replaceWhole(const std::string& dosPath, const std::string& content,
                                         bool locked) override {
    counts_.stat += 2;
    ++counts_.open;
    counts_.write += requestsFor(content.size());
    ++counts_.fsync;
    ++counts_.close;
    std::unique_ptr<FileLock> lock = inner().replaceWhole(dosPath, content, locked);
    if (!lock) return lock;
    ++counts_.lock;
    return std::make_unique<Lock>(counts_, std::move(lock));
  }

  static int requestsFor(std::size_t bytes) {
    return bytes == 0 ? 1 : static_cast<int>((bytes + kLargestRequest - 1) / kLargestRequest);
  }

 private:
  class File : public RecordFile {
   public:
    File(RequestCounts& counts, std::unique_ptr<RecordFile> inner)
        : counts_(counts), inner_(std::move(inner)) {}
    ~File() override {
      if (!closed_) ++counts_.close;
    }
    std::size_t recordLength() const override { return inner_->recordLength(); }
    void read(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
      counts_.read += requestsFor(out.size());
      inner_->read(recordNumber, out);
    }
    std::size_t readSpan(std::int64_t recordNumber, std::span<std::uint8_t> out) override {
      counts_.read += requestsFor(out.size());
      return inner_->readSpan(recordNumber, out);
    }
    void write(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
      counts_.write += requestsFor(data.size());
      written_ = true;
      inner_->write(recordNumber, data);
    }
    void writeSpan(std::int64_t recordNumber, std::span<const std::uint8_t> data) override {
      counts_.write += requestsFor(data.size());
      written_ = true;
      inner_->writeSpan(recordNumber, data);
    }
    void close() override {
      if (!closed_) {
        if (written_) ++counts_.fsync;
        ++counts_.close;
      }
      closed_ = true;
      inner_->close();
    }
    std::uint64_t size() override {
      ++counts_.stat;
      return inner_->size();
    }

   private:
    RequestCounts& counts_;
    std::unique_ptr<RecordFile> inner_;
    bool written_ = false;
    bool closed_ = false;
  };

  class Lock : public FileLock {
   public:
    Lock(RequestCounts& counts, std::unique_ptr<FileLock> inner)
        : counts_(counts), inner_(std::move(inner)) {}
    ~Lock() override { ++counts_.lock; }

   private:
    RequestCounts& counts_;
    std::unique_ptr<FileLock> inner_;
  };

  std::unique_ptr<RecordFile> wrap(std::unique_ptr<RecordFile> file) {
    return std::make_unique<File>(counts_, std::move(file));
  }

  RequestCounts counts_;
};

}  // namespace acdir::testing
