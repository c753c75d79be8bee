// Trials of the database lock through two mounts of one directory, acting as two machines:
// bench/latency_fs.h mounted with locks passed, kept to each mount, failing (EIO) and missing
// (ENOLCK), 1 ms a request, no interrupted waits. Run by hand (build/bench/acdir_lock_trials,
// as root or with fusermount3); prints one line a trial. It checks:
//   - --lock-test on one mount sees --hold-lock on the other where locks are passed (exit 0) and
//     says the share keeps them where they are kept local (exit 1);
//   - on a mount whose locks fail, or that has none, an import changes no byte (exit 2), and
//     with --no-lock only the mount that has no locks is changed;
//   - a wait with a holder that does not let go ends within a second of --wait, although no
//     signal ends the mount's lock waits.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "bench/latency_fs.h"

namespace {

namespace fs = std::filesystem;
using acdir::bench::LatencyFs;
using acdir::bench::LockPassing;
using Clock = std::chrono::steady_clock;

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string bytesOf(const fs::path& dir) {
  std::string all;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    all += entry.path().filename().string() + "\n" + bytes.str();
  }
  return all;
}

int failures = 0;
void report(bool ok, const std::string& what) {
  std::cout << (ok ? "[ok]   " : "[FAIL] ") << what << std::endl;
  failures += ok ? 0 : 1;
}

// Starts --hold-lock on `dir` for `seconds` in the background; returns once it holds the lock.
void holdLock(const std::string& dir, int seconds, const fs::path& out) {
  fs::remove(out);
  run(std::string(ACDIR_CHECK) + " --hold-lock " + std::to_string(seconds) + " " + dir + " > " +
      out.string() + " 2>&1 &");
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(out);
    std::string line;
    if (std::getline(in, line) && line.find("holding") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int main() {
  if (const std::string why = LatencyFs::whyUnavailable(); !why.empty()) {
    std::cout << "lock trials skipped: " << why << '\n';
    return 0;
  }
  char base[] = "/tmp/acdir-lock-trials-XXXXXX";
  const fs::path tmp = ::mkdtemp(base);
  const fs::path source = tmp / "server";
  fs::create_directories(source);
  std::ofstream(tmp / "none.csv") << "aircraftName\n";
  std::ofstream(tmp / "rows.csv") << "aircraftName,engines\nTRIAL ONE,1\nTRIAL TWO,2\n";
  run(std::string(ACDIR_IMPORT) + " --install " + (source / "db").string() + " " +
      (tmp / "none.csv").string() + " 2>/dev/null");
  const auto delay = std::chrono::microseconds(1000);
  const auto mount = [&](const std::string& name, LockPassing locks) {
    fs::create_directories(tmp / name);
    return std::make_unique<LatencyFs>(source.string(), (tmp / name).string(), delay, 0, locks);
  };
  const std::string rows = (tmp / "rows.csv").string();
  const fs::path held = tmp / "held.txt";
  {
    auto a = mount("passedA", LockPassing::kPassed);
    auto b = mount("passedB", LockPassing::kPassed);
    holdLock((tmp / "passedA/db").string(), 3, held);
    const int seen =
        run(std::string(ACDIR_CHECK) + " --lock-test " + (tmp / "passedB/db").string());
    report(seen == 0, "locks passed: --lock-test sees --hold-lock of the other mount (exit " +
                          std::to_string(seen) + ")");
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // A holder that does not let go within the wait; no signal ends the mount's lock waits.
    holdLock((tmp / "passedA/db").string(), 8, held);
    const auto start = Clock::now();
    const int waited = run(std::string(ACDIR_IMPORT) + " --wait 2 " +
                           (tmp / "passedB/db").string() + " " + rows + " 2>/dev/null");
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    char text[160];
    std::snprintf(text, sizeof text,
                  "no interrupted waits: --wait 2 against a holder of 8 s ended after %.2f s "
                  "(exit %d)",
                  took, waited);
    report(waited == 2 && took < 3.0, text);
    std::this_thread::sleep_for(std::chrono::seconds(7));
  }
  {
    auto c = mount("localC", LockPassing::kKeptLocal);
    auto d = mount("localD", LockPassing::kKeptLocal);
    holdLock((tmp / "localC/db").string(), 2, held);
    const int seen = run(std::string(ACDIR_CHECK) + " --lock-test " + (tmp / "localD/db").string() +
                         " >/dev/null");
    report(seen == 1, "locks kept local: --lock-test says the share keeps them (exit " +
                          std::to_string(seen) + ")");
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  for (const auto& [name, locks] :
       {std::pair{"failing", LockPassing::kFailing}, std::pair{"nolocks", LockPassing::kNone}}) {
    auto m = mount(name, locks);
    const std::string dir = (tmp / name / "db").string();
    const std::string before = bytesOf(source / "db");
    const int plain = run(std::string(ACDIR_IMPORT) + " " + dir + " " + rows + " 2>/dev/null");
    const int repair = run(std::string(ACDIR_CHECK) + " --repair " + dir + " >/dev/null 2>&1");
    const bool unchanged = bytesOf(source / "db") == before;
    report(plain == 2 && repair == 2 && unchanged,
           std::string(name) + ": import exit " + std::to_string(plain) + ", repair exit " +
               std::to_string(repair) + (unchanged ? ", no byte changed" : ", CHANGED"));
    const int noLock =
        run(std::string(ACDIR_IMPORT) + " --no-lock " + dir + " " + rows + " 2>/dev/null");
    const bool changed = bytesOf(source / "db") != before;
    const bool expected =
        locks == LockPassing::kNone ? noLock == 0 && changed : noLock == 2 && !changed;
    report(expected, std::string(name) + ": import --no-lock exit " + std::to_string(noLock) +
                         (changed ? ", stored" : ", no byte changed"));
  }
  fs::remove_all(tmp);
  std::cout << (failures == 0 ? "lock trials: all passed\n" : "lock trials: FAILED\n");
  return failures == 0 ? 0 : 1;
}
