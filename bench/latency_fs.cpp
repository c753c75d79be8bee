// The delaying pass-through file system: each handler counts its request, waits the delay and
// then does the same call on the local directory (reached through its open handle).
#define FUSE_USE_VERSION 31
#include "bench/latency_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace acdir::bench {

std::uint64_t RequestTally::total() const {
  std::uint64_t sum = 0;
  for (std::uint64_t c : counts) sum += c;
  return sum;
}

// Kind by kind, so a tally taken before a run, subtracted from one taken after it, leaves the
// requests and bytes of that run alone.
RequestTally RequestTally::operator-(const RequestTally& earlier) const {
  RequestTally d;
  for (std::size_t i = 0; i < kRequestKinds; ++i) d.counts[i] = counts[i] - earlier.counts[i];
  d.bytesRead = bytesRead - earlier.bytesRead;
  d.bytesWritten = bytesWritten - earlier.bytesWritten;
  return d;
}

// A megabyte here is 1,000,000 bytes: 1,500,000 bytes read and none written give "1.500 MB read".
// The written part appears only when there is one.
std::string RequestTally::bytesText() const {
  char text[64];
  if (bytesWritten == 0) {
    std::snprintf(text, sizeof text, "%.3f MB read", static_cast<double>(bytesRead) / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.3f MB read, %.3f MB written",
                  static_cast<double>(bytesRead) / 1e6, static_cast<double>(bytesWritten) / 1e6);
  }
  return text;
}

// The total, then in brackets the kinds that occurred, in the order of kRequestNames. Kinds with a
// zero count are left out, so a tally without requests reads "0 ()".
std::string RequestTally::text() const {
  std::string out = std::to_string(total()) + " (";
  bool first = true;
  for (std::size_t i = 0; i < kRequestKinds; ++i) {
    if (counts[i] == 0) continue;
    if (!first) out += ", ";
    out += std::string(kRequestNames[i]) + " " + std::to_string(counts[i]);
    first = false;
  }
  return out + ")";
}

namespace {

void sleepFor(std::chrono::nanoseconds span) {
  // Callers may pass a span that has already run out, as transferred() does when its deadline is
  // past. A negative timespec would be refused by the clock call.
  if (span <= std::chrono::nanoseconds::zero()) return;
  timespec wait{static_cast<time_t>(span.count() / 1000000000),
                static_cast<long>(span.count() % 1000000000)};
  // An interrupted sleep writes the time still left into its last argument. Passing `wait` as both
  // request and remainder makes the next round sleep only the rest. The call returns the error
  // number itself and does not set errno.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
  }
}

}  // namespace

// Each handler calls this before its local work, so a request is counted and delayed even if the
// local call then fails.
void LatencyFs::State::answer(Request r, const char* path) {
  counts[static_cast<std::size_t>(r)].fetch_add(1);
  // The first look, without the lock, spares untraced runs the mutex. The pointer is loaded again
  // under the lock because traceTo() may have closed the file in between.
  if (trace.load() != nullptr) {
    std::lock_guard<std::mutex> guard(link);
    if (std::FILE* out = trace.load()) {
      std::fprintf(out, "%s %s\n", kRequestNames[static_cast<std::size_t>(r)], path ? path : "-");
    }
  }
  // Slept with the lock released, so requests that arrive together wait out their delays side by
  // side. Only the transfer time in transferred() queues.
  sleepFor(std::chrono::microseconds(delayUs.load()));
}

// Models one link shared by reads and writes: `linkFree` is the moment the last booked transfer
// ends. At 10,000,000 bytes a second, 1,000,000 bytes take 100 ms; if two such transfers arrive
// together on an idle link, one ends after 100 ms and the other after 200 ms. A rate of 0 means no
// limit.
void LatencyFs::State::transferred(Request r, std::uint64_t bytes) {
  (r == Request::kRead ? bytesRead : bytesWritten).fetch_add(bytes);
  const std::uint64_t rate = bytesPerSecond.load();
  if (rate == 0 || bytes == 0) return;
  const auto transfer =
      std::chrono::nanoseconds(static_cast<std::int64_t>(bytes * 1000000000ull / rate));
  std::chrono::steady_clock::time_point done;
  {
    std::lock_guard<std::mutex> guard(link);
    if (std::FILE* out = trace.load()) {
      std::fprintf(out, "  %llu bytes\n", static_cast<unsigned long long>(bytes));
    }
    // An idle link starts the transfer now, a busy one when the booked transfers are through.
    // Reading and moving `linkFree` under one lock keeps two threads from booking the same stretch
    // of time.
    done = std::max(std::chrono::steady_clock::now(), linkFree) + transfer;
    linkFree = done;
  }
  sleepFor(done - std::chrono::steady_clock::now());
}

