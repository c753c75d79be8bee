// The directory on a share one round trip away: the program's operations on the local disk and
// through the delaying pass-through file system (bench/latency_fs.h), each with its time, the
// requests the share answered, and the ratio share/local; and the floors of raw system calls,
// measured in the same run (bench/bench_support.h).
//
// The database: 9,998 records (4,193 under A), written straight into its files; the program's
// parameter file names C:\NV\AIRCRAFT\ below the directory the program starts in. Operations:
//   listing  the full listing, F1 to the statistics window, in the real program on a pty
//   scan     a name scan of the letter file of A (a prefix that matches none), headless
//   get      GET by number, headless
//   delete   DELETE of the last entry of A.IDX on the record screen (number, Enter, Y), headless
//   add      ADD with save of that number again (the free-number read, then the store), headless
//   save     the store alone (F1 in the save menu)
//   export   acdir-export of the whole database to a local file
//   check    acdir-check of the whole database
//   import   acdir-import --replace of the exported rows into a fresh database
// Headless operations run the program's own code in this process on the headless backend
// (waits take no time); the others run the built programs.
//
// Usage: acdir_share_bench [--delay-us N] [--records N] [--import-rows N] [--runs N]
//                          [--only op,op,...] [--limit SECONDS] [--no-share]
// --limit ends an operation's runs on the share once one run took longer (the figure printed is
// that run's). Exit status 0, also when the share cannot be mounted (it says why and skips).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/headless_program.h"
#include "bench/latency_fs.h"
#include "data/record_file.h"
#include "data/record_store.h"
#include "platform/directory_names.h"
#include "platform/headless.h"
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "records/record_delete.h"
#include "records/record_lookup.h"
#include "records/record_screen.h"
#include "shell/install.h"
#include "shell/program_state.h"
#include "tests/support/fleet_database.h"
#include "tests/support/temp_dir.h"

namespace acdir::bench {
namespace {

namespace fs = std::filesystem;

struct Options {
  std::chrono::microseconds delay{1000};
  int records = testing::kFleetRecords;
  int importRows = -1;  // all
  int runs = 3;
  std::set<std::string> only;
  double limit = 120;
  bool share = true;
  bool wants(const std::string& op) const { return only.empty() || only.count(op) > 0; }
};

// One place the database lives: the local directory, or the same one through the mount.
struct Place {
  std::string name;
  fs::path root;                     // where the program starts; NV/AIRCRAFT below it
  const LatencyFs* share = nullptr;  // the mount, whose requests are counted
  RequestTally tally() const { return share ? share->tally() : RequestTally{}; }
  fs::path dataDirectory() const { return root / "NV" / "AIRCRAFT"; }
};

struct Figure {
  double seconds = 0;
  RequestTally requests;
  int runs = 0;
};

// Runs `work` up to `runs` times at `place`; the median time and the requests of one run.
Figure measure(const Place& place, int runs, double limit, const std::function<void()>& work) {
  std::vector<double> times;
  RequestTally requests;
  for (int i = 0; i < runs; ++i) {
    const RequestTally before = place.tally();
    times.push_back(secondsOf(work));
    requests = place.tally() - before;
    if (times.back() > limit) break;
  }
  return {median(times), requests, static_cast<int>(times.size())};
}

// The highest record number filed under A: the last entry of A.IDX.
int lastUnderA(int records) {
  int last = 0;
  for (int n = 2; n <= records + 1; ++n) {
    if (testing::fleetLetter(n) == 'A') last = n;
  }
  return last;
}

// A fresh INSTALL of C:\NV\AIRCRAFT below `root`, through the real dialogue.
void installFresh(const fs::path& root) {
  fs::create_directories(root / "NV" / "AIRCRAFT");
  HeadlessProgram h(root);
  h.backend.pushText("C:\\NV\\AIRCRAFT");
  h.backend.pushKey(keys::kEnter);
  h.backend.pushKey("Y");
  installDatabase(h.program);
}

class Bench {
 public:
  Bench(Options options, fs::path work) : o_(std::move(options)), work_(std::move(work)) {}

  void run() {
    const fs::path source = work_ / "share-source";
    const fs::path mount = work_ / "share";
    const fs::path local = work_ / "local";
    for (const fs::path& root : {source, local}) {
      testing::writeFleetDatabase(root / "NV" / "AIRCRAFT", o_.records);
      testing::writeFleetParameters(root);
    }
    installFresh(work_ / "fresh");
    fs::create_directories(mount);
    // Directories older than a kept listing of their names needs, as on a database in daily use.
    std::this_thread::sleep_for(DirectoryNames::kCoarseSettle);

    std::printf("database: %d records, %d under A; delay %lld us a request; %d runs\n", o_.records,
                underA(), static_cast<long long>(o_.delay.count()), o_.runs);
    const Place localPlace{"local", local, nullptr};
    exportedCsv_ = work_ / "exported.csv";
    runAll(localPlace, local_);
    floors(localPlace, localFloors_, true);

    if (!o_.share) {
      report(false);
      return;
    }
    const std::string why = LatencyFs::whyUnavailable();
    if (!why.empty()) {
      std::printf("share: skipped: %s\n", why.c_str());
      report(false);
      return;
    }
    std::optional<LatencyFs> share;
    try {
      share.emplace(source.string(), mount.string(), o_.delay);
    } catch (const std::exception& e) {
      std::printf("share: skipped: %s\n", e.what());
      report(false);
      return;
    }
    std::printf("share: %s mounted at %s\n", source.c_str(), mount.c_str());
    const Place sharePlace{"share", mount, &*share};
    runAll(sharePlace, share_);
    floors(sharePlace, shareFloors_, false);
    share->unmount();
    std::printf("share: unmounted\n");
    report(true);
  }

