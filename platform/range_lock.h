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
// The wait's contract: a lock held by another program is waited for, and the wait ends by the
// deadline on every file system. The first try takes the lock without blocking (F_OFD_SETLK).
// When it is held elsewhere the wait happens in the kernel (F_OFD_SETLKW) on a helper thread,
// whose per-thread timer signal, installed without SA_RESTART, interrupts it at the deadline.
// Some file systems forward locks but let no signal end a waiting request (a FUSE file system
// without interrupts): when the kernel wait has not ended shortly after its deadline, it is
// left behind (its thread ends whenever the request does, and then closes its own descriptor
// without taking anything), the wait ends on time, and from then on every wait on that file
// system (its device) takes the lock without blocking, retried on the clock every
// kLockRetryMillis, the gate byte held meanwhile as in the kernel wait (so a waiting writer
// still keeps new readers out). A FUSE file system is waited on that way from the start: the
// kernel waits for the answer to a lock request it has sent even when the process is killed,
// so a request left behind there would hold up the end of the process. Open file description locks
// belong to the open file, not the process: closing another descriptor of the same file keeps them,
// and they go when their description's last descriptor is closed or the process ends.
#pragma once

#include <chrono>
#include <cstdint>

struct flock;

#include "platform/file_system.h"

namespace acdir {

inline constexpr std::int64_t kLockGateByte = 0x40000000;  // 1,073,741,824
inline constexpr std::int64_t kLockDatabaseByte = kLockGateByte + 1;

enum class RangeLockStatus { kHeld, kTimedOut, kUnsupported, kFailed };

// Takes the database lock on the open file `fd` (open to read for kShared, to read and write
// for kExclusive) by the gate protocol above, waiting until `deadline` at the latest. kFailed
// leaves the host's errno in `error`; kUnsupported names a file system without such locks.
// After anything but kHeld the caller closes `fd`: a kernel wait left behind may still be granted
// to its open file later, and such a lock goes with the file's last descriptor.
// `kernelWait` stands in for the kernel's blocking lock call (a test gives one that no signal
// ends); it returns 0 or -1 with errno, as fcntl(F_OFD_SETLKW) does.
using KernelLockWait = int (*)(int fd, struct flock* lock);
RangeLockStatus lockDatabaseRange(int fd, LockMode mode,
                                  std::chrono::steady_clock::time_point deadline, int& error,
                                  KernelLockWait kernelWait = nullptr);

// How often a wait that does not block tries again.
inline constexpr int kLockRetryMillis = 20;
// How long after its deadline a kernel wait may take to end before it is left behind.
inline constexpr int kKernelWaitGraceMillis = 200;

}  // namespace acdir
