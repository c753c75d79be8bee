// The database lock as bytes of a file: POSIX open file description locks (fcntl F_OFD_SETLKW)
// on two bytes far past any data, so that a program that takes no lock still reads and writes
// the file as before. The bytes are part of the file format, for any program that wants to
// cooperate:
//   byte kLockDatabaseByte (1 GiB + 1): the database lock itself, a read lock while reading, a
//       write lock while changing the files;
//   byte kLockGateByte (1 GiB): taken before the database byte and let go once it is held, a read
//       lock by a reader and a write lock by a writer, so that a writer waiting for readers to
//       finish stops new readers from coming in before it (a stream of readers cannot starve it).
// A program that knows only the database byte still excludes and is excluded correctly.
//
// Waiting happens in the kernel (F_OFD_SETLKW); the time limit is a per-thread timer whose
// signal, installed without SA_RESTART, interrupts the wait. Open file description locks belong
// to the open file, not the process: closing another descriptor of the same file keeps them,
// and they go when their descriptor is closed or the process ends.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/file_system.h"

namespace acdir {

inline constexpr std::int64_t kLockGateByte = 0x40000000;  // 1,073,741,824
inline constexpr std::int64_t kLockDatabaseByte = kLockGateByte + 1;

enum class RangeLockStatus { kHeld, kTimedOut, kUnsupported, kFailed };

// Takes the database lock on the open file `fd` (open to read for kShared, to read and write
// for kExclusive) by the gate protocol above, waiting until `deadline` at the latest. kFailed
// leaves the host's errno in `error`; kUnsupported names a file system without such locks.
RangeLockStatus lockDatabaseRange(int fd, LockMode mode,
                                  std::chrono::steady_clock::time_point deadline, int& error);

}  // namespace acdir
