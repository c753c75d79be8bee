// Files in memory for the fuzz targets: the data layer's own readers and writers run on bytes a
// target chose, without a disk. Names are matched exactly; nothing ever fails. MemoryDatabase
// puts the data layer's state on them, with a headless console.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "data/data_state.h"
#include "platform/file_system.h"
#include "testkit/headless.h"

namespace acdir::fuzzing {

class MemoryFiles : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  bool exists(const std::string& path) override { return files.count(path) != 0; }
  std::unique_ptr<RecordFile> openRecords(const std::string& path, std::size_t length) override {
    return std::make_unique<File>(files[path], length);
  }
  void removeMatching(const std::string&) override {}
  std::string readText(const std::string& path) override { return files.at(path); }
  void writeText(const std::string& path, const std::string& content) override {
    files[path] = content;
  }
  char currentDrive() override { return 'C'; }
  std::optional<std::string> hostPathOf(const std::string&) override { return std::nullopt; }
  // No other program shares memory: every lock is held at once.
  LockResult lockFile(const std::string&, LockMode, std::chrono::milliseconds) override {
    return {LockResult::Status::kHeld, std::make_unique<FileLock>(), {}};
  }

 private:
  class File : public RecordFile {
   public:
    File(std::string& bytes, std::size_t length) : bytes_(bytes), length_(length) {}
    std::size_t recordLength() const override { return length_; }
    void read(std::int64_t record, std::span<std::uint8_t> out) override {
      std::fill(out.begin(), out.end(), std::uint8_t{0});
      const std::size_t at = static_cast<std::size_t>(record - 1) * length_;
      for (std::size_t i = 0; i < std::min(out.size(), length_) && at + i < bytes_.size(); ++i) {
        out[i] = static_cast<std::uint8_t>(bytes_[at + i]);
      }
    }
    void write(std::int64_t record, std::span<const std::uint8_t> data) override {
      const std::size_t at = static_cast<std::size_t>(record - 1) * length_;
      const std::size_t n = std::min(data.size(), length_);
      if (bytes_.size() < at + n) bytes_.resize(at + n, '\0');
      std::copy_n(data.begin(), n, bytes_.begin() + static_cast<long>(at));
    }
    void close() override {}
    std::uint64_t size() override { return bytes_.size(); }

   private:
    std::string& bytes_;
    std::size_t length_;
  };
};

// The data layer's state over files in memory; one for the whole fuzzing run (fill `files`
// afresh for each input).
struct MemoryDatabase {
  HeadlessBackend backend;
  MemoryFiles files;
  Devices devices{backend, backend, backend, backend, backend, files, backend};
  DataState p{devices};

  static MemoryDatabase& instance() {
    static MemoryDatabase database;
    return database;
  }
};

}  // namespace acdir::fuzzing
