// acdir-check [--repair] [--plausible] DIR: the command behind the program, so that tests run it
// in-process. DIR is the aircraft data directory on the host (the folder that holds RECORD.IDX).
//
// Prints one line per fault, "FILE record N: what is wrong" ("FILE: ..." for a whole file),
// then --plausible's remarks, "record number N: what is hard to believe", and a summary line.
// Under --repair the repair is written first and each fault line then ends in "-- repaired:
// how" once every file its repair changes is on disk, "-- not repaired: why" when writing one
// of them failed, or "-- not repaired" when nothing can be done about it. Exit status: 0
// nothing to report, 1 faults (found or repaired) or remarks, 2 the check could not run (bad
// arguments, no database in DIR, a file that cannot be read, a repair that could not be
// written, a report that could not be written).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace acdir {

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace acdir
