// A pass-through FUSE file system that stands in for a share one round trip away: every request
// the kernel sends (lookups and attribute reads, opens, reads, writes, flushes and releases,
// fsyncs, locks, directory reads) is answered from a local directory after a set delay, and
// counted. The kernel's caching is off as far as FUSE allows: attributes and names are never
// cached (attr_timeout=0, entry_timeout=0, negative_timeout=0) and a file's pages are dropped at
// every open (no keep_cache), as on a share without client caching. Byte-range locks are passed
// to the local files as open file description locks, so two programs on the mount exclude each
// other as they would on the share.
//
// The file system runs on threads of the process that mounts it; unmount (or the destructor)
// takes it down again. Mounting needs /dev/fuse and the right to mount (root, or fusermount3).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

struct fuse;

namespace acdir::bench {

// The kinds of requests, as the share benchmark reports them.
enum class Request { kStat, kOpen, kRead, kWrite, kFsync, kClose, kLock, kDirectoryRead, kOther };
inline constexpr std::size_t kRequestKinds = 9;
inline constexpr std::array<const char*, kRequestKinds> kRequestNames = {
    "stat", "open", "read", "write", "fsync", "close", "lock", "dir", "other"};

struct RequestTally {
  std::array<std::uint64_t, kRequestKinds> counts{};
  std::uint64_t total() const;
  std::uint64_t of(Request r) const { return counts[static_cast<std::size_t>(r)]; }
  RequestTally operator-(const RequestTally& earlier) const;
  // "1234 (stat 10, open 4, ...)", kinds that did not occur left out.
  std::string text() const;
};

class LatencyFs {
 public:
  // Why a mount could not be made, or empty when it can be tried.
  static std::string whyUnavailable();

  // Mounts `source` at `mountPoint` (an empty directory), delaying each request by `delay`.
  // Throws std::runtime_error when the mount fails.
  LatencyFs(std::string source, std::string mountPoint, std::chrono::microseconds delay);
  ~LatencyFs();
  LatencyFs(const LatencyFs&) = delete;
  LatencyFs& operator=(const LatencyFs&) = delete;

  // The requests answered so far.
  RequestTally tally() const;
  void unmount();

  // Used by the request handlers.
  struct State {
    int source = -1;  // the local directory, open
    std::chrono::microseconds delay{};
    std::array<std::atomic<std::uint64_t>, kRequestKinds> counts{};
    void answer(Request r) const;
    void count(Request r) { counts[static_cast<std::size_t>(r)].fetch_add(1); }
  };

 private:
  std::unique_ptr<State> state_;
  std::string mountPoint_;
  struct fuse* fuse_ = nullptr;
  std::thread loop_;
  bool mounted_ = false;
};

}  // namespace acdir::bench