 private:
  int underA() const {
    int n = 0;
    for (int k = 2; k <= o_.records + 1; ++k) n += testing::fleetLetter(k) == 'A';
    return n;
  }

  void note(const Place& place, const std::string& op, const Figure& f) {
    std::printf("  %-6s %-8s %9.5f s  (%d run%s)  %s\n", place.name.c_str(), op.c_str(), f.seconds,
                f.runs, f.runs == 1 ? "" : "s", place.share ? f.requests.text().c_str() : "");
    std::fflush(stdout);
  }

  void runAll(const Place& place, std::map<std::string, Figure>& figures) {
    const double limit = place.share ? o_.limit : 1e9;
    auto record = [&](const std::string& op, const Figure& f) {
      figures[op] = f;
      note(place, op, f);
    };
    if (o_.wants("listing")) {
      TerminalListing listing(place.root, ACDIR_BINARY, o_.records);
      std::vector<double> times;
      RequestTally before, requests;
      for (int i = 0; i < o_.runs; ++i) {
        times.push_back(listing.once([&] { before = place.tally(); },
                                     [&] { requests = place.tally() - before; }));
        if (times.back() > limit) break;
      }
      record("listing", {median(times), requests, static_cast<int>(times.size())});
    }
    HeadlessProgram h(place.root);
    Program& p = h.program;
    if (o_.wants("scan")) {
      record("scan", measure(place, o_.runs, limit, [&] {
               p.workingRecord.recordNumber = 0;
               p.lineEntry.typedText = "AZZZZ";
               lookupSelection(p, p.records);
               if (p.workingRecord.recordNumber != 0) throw std::runtime_error("scan matched");
             }));
    }
    if (o_.wants("get")) {
      const int number = std::min(5000, o_.records + 1);
      record("get", measure(place, o_.runs, limit, [&] {
               p.workingRecord.recordNumber = 0;
               p.lineEntry.typedText = std::to_string(number);
               lookupSelection(p, p.records);
               if (p.workingRecord.recordNumber != number) throw std::runtime_error("no GET");
             }));
    }
    const int victim = lastUnderA(o_.records);
    if (o_.wants("delete") || o_.wants("add")) {
      drawRecordScreen(p);
      std::vector<double> deletes, adds, saves;
      Figure del, add, save;
      for (int i = 0; i < o_.runs; ++i) {
        h.backend.pushText(std::to_string(victim));
        h.backend.pushKey(keys::kEnter);
        h.backend.pushKey("Y");
        RequestTally before = place.tally();
        deletes.push_back(secondsOf([&] { deleteRecord(p, p.records); }));
        del.requests = place.tally() - before;
        WorkingRecord& w = p.workingRecord;
        before = place.tally();
        RequestTally beforeSave;
        double saving = 0;
        adds.push_back(secondsOf([&] {
          w.recordNumber = static_cast<std::int16_t>(victim);
          readRecord(p);
          if (!w.slotEmpty) throw std::runtime_error("DELETE left the number in use");
          w.values = testing::fleetRecord(victim);
          w.isNew = 1;
          beforeSave = place.tally();
          saving = secondsOf([&] { storeNewRecord(p); });
          if (w.isNew != 0) throw std::runtime_error("ADD did not store");
        }));
        add.requests = place.tally() - before;
        saves.push_back(saving);
        save.requests = place.tally() - beforeSave;
      }
      del.seconds = median(deletes);
      del.runs = o_.runs;
      add.seconds = median(adds);
      add.runs = o_.runs;
      save.seconds = median(saves);
      save.runs = o_.runs;
      record("delete", del);
      record("add", add);
      record("save", save);
    }
    const std::string dir = place.dataDirectory().string();
    if (o_.wants("export") || o_.wants("import")) {
      record(
          "export", measure(place, o_.runs, limit, [&] {
            std::string errors;
            if (runQuietly({ACDIR_EXPORT, dir, "--output", exportedCsv_.string()}, &errors) != 0) {
              throw std::runtime_error("acdir-export: " + errors);
            }
          }));
    }
    if (o_.wants("check")) {
      record("check", measure(place, o_.runs, limit, [&] {
               std::string errors;
               if (runQuietly({ACDIR_CHECK, dir}, &errors) != 0) {
                 throw std::runtime_error("acdir-check: " + errors);
               }
             }));
    }
    if (o_.wants("import")) {
      const fs::path rows = importFile();
      // The fresh database is copied in below the local directory (for the share: its source),
      // so that only the import itself goes through the mount.
      const fs::path target = place.root / "fresh";
      const fs::path targetSource = place.share ? work_ / "share-source" / "fresh" : target;
      record("import", measure(place, 1, limit, [&] {
               fs::remove_all(targetSource);
               fs::copy(work_ / "fresh", targetSource, fs::copy_options::recursive);
               std::string errors;
               const int status = runQuietly({ACDIR_IMPORT, (target / "NV" / "AIRCRAFT").string(),
                                              "--input", rows.string(), "--replace"},
                                             &errors);
               if (status != 0) throw std::runtime_error("acdir-import: " + errors);
             }));
    }
  }

