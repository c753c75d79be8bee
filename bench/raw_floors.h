// The floors every benchmark figure is held against: the physical cost of an operation's file
// work, in raw system calls measured in the same run, never the program's own code. Each file
// the operation needs is opened once (through the data directory, held open for the length of
// the floor, so that only its own open walks the path), the bytes it needs are read in one read
// (a whole file where it needs all of it), the bytes it changes are written in place, each
// written file is synced, and everything is closed. The floors that write put back the bytes
// that are there, so that the database stays as it was.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace acdir::bench {

[[noreturn]] inline void failRaw(const char* what, const std::string& path) {
  throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

// The data files of one aircraft data directory: the directory's host path and the files' names.
struct RawPaths {
  explicit RawPaths(const std::filesystem::path& where) : directory(where.string()) {
    for (int i = 0; i < 26; ++i) {
      letters[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('A' + i)) + ".IDX";
    }
  }
  std::string directory;
  std::string index = "RECORD.IDX";
  std::string data = "AIRCRAFT.DAT";
  std::array<std::string, 26> letters;
  const std::string& letter(char c) const { return letters[static_cast<std::size_t>(c - 'A')]; }
};

inline int rawValue(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

// The data directory held open (O_PATH) for the length of one floor, its files opened through
// it: only its own open walks the path, as a program that holds the directory open does.
class RawDirectory {
 public:
  explicit RawDirectory(const RawPaths& paths) : path_(paths.directory) {
    fd_ = ::open(paths.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) failRaw("open", paths.directory);
  }
  ~RawDirectory() { ::close(fd_); }
  RawDirectory(const RawDirectory&) = delete;
  RawDirectory& operator=(const RawDirectory&) = delete;
  int fd() const { return fd_; }
  std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  int fd_ = -1;
};

// One file opened for a floor, closed (and synced, when written) at the end.
class RawFile {
 public:
  RawFile(const RawDirectory& directory, const std::string& name, int flags)
      : path_(directory.pathOf(name)) {
    fd_ = ::openat(directory.fd(), name.c_str(), flags | O_CLOEXEC, 0644);
    if (fd_ < 0) failRaw("open", path_);
  }
  ~RawFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  std::vector<std::uint8_t> read(off_t offset, std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    const ssize_t n = ::pread(fd_, bytes.data(), length, offset);
    if (n < 0) failRaw("pread", path_);
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
  }
  // The whole file: large reads until one finds the end (no stat of the file).
  std::size_t readWhole() {
    std::vector<char> bytes(std::size_t{1} << 16);
    std::size_t done = 0;
    for (;;) {
      const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
      if (n < 0) failRaw("pread", path_);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
      if (done == bytes.size()) bytes.resize(bytes.size() * 4);
    }
    return done;
  }
  void write(off_t offset, const std::vector<std::uint8_t>& bytes) {
    if (::pwrite(fd_, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) {
      failRaw("pwrite", path_);
    }
    written_ = true;
  }
  // Puts back `length` bytes of `from` (read before, as part of the floor) at `offset`.
  void rewrite(off_t offset, const std::vector<std::uint8_t>& from, std::size_t at,
               std::size_t length) {
    write(offset,
          std::vector<std::uint8_t>(from.begin() + static_cast<std::ptrdiff_t>(at),
                                    from.begin() + static_cast<std::ptrdiff_t>(at + length)));
  }
  void close() {
    if (written_ && ::fsync(fd_) != 0) failRaw("fsync", path_);
    if (::close(fd_) != 0) failRaw("close", path_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool written_ = false;
};

// The floor of reading RECORD.IDX, AIRCRAFT.DAT and `letters` whole, each once.
inline std::size_t rawWholeFiles(const RawPaths& paths, const std::string& letters) {
  const RawDirectory directory(paths);
  std::size_t bytes = 0;
  auto whole = [&](const std::string& name) {
    RawFile file(directory, name, O_RDONLY);
    bytes += file.readWhole();
    file.close();
  };
  whole(paths.index);
  whole(paths.data);
  for (char c : letters) whole(paths.letter(c));
  return bytes;
}

// The floor of reading record `number`: its slot in RECORD.IDX, its 236 bytes in AIRCRAFT.DAT.
inline std::size_t rawRecordRead(const RawPaths& paths, int number) {
  const RawDirectory directory(paths);
  RawFile index(directory, paths.index, O_RDONLY);
  const std::vector<std::uint8_t> slot = index.read(off_t(number - 1) * 2, 2);
  index.close();
  RawFile data(directory, paths.data, O_RDONLY);
  const int position = slot.size() == 2 ? rawValue(slot.data()) : 0;
  const std::size_t got = data.read(off_t(std::max(position, 1) - 1) * 236, 236).size();
  data.close();
  return got;
}

// The floor of a DELETE of `number` from the letter file of `letter`: the slot read and written,
// the letter file read whole and its moved entry and count written; both synced.
inline std::size_t rawDelete(const RawPaths& paths, int number, char letter) {
  const RawDirectory directory(paths);
  RawFile index(directory, paths.index, O_RDWR);
  const std::vector<std::uint8_t> slot = index.read(off_t(number - 1) * 2, 2);
  index.rewrite(off_t(number - 1) * 2, slot, 0, slot.size());
  index.close();
  RawFile entries(directory, paths.letter(letter), O_RDWR);
  const std::vector<std::uint8_t> all = entries.read(0, 1 << 16);
  const std::size_t last = all.size() >= 4 ? all.size() - 2 : 0;
  entries.rewrite(off_t(last), all, last, 2);
  entries.rewrite(0, all, 0, 2);
  entries.close();
  return all.size();
}

// The floor of storing a new record `number` under `letter` (after `freeNumberRead`, the ADD's
// read of the number's slot, when asked): RECORD.IDX's count and the slot read and written, the
// record written at the end of AIRCRAFT.DAT, the letter file's count read and its entry and
// count written; all three synced. (The writes land on the last record and the last entry in
// place, of the same length, so that the database stays as it is.)
inline std::size_t rawStore(const RawPaths& paths, int number, char letter,
                            bool freeNumberRead = false) {
  const RawDirectory directory(paths);
  if (freeNumberRead) {
    RawFile index(directory, paths.index, O_RDONLY);
    index.read(off_t(number - 1) * 2, 2);
    index.close();
  }
  RawFile index(directory, paths.index, O_RDWR);
  const std::vector<std::uint8_t> head = index.read(0, 2);
  const std::vector<std::uint8_t> slot = index.read(off_t(number - 1) * 2, 2);
  index.rewrite(0, head, 0, head.size());
  index.rewrite(off_t(number - 1) * 2, slot, 0, slot.size());
  index.close();
  RawFile data(directory, paths.data, O_RDWR);
  const off_t end = off_t(std::max(rawValue(head.data()), 2) - 1) * 236;
  const std::vector<std::uint8_t> record = data.read(end, 236);
  data.rewrite(end, record, 0, record.size());
  data.close();
  RawFile entries(directory, paths.letter(letter), O_RDWR);
  const std::vector<std::uint8_t> count = entries.read(0, 2);
  const off_t last = count.size() == 2 ? off_t(std::max(rawValue(count.data()), 1) - 1) * 2 : 0;
  const std::vector<std::uint8_t> entry = entries.read(last, 2);
  entries.rewrite(last, entry, 0, entry.size());
  entries.rewrite(0, count, 0, count.size());
  entries.close();
  return record.size();
}

// The floor of writing a database of the files and sizes `sizes` into the new directory
// `directory`: each file created, written in one write, synced and closed.
inline std::size_t rawWriteFiles(const std::filesystem::path& directory,
                                 const std::vector<std::pair<std::string, std::size_t>>& sizes) {
  std::filesystem::create_directories(directory);
  const RawDirectory held(RawPaths{directory});
  std::size_t bytes = 0;
  for (const auto& [name, size] : sizes) {
    RawFile out(held, name, O_RDWR | O_CREAT | O_TRUNC);
    out.write(0, std::vector<std::uint8_t>(size, 0));
    out.close();
    bytes += size;
  }
  return bytes;
}

}  // namespace acdir::bench
