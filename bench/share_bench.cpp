// The directory on a share one round trip away: the program's operations on the local disk and
// through the delaying pass-through file system (bench/latency_fs.h), each with its time, the
// requests the share answered (lock requests included) and the bytes it read and wrote, beside
// the floor of each: its files each read once, measured in the same run (bench/bench_support.h).
// Every operation's requests on the share are held against its budget; the benchmark fails when
// one is over.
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
//   repair   acdir-check --repair of a copy whose RECORD.IDX was cut short (no budget: its
//            time bounds how long it holds the exclusive lock)
//   import   acdir-import --replace of the exported rows into a fresh database
// Headless operations run the program's own code in this process on the headless backend
// (waits take no time); the others run the built programs.
//
// Usage: acdir_share_bench [--delay-us N[,N...]] [--mbit N] [--records N] [--import-rows N]
//                          [--runs N] [--only op,op,...] [--limit SECONDS] [--no-share]
//                          [--budgets] [--ceilings op=N,...] [--trace FILE]
// Each delay is measured in turn on the same mount (1 ms by default); --mbit limits the link's
// bandwidth (megabits a second, 0 for none). --limit ends an operation's runs on the share once
// one run took longer (the figure printed is that run's). --budgets is the short form: one run of
// each operation on the share at the first delay, no local runs and no floors, and exit status 77
// when the share cannot be mounted. --ceilings holds the operations named to another limit than
// their budget for the exit status (one not met yet is held to what it makes now, so that no
// change makes more); the budget is still printed, OVER where it is not met. --trace writes
// every request of the share to FILE.
// Exit status 1 when an operation's requests are over its budget; 0 otherwise, also when the
// share cannot be mounted without --budgets (it says why and skips).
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
#include "platform/host_file_system.h"
#include "platform/key_codes.h"
#include "records/record_delete.h"
#include "records/record_lookup.h"
#include "records/record_screen.h"
#include "shell/install.h"
#include "shell/program_state.h"
#include "testkit/headless.h"
#include "tests/support/fleet_database.h"
#include "tests/support/temp_dir.h"

namespace acdir::bench {
namespace {

namespace fs = std::filesystem;

struct Options {
  std::vector<std::chrono::microseconds> delays{std::chrono::microseconds(1000)};
  std::uint64_t bytesPerSecond = 0;  // the link's bandwidth; 0 for none
  int records = testing::kFleetRecords;
  int importRows = -1;  // all
  int runs = 3;
  std::set<std::string> only;
  double limit = 120;
  bool share = true;
  bool budgetsOnly = false;
  // Operations held to another limit than their budget for the exit status (--ceilings).
  std::map<std::string, std::uint64_t> ceilings;
  std::string trace;
  bool wants(const std::string& op) const { return only.empty() || only.count(op) > 0; }
};

// The most requests each operation may make on the share, lock requests included.
const std::map<std::string, std::uint64_t> kBudgets = {
    {"listing", 150}, {"scan", 40},    {"get", 20},    {"add", 30},
    {"delete", 25},   {"export", 150}, {"check", 150}, {"import", 400},
};

// The floor each operation is held against (bench/bench_support.h).
const std::map<std::string, std::string> kFloorOf = {
    {"listing", "all files"},  {"export", "all files"}, {"check", "all files"},
    {"scan", "files of A"},    {"get", "record read"},  {"delete", "delete"},
    {"add", "read and store"}, {"save", "store"},       {"import", "files written"},
};

// One place the database lives: the local directory, or the same one through the mount.
struct Place {
  std::string name;
  fs::path root;               // where the program starts; NV/AIRCRAFT below it
  LatencyFs* share = nullptr;  // the mount, whose requests are counted
  fs::path source;             // for the share: the local directory below the mount
  RequestTally tally() const { return share ? share->tally() : RequestTally{}; }
  void mark(const std::string& text) const {
    if (share) share->traceMark(text);
  }
  fs::path dataDirectory() const { return root / "NV" / "AIRCRAFT"; }
  // Where a path below the place is reached without the share (to set up, not to measure).
  fs::path direct(const fs::path& below) const { return (share ? source : root) / below; }
};

struct Figure {
  double seconds = 0;
  RequestTally requests;
  int runs = 0;
};

// The figures of one place: the local disk, or the share at one delay.
struct Figures {
  std::string title;
  bool share = false;
  std::map<std::string, Figure> operations, floors;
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

// The files of a data directory and their sizes.
std::vector<std::pair<std::string, std::size_t>> fileSizes(const fs::path& directory) {
  std::vector<std::pair<std::string, std::size_t>> sizes;
  for (const fs::directory_entry& e : fs::directory_iterator(directory)) {
    if (e.is_regular_file()) {
      sizes.emplace_back(e.path().filename().string(), static_cast<std::size_t>(e.file_size()));
    }
  }
  return sizes;
}

class Bench {
 public:
  Bench(Options options, fs::path work) : o_(std::move(options)), work_(std::move(work)) {}

