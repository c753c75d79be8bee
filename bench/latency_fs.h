// A pass-through FUSE file system that stands in for a share one round trip away: every request
// the kernel sends (lookups and attribute reads, opens, reads, writes, flushes and releases,
// fsyncs, locks, directory reads) is answered from a local directory after a set delay, and
// counted. The kernel's caching is off as far as FUSE allows: attributes and names are never
// cached (attr_timeout=0, entry_timeout=0, negative_timeout=0) and a file's pages are dropped at
// every open (no keep_cache), as on a share without client caching. Permissions are the
// server's to check, as on a share: the kernel is not asked to check them itself (no
// default_permissions), which would make it read every name's attributes again before each use.
// Byte-range locks are passed to the local files as open file description locks, so two programs
// on the mount exclude each other as they would on the share (or, as LockPassing asks, kept
// local, failing, or missing). A lock wait is not interrupted by a signal (no "intr"), as on a
// FUSE file system that forwards locks without interrupts.
//
// The link: each request waits the delay (the round trip); with a bandwidth set, the bytes a
// read returns or a write carries then pass one link shared by all requests, one transfer after
// another, at that many bytes a second. The bytes read and written are counted beside the
// requests. With a trace file set, every request is written to it as one line (its kind, the
// path, the bytes), to tell which system call of a program made which requests.
//
// The file system runs on threads of the process that mounts it; unmount (or the destructor)
// takes it down again. Mounting needs /dev/fuse and the right to mount (root, or fusermount3).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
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
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;
  std::uint64_t total() const;
  std::uint64_t of(Request r) const { return counts[static_cast<std::size_t>(r)]; }
  RequestTally operator-(const RequestTally& earlier) const;
  // "1234 (stat 10, open 4, ...)", kinds that did not occur left out.
  std::string text() const;
  // "2.36 MB read, 0.01 MB written", the written part left out when nothing was written.
  std::string bytesText() const;
};

// How the mount treats byte-range locks: passed to the local files (as a share that passes
// locks), kept by the kernel for this mount alone (no lock operation: a share mounted nolock or
// nobrl, most FUSE file systems), or failing (every lock request answers EIO, as a lock manager
// that does not answer), or answering that there are none (ENOLCK).
enum class LockPassing { kPassed, kKeptLocal, kFailing, kNone };

class LatencyFs {
 public:
  // Why a mount could not be made, or empty when it can be tried.
  static std::string whyUnavailable();

  // Mounts `source` at `mountPoint` (an empty directory), delaying each request by `delay`.
  // `bytesPerSecond` 0 is a link of no limit. Throws std::runtime_error when the mount fails.
  LatencyFs(std::string source, std::string mountPoint, std::chrono::microseconds delay,
            std::uint64_t bytesPerSecond = 0, LockPassing locks = LockPassing::kPassed);
  ~LatencyFs();
  LatencyFs(const LatencyFs&) = delete;
  LatencyFs& operator=(const LatencyFs&) = delete;

  // The requests answered so far.
  RequestTally tally() const;
  // A new delay and bandwidth for the requests from now on.
  void setLink(std::chrono::microseconds delay, std::uint64_t bytesPerSecond);
  // Writes every request from now on to `path` (empty: no more trace).
  void traceTo(const std::string& path);
  // A line of the caller's in the trace, between the requests ("== listing").
  void traceMark(const std::string& text);
  void unmount();

  // Used by the request handlers.
  struct State {
    int source = -1;  // the local directory, open
    std::atomic<std::int64_t> delayUs{0};
    std::atomic<std::uint64_t> bytesPerSecond{0};
    std::array<std::atomic<std::uint64_t>, kRequestKinds> counts{};
    std::atomic<std::uint64_t> bytesRead{0}, bytesWritten{0};
    std::mutex link;                                 // guards linkFree and trace
    std::chrono::steady_clock::time_point linkFree;  // when the last transfer ends
    std::atomic<std::FILE*> trace{nullptr};          // written under `link`
    // Counts the request, waits the round trip; for `path` (traced), without bytes.
    void answer(Request r, const char* path = nullptr);
    // Reads and writes: their bytes pass the link after the round trip.
    void transferred(Request r, std::uint64_t bytes);
  };

 private:
  std::unique_ptr<State> state_;
  std::string mountPoint_;
  struct fuse* fuse_ = nullptr;
  std::thread loop_;
  bool mounted_ = false;
};

}  // namespace acdir::bench
