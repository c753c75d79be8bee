// Whether a share passes the database lock between machines, for a club to find out once per
// share: `acdir-check --hold-lock SECONDS DIR` on one machine takes the exclusive lock, says so
// and holds it; `acdir-check --lock-test DIR`, run meanwhile on another machine, asks for the
// lock without waiting and reports whether it sees the lock held (the share passes locks, exit
// 0) or not (the share keeps locks to each machine, or has none: exit 1; the directory must not
// then be used from two machines at once). Neither changes a byte of the database.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

namespace acdir {

class StopSignals;
class ToolDatabase;

inline constexpr const char* kLocksPassedText =
    "the lock taken on another machine is seen here: this share passes locks";
inline constexpr const char* kLocksKeptText =
    "no lock taken on another machine is seen here: this share keeps locks to itself, and the "
    "directory must not be used from two machines at once (unless no other machine holds "
    "acdir-check --hold-lock on it right now)";
inline constexpr const char* kNoLocksText =
    "this file system takes no locks at all: the directory must not be used from two machines "
    "at once";

// Holds the exclusive lock on `directory`'s database for `hold` (or until SIGINT or SIGTERM),
// saying so on `out` when taken. Returns the exit status (2 when it cannot be taken).
int holdDatabaseLock(ToolDatabase& database, const std::string& directory,
                     std::chrono::milliseconds hold, const StopSignals& stop, std::ostream& out,
                     std::ostream& err);

// The test on the other machine, reported on `out`. Returns the exit status.
int testDatabaseLock(ToolDatabase& database, const std::string& directory, std::ostream& out,
                     std::ostream& err);

}  // namespace acdir