  // The exported rows, cut to --import-rows.
  fs::path importFile() {
    if (o_.importRows < 0) return exportedCsv_;
    std::ifstream in(exportedCsv_);
    const fs::path cut = work_ / "import.csv";
    std::ofstream out(cut);
    std::string line;
    for (int i = 0; i <= o_.importRows && std::getline(in, line); ++i) out << line << '\n';
    return cut;
  }

  void floors(const Place& place, std::map<std::string, Figure>& figures, bool prescribed) {
    const RawPaths paths(place.dataDirectory());
    auto record = [&](const std::string& op, const Figure& f) {
      figures[op] = f;
      note(place, op, f);
    };
    std::size_t sink = 0;
    if (prescribed) {
      record("floor:listing (prescribed, 2 passes)",
             measure(place, o_.runs, 1e9, [&] { sink += rawPrescribedListing(paths); }));
      record("floor:scan (prescribed)", measure(place, o_.runs, 1e9, [&] {
               sink += static_cast<std::size_t>(rawPrescribedScan(paths, 'A', "AZZZZ"));
             }));
    }
    record("floor:whole files, A to Z", measure(place, o_.runs, 1e9, [&] {
             sink += rawWholeFiles(paths, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
           }));
    record("floor:whole files, A",
           measure(place, o_.runs, 1e9, [&] { sink += rawWholeFiles(paths, "A"); }));
    if (sink == 0) std::printf("(nothing read)\n");
  }

  void report(bool withShare) {
    std::printf("\n%-40s %10s %10s %8s %s\n", "operation", "local s", "share s", "share/",
                "share requests");
    for (const auto& [op, l] : local_) {
      const auto s = share_.find(op);
      if (withShare && s != share_.end()) {
        std::printf("%-40s %10.5f %10.5f %8.1f %s\n", op.c_str(), l.seconds, s->second.seconds,
                    s->second.seconds / l.seconds, s->second.requests.text().c_str());
      } else {
        std::printf("%-40s %10.5f %10s\n", op.c_str(), l.seconds, "-");
      }
    }
    auto floorLine = [&](const char* what, const std::string& op, const std::string& floor) {
      const auto a = local_.find(op);
      const auto b = localFloors_.find(floor);
      if (a == local_.end() || b == localFloors_.end()) return;
      std::printf("local %-10s / %-36s = %.2f\n", what, floor.c_str(),
                  a->second.seconds / b->second.seconds);
    };
    std::printf("\nfloors (raw system calls, this run):\n");
    for (const auto& [op, f] : localFloors_) {
      const auto s = shareFloors_.find(op);
      std::printf("%-40s %10.5f %10s %s\n", op.c_str(), f.seconds,
                  s != shareFloors_.end() ? std::to_string(s->second.seconds).c_str() : "-",
                  s != shareFloors_.end() ? s->second.requests.text().c_str() : "");
    }
    floorLine("scan", "scan", "floor:scan (prescribed)");
    std::printf(
        "goals at 1 ms: listing <= 2 s, scan <= 1 s, add <= 0.1 s, import of 9,998 <= 10 s\n");
  }

  Options o_;
  fs::path work_;
  fs::path exportedCsv_;
  std::map<std::string, Figure> local_, share_, localFloors_, shareFloors_;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
      return argv[++i];
    };
    if (a == "--delay-us") {
      o.delay = std::chrono::microseconds(std::stoll(next()));
    } else if (a == "--records") {
      o.records = std::clamp(std::stoi(next()), 10, testing::kFleetRecords);
    } else if (a == "--import-rows") {
      o.importRows = std::stoi(next());
    } else if (a == "--runs") {
      o.runs = std::max(1, std::stoi(next()));
    } else if (a == "--limit") {
      o.limit = std::stod(next());
    } else if (a == "--no-share") {
      o.share = false;
    } else if (a == "--only") {
      std::stringstream list(next());
      for (std::string op; std::getline(list, op, ',');) o.only.insert(op);
    } else {
      throw std::runtime_error("unknown argument " + a);
    }
  }
  return o;
}

}  // namespace
}  // namespace acdir::bench

int main(int argc, char** argv) {
  try {
    const acdir::bench::Options options = acdir::bench::parse(argc, argv);
    acdir::testing::TempDir work;
    acdir::bench::Bench(options, work.path()).run();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "acdir_share_bench: %s\n", e.what());
    return 1;
  }
}
