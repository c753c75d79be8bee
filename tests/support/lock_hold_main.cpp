// acdir_lock_hold DIRECTORY FILE shared|exclusive: another program holding the database lock,
// for tests that run programs side by side (the Linux and the Windows build on one directory).
// Takes the lock on FILE in DIRECTORY (seen as drive C:) through the host file system, as the
// program takes it, within 30 seconds; says "held" on standard output, and holds it until its
// standard input ends. Exit status 0 after holding it, 1 when it could not be taken.
#include <chrono>
#include <iostream>
#include <string>

#include "platform/host_file_system.h"

int main(int argc, char** argv) {
  using namespace acdir;
  if (argc != 4) {
    std::cerr << "usage: acdir_lock_hold DIRECTORY FILE shared|exclusive\n";
    return 2;
  }
  const LockMode mode = std::string(argv[3]) == "shared" ? LockMode::kShared : LockMode::kExclusive;
  HostFileSystem files(argv[1]);
  LockResult lock = files.lockFile(std::string("C:\\") + argv[2], mode, std::chrono::seconds(30));
  if (lock.status != LockResult::Status::kHeld) {
    std::cout << "not held" << std::endl;
    return 1;
  }
  std::cout << "held" << std::endl;
  while (std::cin.get() != std::char_traits<char>::eof()) {
  }
  return 0;
}
