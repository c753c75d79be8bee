// The names of host directories, for finding a name without regard to letter case without
// reading the whole directory on every lookup.
//
// A directory's names are read once and used again while the directory is unchanged: the same
// device and inode, the same modification time and the same change time (nanoseconds), checked
// with one stat of the directory on every lookup. Creating, deleting or renaming an entry moves
// both times, so a name created, deleted or renamed by any process, in any letter case, is seen
// at the next lookup. Times only move by whole ticks of the file system's clock, so two changes
// within one tick can leave the same times: a listing is therefore kept only when the
// directory's last change was longer ago than such a tick when the listing was read; a
// directory changed more recently than that is read again on every lookup until it has aged.
// Nothing is trusted by age alone: a listing is used again only after its directory's stat
// matched.
//
// One directory, the anchor, can be held open: it is then stated and read through its handle,
// which costs no walk of its path, and callers can reach names below it through the same handle
// (anchorHandle) so that the names they were told and the files they open are in the same
// directory. One more directory can be held open for a while (hold): the data directory while
// the database lock is held, stated and read through its handle in the same way. Every other
// directory is reached by its path. A directory that cannot be read, or that is no directory, is
// never kept and has no names.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace acdir {

class DirectoryNames {
 public:
  // A listing is kept once its directory's last change is older than this when it is read;
  // kCoarseSettle when the times are whole seconds (as on FAT, whose times step by two).
  static constexpr std::chrono::seconds kFineSettle{1};
  static constexpr std::chrono::seconds kCoarseSettle{3};

  DirectoryNames() = default;
  // Holds `anchor` open (when it can be opened) for lookups in it.
  explicit DirectoryNames(std::string anchor);
  ~DirectoryNames();
  DirectoryNames(const DirectoryNames&) = delete;
  DirectoryNames& operator=(const DirectoryNames&) = delete;

  // The entry of `directory` whose name equals `name` without regard to ASCII letter case: the
  // exact spelling when there is such an entry, otherwise the first in name order. Empty when
  // there is none, or when the directory cannot be read.
  std::optional<std::string> find(const std::string& directory, std::string_view name);

  // A directory held open (O_PATH) by whoever keeps the returned handle; released when the last
  // copy of it goes. Null when it cannot be opened or another directory is held already.
  struct Held {
    std::string path;
    int handle = -1;
    ~Held();
  };
  std::shared_ptr<Held> hold(const std::string& directory);
  // The held directory; null when none is held.
  std::shared_ptr<Held> held() const { return held_.lock(); }

  // The open handle of the anchor, for the *at() calls; -1 when there is none.
  int anchorHandle() const { return anchorHandle_; }
  const std::string& anchor() const { return anchor_; }

 private:
  // What identifies one state of a directory.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& other) const;
  };
  struct Listing {
    Stamp stamp;
    std::unordered_set<std::string> names;
    // Lower-case name -> the first entry in name order with that name.
    std::unordered_map<std::string, std::string> folded;
    // The last name looked up and its answer.
    std::optional<std::string> lastAsked;
    std::optional<std::string> lastAnswer;
  };

  // Reads the names of the directory open as `fd` (and closes it); false when it could not be
  // read to the end.
  static bool readNames(int fd, Listing& listing);
  static std::optional<std::string> lookUp(Listing& listing, std::string_view name);
  // The handle `directory` is reached through (the anchor's or the held one), -1 for its path.
  int handleOf(const std::string& directory) const;
  static int statDirectory(int handle, const std::string& directory, struct stat& st);

  std::string anchor_;
  int anchorHandle_ = -1;
  std::optional<Listing> anchorListing_;
  std::unordered_map<std::string, Listing> listings_;
  std::weak_ptr<Held> held_;
};

}  // namespace acdir
