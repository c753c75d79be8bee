// acdir-check DIR [--repair] [--plausible]: the command behind the program, so that tests run it
// in-process. DIR is the aircraft data directory on the host (the folder that holds RECORD.IDX).
//
// Prints one line per fault, "FILE record N: what is wrong" ("FILE: ..." for a whole file),
// with "-- repaired: how" or "-- not repaired" appended under --repair, then --plausible's
// remarks, "record number N: what is hard to believe", and a summary line. Exit status: 0
// nothing to report, 1 faults (found or repaired) or remarks, 2 the check could not run (bad
// arguments, no database in DIR, a file that cannot be read, a repair that cannot be written).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace acdir {

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace acdir
