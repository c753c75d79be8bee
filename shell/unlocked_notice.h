// The program's one word that the aircraft directory is not protected by the database lock
// (data/database_lock.h): told once per run, the first time an operation goes on without the
// lock. A box over rows 11 to 13 says so for two seconds and the screen under it comes back,
// so whatever screen the operation belongs to goes on as it was.
#pragma once

#include <string>

namespace acdir {

struct Program;

inline constexpr const char* kNotProtectedNotice =
    "The AIRCRAFT directory is NOT PROTECTED by the database lock.";
// Below it: with --no-lock, the reason and that changes go on; without it, that only reading
// does (a change is refused through the disk notice).
inline constexpr const char* kChangesUnprotectedNotice = "Saves go on without it (--no-lock): ";
inline constexpr const char* kOnlyReadingNotice = "Records can be read, not saved: ";

// Sets p.locking.unlocked to show the notice.
void installUnlockedNotice(Program& p);

// Shows it now, with the host's `reason`.
void showUnlockedNotice(Program& p, const std::string& reason);

}  // namespace acdir
