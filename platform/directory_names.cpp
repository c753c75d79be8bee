// Directory listings kept while each directory's stat is unchanged and its last change has
// settled beyond one tick of the file system's clock.
#include "platform/directory_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace acdir {

namespace {

// Directories kept at most besides the anchor; beyond that all are dropped and read again as
// they are needed.
constexpr std::size_t kMostKept = 64;

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t nanosOf(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * kNanosPerSecond + t.tv_nsec;
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
  return out;
}

}  // namespace

bool DirectoryNames::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode &&
         nanosOf(modified) == nanosOf(other.modified) && nanosOf(changed) == nanosOf(other.changed);
}

DirectoryNames::DirectoryNames(std::string anchor)
    : anchor_(std::move(anchor)),
      anchorHandle_(::open(anchor_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

DirectoryNames::~DirectoryNames() {
  if (anchorHandle_ >= 0) ::close(anchorHandle_);
}

DirectoryNames::Held::~Held() {
  if (handle >= 0) ::close(handle);
}

std::shared_ptr<DirectoryNames::Held> DirectoryNames::hold(const std::string& directory) {
  if (!held_.expired()) return nullptr;
  auto held = std::make_shared<Held>();
  held->path = directory;
  held->handle = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (held->handle < 0) return nullptr;
  held_ = held;
  return held;
}

int DirectoryNames::handleOf(const std::string& directory) const {
  if (anchorHandle_ >= 0 && directory == anchor_) return anchorHandle_;
  if (std::shared_ptr<Held> held = held_.lock(); held && held->path == directory) {
    return held->handle;
  }
  return -1;
}

int DirectoryNames::statDirectory(int handle, const std::string& directory, struct stat& st) {
  return handle >= 0 ? ::fstat(handle, &st) : ::stat(directory.c_str(), &st);
}

std::optional<std::string> DirectoryNames::find(const std::string& directory,
                                                std::string_view name) {
  if (name.empty()) return std::nullopt;
  const bool anchored = anchorHandle_ >= 0 && directory == anchor_;
  const int handle = handleOf(directory);
  auto forget = [&] {
    if (anchored) {
      anchorListing_.reset();
    } else {
      listings_.erase(directory);
    }
  };
  struct stat st {};
  if (statDirectory(handle, directory, st) != 0 || !S_ISDIR(st.st_mode)) {
    forget();
    return std::nullopt;
  }
  Listing* kept = nullptr;
  if (anchored) {
    if (anchorListing_) kept = &*anchorListing_;
  } else if (auto at = listings_.find(directory); at != listings_.end()) {
    kept = &at->second;
  }
  if (kept != nullptr && kept->stamp == Stamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}) {
    return lookUp(*kept, name);
  }
  forget();

  // Read afresh. The time is taken before the stat whose times are kept, so that any change
  // made after the names were read lies after it.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (statDirectory(handle, directory, st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  Listing listing;
  listing.stamp = Stamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
  const int fd = handle >= 0 ? ::openat(handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool complete = readNames(fd, listing);
  std::optional<std::string> found = lookUp(listing, name);
  const bool coarse = st.st_mtim.tv_nsec == 0 || st.st_ctim.tv_nsec == 0;
  const std::int64_t lastChange = std::max(nanosOf(st.st_mtim), nanosOf(st.st_ctim));
  // How long after a change the times may still come out the same for a further change: fine
  // times move at least every clock tick, coarse ones every second or two. Both bounds are
  // generous.
  const std::chrono::nanoseconds settle = coarse ? kCoarseSettle : kFineSettle;
  const bool settled = nanosOf(now) - lastChange > settle.count();
  if (complete && settled) {
    if (anchored) {
      anchorListing_ = std::move(listing);
    } else {
      if (listings_.size() >= kMostKept) listings_.clear();
      listings_.emplace(directory, std::move(listing));
    }
  }
  return found;
}

bool DirectoryNames::readNames(int fd, Listing& listing) {
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  bool complete = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      complete = errno == 0;
      break;
    }
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    listing.names.emplace(entryName);
    auto [at, added] = listing.folded.try_emplace(folded(entryName), entryName);
    if (!added && entryName < at->second) at->second = entryName;
  }
  ::closedir(dir);
  return complete;
}

std::optional<std::string> DirectoryNames::lookUp(Listing& listing, std::string_view name) {
  // The same name is mostly asked for again and again ("dosdevices" on every path).
  if (listing.lastAsked && *listing.lastAsked == name) return listing.lastAnswer;
  std::string exact(name);
  std::optional<std::string> answer;
  if (listing.names.contains(exact)) {
    answer = exact;
  } else if (auto at = listing.folded.find(folded(name)); at != listing.folded.end()) {
    answer = at->second;
  }
  listing.lastAsked = std::move(exact);
  listing.lastAnswer = answer;
  return answer;
}

}  // namespace acdir
