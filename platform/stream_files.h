// Whole files that the companion tools read and write as streams, outside the database: an
// input read whole with a size limit, standard output written with every write checked, and an
// output file that is written under a temporary name and renamed over its name at the end.
//
// An input is a regular file, a pipe (FIFO) or standard input ("-"); a directory, a device or a
// socket is refused, as is more than `limit` bytes (the read stops there, so an endless input
// ends too). Every failure is said in words: "is a directory", "larger than 64 MiB", the
// system's text for a read error.
//
// A replacing output file never shows a half file under its name: the bytes go to a temporary
// file beside it (".NAME.XXXXXX"), which is synced and renamed over NAME by commit(); a file
// that is not committed is removed. It takes the permission bits of the regular file it
// replaces (never a set-user-ID, set-group-ID or sticky bit), or those a new file gets under the
// umask. A name that is itself a device or a pipe (/dev/null, a FIFO) is written into as it is,
// never replaced; a directory is refused. A symbolic link is never written through: one that
// leads to a device, a pipe or a directory is refused, any other is replaced by the new file
// (which takes nothing from the file the link led to), and one that another user made in a
// sticky or world-writable directory they do not own is refused outright, as the kernel's
// protected-symlinks rule would refuse to follow it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace acdir {

struct InputText {
  std::string bytes;
  std::string error;  // empty when read; otherwise why not ("/tmp is a directory")
};

inline constexpr std::uint64_t kInputLimit = 64ull << 20;

// Reads `path` ("-" for standard input) whole, as above.
InputText readInputFile(const std::string& path, std::uint64_t limit = kInputLimit);

// A stream buffer over a file descriptor that keeps the first write error: after one, every
// write fails and error() tells it (an errno value; 0 while all went well).
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  int error() const { return error_; }
  // Whether the reader went away (EPIPE).
  bool brokenPipe() const;
  // The system's text for error().
  std::string errorText() const;

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool writeAll(const char* s, std::size_t n);
  bool flushBuffer();

  int fd_;
  int error_ = 0;
  std::string pending_;
};

// The write error of a stream, if its buffer is a DescriptorBuffer that had one (or the stream
// failed otherwise: "write error"); nothing when all its writes went through.
std::optional<std::string> writeFailure(std::ostream& out);
// Whether a stream's writes failed because its reader went away.
bool wroteIntoBrokenPipe(std::ostream& out);

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // Creates the temporary file beside `path`; false, with error() set, when it cannot.
  bool open(const std::string& path);
  bool write(std::string_view bytes);
  // Syncs, closes and renames the temporary file over the target; false, with error() set
  // and the temporary file removed, when any of it fails.
  bool commit();
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what);
  void discard();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::string error_;
};

// The device and inode of an existing file (links followed), and how many names it has;
// nothing when there is none. Two identities are the same file when device and inode agree.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t names = 1;  // hard links
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};
std::optional<FileIdentity> fileIdentity(const std::string& path);

// Runs `body` with a stream over standard output whose writes are checked, SIGPIPE ignored so
// that a reader going away shows as EPIPE. Afterwards: when the reader went away, the process
// ends as SIGPIPE would end it (quietly); a write or the close of standard output that failed
// is said on standard error ("PROGRAM: cannot write standard output: ...") and gives status 2
// unless `body` returned 2 already, having said so itself. Returns the status to exit with.
int runWithStandardOutput(std::string_view program, const std::function<int(std::ostream&)>& body);

// Whether standard error is a terminal.
bool standardErrorIsTerminal();

}  // namespace acdir