  // The exit status.
  int run() {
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
    exportedCsv_ = work_ / "exported.csv";
    if (o_.budgetsOnly) {
      // The import needs the exported rows even when the export is not measured.
      std::string errors;
      if (runQuietly({ACDIR_EXPORT, (local / "NV" / "AIRCRAFT").string(), "--output",
                      exportedCsv_.string()},
                     &errors) != 0) {
        throw std::runtime_error("acdir-export: " + errors);
      }
    }

    std::printf("database: %d records, %d under A; %d run%s\n", o_.records, underA(), o_.runs,
                o_.runs == 1 ? "" : "s");
    const Place localPlace{"local", local, nullptr, {}};
    if (!o_.budgetsOnly) {
      Figures& f = results_.emplace_back(Figures{"local disk", false, {}, {}});
      runAll(localPlace, f);
      floors(localPlace, f);
    }
    if (!o_.share) return report();
    const std::string why = LatencyFs::whyUnavailable();
    std::optional<LatencyFs> share;
    if (why.empty()) {
      try {
        share.emplace(source.string(), mount.string(), o_.delays.front(), o_.bytesPerSecond);
      } catch (const std::exception& e) {
        std::printf("share: skipped: %s\n", e.what());
      }
    } else {
      std::printf("share: skipped: %s\n", why.c_str());
    }
    if (!share) {
      report();
      return o_.budgetsOnly ? 77 : 0;
    }
    std::printf("share: %s mounted at %s\n", source.c_str(), mount.c_str());
    if (!o_.trace.empty()) share->traceTo(o_.trace);
    const Place sharePlace{"share", mount, &*share, source};
    for (const std::chrono::microseconds delay : o_.delays) {
      share->setLink(delay, o_.bytesPerSecond);
      char title[96];
      std::snprintf(title, sizeof title, "share, %.1f ms a request%s", delay.count() / 1000.0,
                    o_.bytesPerSecond == 0 ? "" : bandwidthText().c_str());
      Figures& f = results_.emplace_back(Figures{title, true, {}, {}});
      std::printf("%s\n", title);
      runAll(sharePlace, f);
      if (!o_.budgetsOnly) floors(sharePlace, f);
      if (o_.budgetsOnly) break;
    }
    share->unmount();
    std::printf("share: unmounted\n");
    return report();
  }

 private:
  std::string bandwidthText() const {
    char text[48];
    std::snprintf(text, sizeof text, ", %.0f Mbit/s",
                  static_cast<double>(o_.bytesPerSecond) * 8 / 1e6);
    return text;
  }

  int underA() const {
    int n = 0;
    for (int k = 2; k <= o_.records + 1; ++k) n += testing::fleetLetter(k) == 'A';
    return n;
  }

  void note(const Place& place, const std::string& op, const Figure& f) {
    std::printf("  %-6s %-15s %9.5f s  (%d run%s)  %s%s%s\n", place.name.c_str(), op.c_str(),
                f.seconds, f.runs, f.runs == 1 ? "" : "s",
                place.share ? f.requests.text().c_str() : "", place.share ? ", " : "",
                place.share ? f.requests.bytesText().c_str() : "");
    std::fflush(stdout);
  }

