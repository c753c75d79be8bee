// The entries of each batch of acdir-import's bulk store (data/record_batch.h). A batch costs
// nearly the same whatever its rows: the lock, and each file opened, read, written and synced
// once (the rows' bytes go in one write per file, 236 bytes a row). So batches are as large as
// two limits allow:
//   - The lock: where the disk is fast, the exclusive lock is held about kLockTime at most. The
//     next batch takes 4 times the entries of the last while the last took under a quarter of
//     kLockTime, as many while it took up to kLockTime, half as many after a longer one.
//   - The requests: on a share every request is a round trip, and even a batch of one row
//     holds the lock longer than kLockTime, so smaller batches would only add requests (some
//     200 a batch with 26 letter files). No batch takes fewer than an eighth of all the entries
//     (kMostBatches), the first batch exactly that: 9,998 rows take at most 8 batches.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace acdir {

class BatchSize {
 public:
  static constexpr std::chrono::milliseconds kLockTime{100};
  static constexpr std::size_t kMostBatches = 8;

  // For a store of `entries` entries in all.
  explicit BatchSize(std::size_t entries)
      : floor_(std::max<std::size_t>(1, (entries + kMostBatches - 1) / kMostBatches)),
        entries_(floor_) {}

  // The entries the next batch takes.
  std::size_t entries() const { return entries_; }
  // The batch just stored took `time` (about as long as it held the lock).
  void took(std::chrono::nanoseconds time) {
    constexpr std::size_t kLargest = std::size_t{1} << 20;
    if (time < kLockTime / 4) {
      entries_ = std::min(entries_ * 4, kLargest);
    } else if (time > kLockTime) {
      entries_ = std::max(floor_, entries_ / 2);
    }
  }

 private:
  std::size_t floor_;
  std::size_t entries_;
};

}  // namespace acdir