namespace {

// The pointer given to fuse_new. The libfuse context exists only while a handler runs, so this
// must not be called from the LatencyFs methods.
LatencyFs::State& state() {
  return *static_cast<LatencyFs::State*>(fuse_get_context()->private_data);
}

// The path below the local directory: "." for the root.
std::string local(const char* path) {
  while (*path == '/') ++path;
  // Without its leading slash the path is resolved against the `source` descriptor; an absolute
  // path would ignore it. "/A.IDX" becomes "A.IDX", and the root needs "." because the *at calls
  // refuse an empty path.
  return *path ? std::string(path) : std::string(".");
}

// Turns the system call convention (-1 and errno) into the one libfuse expects, a negative error
// number. It must take the call's value directly, before anything else can change errno.
int result(int r) {
  return r < 0 ? -errno : r;
}

// Holds for files only: openFile() stores a descriptor in `fh`, while opendir() stores a DIR
// pointer there.
int fd(const fuse_file_info* fi) {
  return static_cast<int>(fi->fh);
}

// With all three timeouts at zero the kernel keeps no attributes, names or failed lookups, so
// repeated lookups come back as requests and are counted. The returned pointer becomes the private
// data of later contexts, so state() depends on it.
void* init(fuse_conn_info*, fuse_config* cfg) {
  cfg->attr_timeout = 0;
  cfg->entry_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->kernel_cache = 0;
  cfg->auto_cache = 0;
  cfg->use_ino = 1;
  return fuse_get_context()->private_data;
}

int getattr(const char* path, struct stat* st, fuse_file_info* fi) {
  state().answer(Request::kStat, path);
  if (fi) return result(::fstat(fd(fi), st));
  // A symbolic link is described itself and not followed; the kernel resolves it through
  // readlink().
  return result(::fstatat(state().source, local(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int access(const char* path, int mask) {
  state().answer(Request::kStat, path);
  return result(::faccessat(state().source, local(path).c_str(), mask, 0));
}

int readlink(const char* path, char* buffer, size_t size) {
  state().answer(Request::kStat, path);
  // readlinkat writes no terminator, so one byte is kept back for it. A longer target is cut to
  // fit, and success is reported as 0, not as the length.
  const ssize_t n = ::readlinkat(state().source, local(path).c_str(), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
  return 0;
}

int mkdir(const char* path, mode_t mode) {
  state().answer(Request::kOther, path);
  return result(::mkdirat(state().source, local(path).c_str(), mode));
}

int unlink(const char* path) {
  state().answer(Request::kOther, path);
  return result(::unlinkat(state().source, local(path).c_str(), 0));
}

int rmdir(const char* path) {
  state().answer(Request::kOther, path);
  return result(::unlinkat(state().source, local(path).c_str(), AT_REMOVEDIR));
}

int symlink(const char* target, const char* path) {
  state().answer(Request::kOther, path);
  // The target is stored as given; only the link's own name is mapped to the local directory.
  return result(::symlinkat(target, state().source, local(path).c_str()));
}

int link(const char* from, const char* to) {
  state().answer(Request::kOther, from);
  return result(
      ::linkat(state().source, local(from).c_str(), state().source, local(to).c_str(), 0));
}

int rename(const char* from, const char* to, unsigned int flags) {
  state().answer(Request::kOther);
  // renameat cannot carry flags such as "do not replace" or "exchange", so these are refused and
  // not silently dropped.
  if (flags != 0) return -EINVAL;
  return result(::renameat(state().source, local(from).c_str(), state().source, local(to).c_str()));
}

int chmod(const char* path, mode_t mode, fuse_file_info* fi) {
  state().answer(Request::kOther, path);
  if (fi) return result(::fchmod(fd(fi), mode));
  return result(::fchmodat(state().source, local(path).c_str(), mode, 0));
}

int chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  state().answer(Request::kOther, path);
  if (fi) return result(::fchown(fd(fi), uid, gid));
  return result(::fchownat(state().source, local(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int truncate(const char* path, off_t size, fuse_file_info* fi) {
  state().answer(Request::kOther, path);
  if (fi) return result(::ftruncate(fd(fi), size));
  const int f = ::openat(state().source, local(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (f < 0) return -errno;
  // The error is taken here, before the close below can overwrite errno.
  const int r = result(::ftruncate(f, size));
  ::close(f);
  return r;
}

int utimens(const char* path, const timespec times[2], fuse_file_info* fi) {
  state().answer(Request::kOther, path);
  if (fi) return result(::futimens(fd(fi), times));
  return result(::utimensat(state().source, local(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

// Shared by open() and create(). The local descriptor lives in `fh` until release() closes it;
// `mode` matters only when a file is created.
int openFile(const char* path, fuse_file_info* fi, mode_t mode, bool create) {
  const int flags = (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC | (create ? O_CREAT : 0);
  const int f = ::openat(state().source, local(path).c_str(), flags, mode);
  if (f < 0) return -errno;
  fi->fh = static_cast<std::uint64_t>(f);
  fi->keep_cache = 0;  // a file's pages are read again after every open
  // Reads go through the kernel's page cache, so a second read of the same bytes within one open
  // may be served without a request here.
  fi->direct_io = 0;
  return 0;
}

int open(const char* path, fuse_file_info* fi) {
  state().answer(Request::kOpen, path);
  return openFile(path, fi, 0, false);
}

int create(const char* path, mode_t mode, fuse_file_info* fi) {
  state().answer(Request::kOpen, path);
  return openFile(path, fi, mode, true);
}

int read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  state().answer(Request::kRead, path);
  const ssize_t n = ::pread(fd(fi), buffer, size, offset);
  if (n < 0) return -errno;
  // Charges the bytes really read: a read at the end of the file costs the delay but no transfer
  // time.
  state().transferred(Request::kRead, static_cast<std::uint64_t>(n));
  return static_cast<int>(n);
}

int write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  state().answer(Request::kWrite, path);
  // The data crosses the link before it is stored, so the transfer is waited out before the local
  // write, for the full size asked.
  state().transferred(Request::kWrite, size);
  return static_cast<int>(result(static_cast<int>(::pwrite(fd(fi), buffer, size, offset))));
}

int statfs(const char*, struct statvfs* st) {
  state().answer(Request::kStat);
  return result(::fstatvfs(state().source, st));
}

// Sent when a program closes a descriptor, with nothing to do locally. It counts as a close, as
// release() does, so a plain open and close of a file adds two to that kind.
int flush(const char* path, fuse_file_info*) {
  state().answer(Request::kClose, path);
  return 0;
}

// Comes once for each open, after its last descriptor is gone. Closing the local descriptor also
// drops the locks taken through it.
int release(const char* path, fuse_file_info* fi) {
  state().answer(Request::kClose, path);
  ::close(fd(fi));
  return 0;
}

int fsync(const char* path, int dataOnly, fuse_file_info* fi) {
  state().answer(Request::kFsync, path);
  return result(dataOnly ? ::fdatasync(fd(fi)) : ::fsync(fd(fi)));
}

int opendir(const char* path, fuse_file_info* fi) {
  state().answer(Request::kOpen, path);
  const int f = ::openat(state().source, local(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f < 0) return -errno;
  DIR* d = ::fdopendir(f);
  if (d == nullptr) {
    // On success the stream owns the descriptor; only here must it be closed by hand, with errno
    // saved first because the close may change it.
    const int e = errno;
    ::close(f);
    return -e;
  }
  fi->fh = reinterpret_cast<std::uint64_t>(d);
  return 0;
}

int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* fi,
            fuse_readdir_flags) {
  // Passing offset 0 to `fill` below makes libfuse collect the whole listing in one call, so a
  // pass over a directory counts once however many entries it has. The rewind lets the same handle
  // be listed again.
  state().answer(Request::kDirectoryRead, path);
  DIR* d = reinterpret_cast<DIR*>(fi->fh);
  ::rewinddir(d);
  while (dirent* e = ::readdir(d)) {
    struct stat st {};
    st.st_ino = e->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(e->d_type));
    if (fill(buffer, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  return 0;
}

int releasedir(const char*, fuse_file_info* fi) {
  state().answer(Request::kClose);
  ::closedir(reinterpret_cast<DIR*>(fi->fh));
  return 0;
}

int fsyncdir(const char*, int, fuse_file_info* fi) {
  state().answer(Request::kFsync);
  return result(::fsync(::dirfd(reinterpret_cast<DIR*>(fi->fh))));
}

// POSIX byte-range locks become open file description locks on the local file: each open of the
// mount has its own local descriptor, so each holds its own locks, as each client does.
// libfuse itself calls this with an unlock of the whole file at every flush, to drop a POSIX
// owner's locks on close; that is no request of the client. Open file description locks go with
// the local descriptor at release, so it is left alone.
int lock(const char* path, fuse_file_info* fi, int cmd, struct flock* lk) {
  if (cmd == F_SETLK && lk->l_type == F_UNLCK && lk->l_start == 0 && lk->l_len == 0 && fi->flush) {
    return 0;
  }
  state().answer(Request::kLock, path);
  // F_SETLK, the remaining command, maps to the form that does not wait and fails at once on a
  // conflict.
  int ofd = F_OFD_SETLK;
  if (cmd == F_GETLK) ofd = F_OFD_GETLK;
  if (cmd == F_SETLKW) ofd = F_OFD_SETLKW;
  // The open file description commands demand a zero pid and fail with EINVAL otherwise.
  lk->l_pid = 0;
  int r;
  // A signal can break off a waiting lock request; it then goes back to waiting.
  do {
    r = ::fcntl(fd(fi), ofd, lk);
  } while (r < 0 && errno == EINTR);
  return result(r);
}

// Every lock request refused with `error` (EIO: a lock manager that does not answer; ENOLCK: no
// locks), but for libfuse's own unlock at a flush.
template <int error>
int refusedLock(const char*, fuse_file_info* fi, int cmd, struct flock* lk) {
  // The same test as in lock(). Keep the two alike, so that lock counts mean the same in every
  // mode.
  if (cmd == F_SETLK && lk->l_type == F_UNLCK && lk->l_start == 0 && lk->l_len == 0 && fi->flush) {
    return 0;
  }
  state().answer(Request::kLock);
  return -error;
}

// Operations not set here stay null, and libfuse handles them as unsupported. `locks` decides only
// which lock handler is installed, if any.
fuse_operations operations(LockPassing locks) {
  fuse_operations op{};
  op.init = init;
  op.getattr = getattr;
  op.access = access;
  op.readlink = readlink;
  op.mkdir = mkdir;
  op.unlink = unlink;
  op.rmdir = rmdir;
  op.symlink = symlink;
  op.rename = rename;
  op.link = link;
  op.chmod = chmod;
  op.chown = chown;
  op.truncate = truncate;
  op.utimens = utimens;
  op.open = open;
  op.create = create;
  op.read = read;
  op.write = write;
  op.statfs = statfs;
  op.flush = flush;
  op.release = release;
  op.fsync = fsync;
  op.opendir = opendir;
  op.readdir = readdir;
  op.releasedir = releasedir;
  op.fsyncdir = fsyncdir;
  switch (locks) {
    case LockPassing::kPassed:
      op.lock = lock;
      break;
    case LockPassing::kKeptLocal:
      break;  // the kernel keeps the locks of this mount to itself
    case LockPassing::kFailing:
      op.lock = refusedLock<EIO>;
      break;
    case LockPassing::kNone:
      op.lock = refusedLock<ENOLCK>;
      break;
  }
  return op;
}

}  // namespace

// Gives the reason a mount cannot work, or an empty text if neither check finds one. A mount may
// still fail after that, and the constructor then throws.
std::string LatencyFs::whyUnavailable() {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    return std::string("/dev/fuse cannot be opened (") + std::strerror(errno) + ")";
  }
  if (::geteuid() != 0 && ::access("/usr/bin/fusermount3", X_OK) != 0) {
    return "not root and no fusermount3 to mount with";
  }
  return "";
}

// If this throws, the destructor does not run, so each failure below first releases what was
// acquired up to that point.
LatencyFs::LatencyFs(std::string source, std::string mountPoint, std::chrono::microseconds delay,
                     std::uint64_t bytesPerSecond, LockPassing locks)
    : state_(std::make_unique<State>()), mountPoint_(std::move(mountPoint)) {
  setLink(delay, bytesPerSecond);
  // Opened before the mount, so the handlers keep reaching the local directory through this handle
  // whatever is mounted over its path later.
  state_->source = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (state_->source < 0) throw std::runtime_error("cannot open " + source);
  // Other users of the machine may reach it (the program runs as the same user anyway).
  std::vector<std::string> argv = {"acdir-latency-fs", "-o", "fsname=acdir-latency"};
  std::vector<char*> args;
  // These pointers lead into the strings of `argv`, which must stay unchanged until fuse_new has
  // read them.
  for (std::string& a : argv) args.push_back(a.data());
  fuse_args fargs = FUSE_ARGS_INIT(static_cast<int>(args.size()), args.data());
  const fuse_operations op = operations(locks);
  fuse_ = fuse_new(&fargs, &op, sizeof op, state_.get());
  if (fuse_ == nullptr) {
    ::close(state_->source);
    throw std::runtime_error("fuse_new failed");
  }
  if (fuse_mount(fuse_, mountPoint_.c_str()) != 0) {
    fuse_destroy(fuse_);
    fuse_ = nullptr;
    ::close(state_->source);
    throw std::runtime_error("cannot mount on " + mountPoint_ + " (no right to mount?)");
  }
  mounted_ = true;
  // Several threads serve requests at once, hence the atomics and the mutex in State. The handle
  // is captured by value, so the loop does not read `fuse_`, which unmount() clears.
  loop_ = std::thread([f = fuse_] { fuse_loop_mt(f, 0); });
}

LatencyFs::~LatencyFs() {
  unmount();
}

// The order matters: the exit flag and the unmount end the loop, the join waits for its threads,
// and only then may the handle, the source descriptor and the trace that handlers use go away.
// `mounted_` makes a second call, such as the destructor's, do nothing.
void LatencyFs::unmount() {
  if (!mounted_) return;
  mounted_ = false;
  fuse_exit(fuse_);
  fuse_unmount(fuse_);
  if (loop_.joinable()) loop_.join();
  fuse_destroy(fuse_);
  fuse_ = nullptr;
  ::close(state_->source);
  traceTo("");
}

// The counters are loaded one after another, so the figures belong together only while no request
// is under way.
RequestTally LatencyFs::tally() const {
  RequestTally t;
  for (std::size_t i = 0; i < kRequestKinds; ++i) t.counts[i] = state_->counts[i].load();
  t.bytesRead = state_->bytesRead.load();
  t.bytesWritten = state_->bytesWritten.load();
  return t;
}

// May be called while mounted: later requests take the new figures, while those already sleeping
// finish on the old ones.
void LatencyFs::setLink(std::chrono::microseconds delay, std::uint64_t bytesPerSecond) {
  state_->delayUs = delay.count();
  state_->bytesPerSecond = bytesPerSecond;
}

// Writes a heading between the traced requests, under the lock that keeps the file open meanwhile;
// without a trace it does nothing.
void LatencyFs::traceMark(const std::string& text) {
  std::lock_guard<std::mutex> guard(state_->link);
  if (std::FILE* out = state_->trace.load()) std::fprintf(out, "== %s\n", text.c_str());
}

// Closes the current trace and starts a new one, emptying an existing file. An empty path, or a
// file that cannot be opened, leaves tracing off. The lock keeps a handler from writing to a file
// being closed.
void LatencyFs::traceTo(const std::string& path) {
  std::lock_guard<std::mutex> guard(state_->link);
  if (std::FILE* out = state_->trace.load()) std::fclose(out);
  state_->trace = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
}

}  // namespace acdir::bench