  void runAll(const Place& place, Figures& figures) {
    const double limit = place.share ? o_.limit : 1e9;
    const int runs = o_.budgetsOnly ? 1 : o_.runs;
    auto record = [&](const std::string& op, const Figure& f) {
      figures.operations[op] = f;
      note(place, op, f);
      place.mark("after " + op);
    };
    if (o_.wants("listing")) {
      TerminalListing listing(place.root, ACDIR_BINARY, o_.records);
      std::vector<double> times;
      RequestTally before, requests;
      for (int i = 0; i < runs; ++i) {
        times.push_back(listing.once([&] { before = place.tally(); },
                                     [&] { requests = place.tally() - before; }));
        if (times.back() > limit) break;
      }
      record("listing", {median(times), requests, static_cast<int>(times.size())});
    }
    HeadlessProgram h(place.root);
    Program& p = h.program;
    if (o_.wants("scan")) {
      record("scan", measure(place, runs, limit, [&] {
               p.workingRecord.recordNumber = 0;
               p.lineEntry.typedText = "AZZZZ";
               lookupSelection(p, p.records);
               if (p.workingRecord.recordNumber != 0) throw std::runtime_error("scan matched");
             }));
    }
    if (o_.wants("get")) {
      record("get", measure(place, runs, limit, [&] {
               p.workingRecord.recordNumber = 0;
               p.lineEntry.typedText = std::to_string(getNumber());
               lookupSelection(p, p.records);
               if (p.workingRecord.recordNumber != getNumber()) {
                 throw std::runtime_error("no GET");
               }
             }));
    }
    const int victim = lastUnderA(o_.records);
    if (o_.wants("delete") || o_.wants("add") || o_.wants("save")) {
      drawRecordScreen(p);
      std::vector<double> deletes, adds, saves;
      Figure del, add, save;
      for (int i = 0; i < runs; ++i) {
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
      add.seconds = median(adds);
      save.seconds = median(saves);
      del.runs = add.runs = save.runs = runs;
      record("delete", del);
      record("add", add);
      record("save", save);
    }
    const std::string dir = place.dataDirectory().string();
    if (o_.wants("export") || (o_.wants("import") && !o_.budgetsOnly)) {
      record(
          "export", measure(place, runs, limit, [&] {
            std::string errors;
            if (runQuietly({ACDIR_EXPORT, dir, "--output", exportedCsv_.string()}, &errors) != 0) {
              throw std::runtime_error("acdir-export: " + errors);
            }
          }));
    }
    if (o_.wants("check")) {
      record("check", measure(place, runs, limit, [&] {
               std::string errors;
               if (runQuietly({ACDIR_CHECK, dir}, &errors) != 0) {
                 throw std::runtime_error("acdir-check: " + errors);
               }
             }));
    }
    if (o_.wants("repair") && !o_.budgetsOnly) {
      // A RECORD.IDX cut short among its slots (as a copy that stopped leaves it), mended by
      // acdir-check --repair: the whole command, of which the exclusive lock is a part. Each run
      // on a fresh copy of the database, made beside the mount.
      const fs::path target = place.root / "repair" / "NV" / "AIRCRAFT";
      const fs::path targetSource = place.direct("repair") / "NV" / "AIRCRAFT";
      std::vector<double> times;
      RequestTally requests;
      for (int i = 0; i < runs; ++i) {
        fs::remove_all(place.direct("repair"));
        fs::create_directories(targetSource);
        fs::copy(work_ / "local" / "NV" / "AIRCRAFT", targetSource, fs::copy_options::recursive);
        fs::resize_file(targetSource / "RECORD.IDX", 10000);
        const RequestTally before = place.tally();
        times.push_back(secondsOf([&] {
          std::string errors;
          const int status = runQuietly({ACDIR_CHECK, "--repair", target.string()}, &errors);
          if (status != 1) throw std::runtime_error("acdir-check --repair: " + errors);
        }));
        requests = place.tally() - before;
        if (times.back() > limit) break;
      }
      fs::remove_all(place.direct("repair"));
      record("repair", {median(times), requests, static_cast<int>(times.size())});
    }
    if (o_.wants("import")) {
      const fs::path rows = importFile();
      // The fresh database is copied in below the local directory (for the share: its source),
      // so that only the import itself goes through the mount.
      const fs::path target = place.root / "fresh";
      const fs::path targetSource = place.direct("fresh");
      record("import", measure(place, 1, limit, [&] {
               fs::remove_all(targetSource);
               fs::copy(work_ / "fresh", targetSource, fs::copy_options::recursive);
               std::string errors;
               const int status = runQuietly({ACDIR_IMPORT, (target / "NV" / "AIRCRAFT").string(),
                                              "--input", rows.string(), "--replace"},
                                             &errors);
               if (status != 0) throw std::runtime_error("acdir-import: " + errors);
             }));
      importedSizes_ = fileSizes(targetSource / "NV" / "AIRCRAFT");
    }
  }

  int getNumber() const { return std::min(5000, o_.records + 1); }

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

  // The floors, measured through the same place in the same run.
  void floors(const Place& place, Figures& figures) {
    const RawPaths paths(place.dataDirectory());
    auto record = [&](const std::string& floor, const std::function<void()>& work) {
      const Figure f = measure(place, o_.runs, 1e9, work);
      figures.floors[floor] = f;
      note(place, "floor:" + floor, f);
      place.mark("after floor " + floor);
    };
    std::size_t sink = 0;
    const int victim = lastUnderA(o_.records);
    record("all files", [&] { sink += rawWholeFiles(paths, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"); });
    record("files of A", [&] { sink += rawWholeFiles(paths, "A"); });
    record("record read", [&] { sink += rawRecordRead(paths, getNumber()); });
    record("delete", [&] { sink += rawDelete(paths, victim, 'A'); });
    record("store", [&] { sink += rawStore(paths, victim, 'A'); });
    record("read and store", [&] { sink += rawStore(paths, victim, 'A', true); });
    if (!importedSizes_.empty()) {
      const fs::path floorDirectory = place.root / "floor-import";
      record("files written", [&] {
        // The rows read (on the local disk), the database written once.
        std::ifstream in(importFile(), std::ios::binary);
        const std::string rows((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        sink += rows.size() + rawWriteFiles(floorDirectory, importedSizes_);
      });
      fs::remove_all(place.direct("floor-import"));
    }
    if (sink == 0) std::printf("(nothing read)\n");
  }

  // Prints every place's table; returns 1 when an operation on the share was over its budget.
  int report() {
    bool over = false;
    for (const Figures& f : results_) {
      std::printf("\n%s\n", f.title.c_str());
      std::printf("%-8s %10s %9s %13s   %-16s %10s %9s %13s  %s\n", "", "time s", "requests",
                  "MB read", "floor", "time s", "requests", "MB read", "budget");
      for (const auto& [op, figure] : f.operations) {
        const auto floorName = kFloorOf.find(op);
        const Figure* floor = nullptr;
        if (floorName != kFloorOf.end()) {
          const auto found = f.floors.find(floorName->second);
          if (found != f.floors.end()) floor = &found->second;
        }
        std::string budget;
        const auto b = kBudgets.find(op);
        if (f.share && b != kBudgets.end()) {
          const std::uint64_t made = figure.requests.total();
          budget = (made <= b->second ? "<= " : "OVER ") + std::to_string(b->second);
          std::uint64_t limit = b->second;
          if (const auto c = o_.ceilings.find(op); c != o_.ceilings.end()) {
            limit = c->second;
            budget += " (held to " + std::to_string(limit) + ")";
          }
          if (made > limit) {
            over = true;
            budget += " FAILS";
          }
        }
        auto cells = [&](const Figure* x, bool counted) {
          char text[64];
          if (x == nullptr) {
            std::snprintf(text, sizeof text, "%10s %9s %13s", "-", "", "");
          } else if (!counted) {
            std::snprintf(text, sizeof text, "%10.5f %9s %13s", x->seconds, "", "");
          } else {
            std::snprintf(text, sizeof text, "%10.5f %9llu %13.3f", x->seconds,
                          static_cast<unsigned long long>(x->requests.total()),
                          static_cast<double>(x->requests.bytesRead) / 1e6);
          }
          return std::string(text);
        };
        std::printf("%-8s %s   %-16s %s  %s\n", op.c_str(), cells(&figure, f.share).c_str(),
                    floorName != kFloorOf.end() ? floorName->second.c_str() : "",
                    cells(floor, f.share).c_str(), budget.c_str());
      }
    }
    if (over) std::printf("\nrequests over their limit: see FAILS above\n");
    return over ? 1 : 0;
  }

  Options o_;
  fs::path work_;
  fs::path exportedCsv_;
  std::vector<std::pair<std::string, std::size_t>> importedSizes_;
  std::vector<Figures> results_;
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
      o.delays.clear();
      std::stringstream list(next());
      for (std::string d; std::getline(list, d, ',');) {
        o.delays.emplace_back(std::stoll(d));
      }
      if (o.delays.empty()) throw std::runtime_error("--delay-us needs a value");
    } else if (a == "--mbit") {
      o.bytesPerSecond = static_cast<std::uint64_t>(std::stod(next()) * 1e6 / 8);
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
    } else if (a == "--budgets") {
      o.budgetsOnly = true;
    } else if (a == "--ceilings") {
      std::stringstream list(next());
      for (std::string item; std::getline(list, item, ',');) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) throw std::runtime_error("--ceilings: op=N, not " + item);
        o.ceilings[item.substr(0, equals)] = std::stoull(item.substr(equals + 1));
      }
    } else if (a == "--trace") {
      o.trace = next();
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
    return acdir::bench::Bench(options, work.path()).run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "acdir_share_bench: %s\n", e.what());
    return 1;
  }
}
