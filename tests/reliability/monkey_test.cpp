// The monkey run: random keys, seeded and weighted to the keys the screens use, typed into the
// whole program from start-up (banner, main menu and every screen behind it) on the headless
// backend, over a database of 4,000 records. EXIT TO DOS starts the program again. MAIN MENU's
// hand-over finds no suite program (its notice), and INSTALL is answered N at its question, so
// the database is never replaced.
//
// What must hold: no crash (the sanitizer build runs the same test), no fatal screen, no hang
// and no key wait that spins. The keyboard types on demand on the virtual clock; a wait that
// polls for keys more than kSpinLimit times without virtual time passing spins, a wait that
// lets an hour of virtual time pass without asking for a key hangs, and a watchdog ends the
// run when no key is asked for in a minute of real time. After every save and delete the
// database is checked with acdir-check's own check (checkDatabase): a check runs at the first
// key asked for once data was written and every file is closed again, which is sound because
// no save or delete waits for a key between its writes when no fault is injected; and once
// more at the end.
//
// ACDIR_MONKEY_KEYS sets the number of keys (10,000 by default), ACDIR_MONKEY_SEED the seed.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/key_codes.h"
#include "shell/start_program.h"
#include "tests/reliability/reliability_database.h"
#include "tools/database_check.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using namespace testing;

constexpr int kSpinLimit = 100'000;
constexpr auto kHangLimit = std::chrono::hours(1);

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : fallback;
}

// The keys and how often each is typed, by weight.
struct WeightedKey {
  std::string key;
  int weight;
};
std::vector<WeightedKey> keyWeights() {
  std::vector<WeightedKey> w = {
      {keys::kEnter, 150},
      {keys::kEscape, 40},
      {keys::kF1, 40},
      {keys::kF2, 30},
      {keys::kF3, 20},
      {keys::kUp, 20},
      {keys::kDown, 20},
      {keys::kLeft, 15},
      {keys::kRight, 15},
      {keys::kPgUp, 10},
      {keys::kPgDn, 10},
      {keys::kHome, 8},
      {keys::kEnd, 8},
      {keys::kBackspace, 12},
      {keys::kDel, 8},
      {keys::kIns, 4},
      {keys::kCtrlLeft, 3},
      {keys::kCtrlRight, 3},
      {keys::kCtrlEnd, 3},
      {keys::kTab, 2},
      {keys::function(4), 2},
      {keys::function(9), 1},
      {keys::kF10, 1},
      {"Y", 25},
      {"N", 12},
      {"y", 5},
      {"n", 3},
      {" ", 10},
      {"?", 3},
      {"/", 2},
      {"#", 1},
      {"-", 1},
  };
  for (char c = '0'; c <= '9'; ++c) w.push_back({std::string(1, c), 12});
  for (char c = 'A'; c <= 'Z'; ++c) w.push_back({std::string(1, c), 3});
  for (char c = 'a'; c <= 'z'; ++c) w.push_back({std::string(1, c), 1});
  return w;
}

// Where the keys went: each screen by a text it shows while it waits.
const std::vector<std::pair<std::string, std::string>>& screens() {
  static const std::vector<std::pair<std::string, std::string>> s = {
      {"save menu", "F1 = SAVE THIS FILE"},
      {"delete question", "Delete this AIRCRAFT (Y/N)"},
      {"record editor", "Cursor control keys:"},
      {"record selection", "Enter AIRCRAFT NAME or NUMBER"},
      {"ADD's number", "Enter NEW record number"},
      {"record help", "Selection F1 allows you to PULL"},
      {"record screen", "F1 = GET AIRCRAFT RECORD"},
      {"statistics", "[ Any Key to Continue ]"},
      {"listing", "Press the SPACE BAR to stop the listing"},
      {"manufacturer search", "Enter NAME to search"},
      {"engine search", "Enter number engines to search"},
      {"search menu", "F1 = LIST ALPHABETICALLY"},
      {"report choice", "SEARCH SCREEN REPORT PREPARATION"},
      {"information", "Before you can use the AIRCRAFT DIRECTORY MODULE"},
      {"INSTALL", "Please input complete path"},
      {"disk notice", "Please check your floppy disk"},
      {"main menu", "EXIT TO DOS"},
  };
  return s;
}

struct MonkeyEnd {};  // the keys are all typed
struct Spin {
  std::string screen;
};
struct Hang {
  std::string screen;
};

class Monkey {
 public:
  Monkey(Rig& rig, std::uint64_t seed, std::uint64_t keys)
      : rig_(rig), random_(seed), limit_(keys) {
    for (const WeightedKey& k : keyWeights()) {
      keys_.push_back(k.key);
      weights_.push_back(k.weight);
    }
    pick_ = std::discrete_distribution<std::size_t>(weights_.begin(), weights_.end());
    rig.keyboard.hook = [this](std::optional<std::chrono::milliseconds> timeout) {
      return std::optional<std::string>(readKey(timeout));
    };
    rig.clock.onSleep = [this](Clock::Duration d) {
      if (rig_.backend.monotonic() + d - lastAsked_ > kHangLimit) {
        throw Hang{screenRows(rig_.program.console.image())};
      }
    };
  }

  std::uint64_t typed() const { return typed_.load(); }
  int checks = 0;                     // checks run
  int saves = 0;                      // of them after a save
  int deletes = 0;                    // of them after a delete
  int forcedNo = 0;                   // INSTALL questions answered N
  std::map<std::string, int> keysOn;  // keys typed per screen
  std::vector<std::string> faults;    // what the checks found

  // Checks the database now if anything was written since the last check.
  void checkIfWritten(bool atEnd) {
    const std::vector<std::string>& log = rig_.faults.log();
    for (; scanned_ < log.size(); ++scanned_) {
      const std::string& line = log[scanned_];
      if (line.rfind("open ", 0) == 0) {
        ++open_;
        file_ = line.substr(line.rfind('\\') + 1);
      }
      if (line == "close") --open_;
      if (line.rfind("write ", 0) == 0) {
        written_ = true;
        wroteRecord_ = wroteRecord_ || file_ == "AIRCRAFT.DAT";
      }
    }
    if (open_ > 0 && !atEnd) return;
    if (written_ || atEnd) {
      ++checks;
      // A save writes the record; a delete only frees its slot and its letter entry.
      if (written_) ++(wroteRecord_ ? saves : deletes);
      wroteRecord_ = false;
      const CheckResult result = checkDatabase(imageOf(rig_));
      for (const Fault& f : result.faults) {
        faults.push_back("after key " + std::to_string(typed_) + ": " + f.file + " " +
                         std::to_string(f.record) + ": " + f.what);
      }
      written_ = false;
    }
    rig_.faults.clearLog();
    scanned_ = 0;
  }

 private:
  std::string readKey(std::optional<std::chrono::milliseconds> timeout) {
    const Clock::Duration now = rig_.backend.monotonic();
    lastAsked_ = now;
    checkIfWritten(false);
    if (now < due_) {
      if (timeout && now + *timeout < due_) {
        if (timeout->count() == 0) {
          if (now == lastEmptyPoll_ && ++emptyPolls_ > kSpinLimit) {
            throw Spin{screenRows(rig_.program.console.image())};
          }
          if (now != lastEmptyPoll_) emptyPolls_ = 0;
          lastEmptyPoll_ = now;
        }
        rig_.backend.advance(*timeout);
        return {};
      }
      rig_.backend.advance(due_ - now);
    }
    emptyPolls_ = 0;
    return nextKey();
  }

  std::string nextKey() {
    if (typed_ >= limit_) throw MonkeyEnd{};
    ++typed_;
    const std::string screen = screenRows(rig_.program.console.image());
    for (const auto& [name, marker] : screens()) {
      if (rowsShow(screen, marker)) {
        ++keysOn[name];
        break;
      }
    }
    // Pauses between keys: mostly a typist's, sometimes none (typed ahead), sometimes a
    // thinking pause.
    const int kind = static_cast<int>(random_() % 10);
    const auto gap = kind < 2   ? Clock::Duration::zero()
                     : kind < 9 ? std::chrono::milliseconds(30 + random_() % 200)
                                : std::chrono::milliseconds(500 + random_() % 3000);
    due_ = rig_.backend.monotonic() + gap;
    if (rowsShow(screen, noticeText(Notice::kInstallAsk)) ||
        rowsShow(screen, noticeText(Notice::kOverwriteAsk))) {
      ++forcedNo;
      return "N";
    }
    return keys_[pick_(random_)];
  }

  Rig& rig_;
  std::mt19937_64 random_;
  std::uint64_t limit_;
  std::vector<std::string> keys_;
  std::vector<int> weights_;
  std::discrete_distribution<std::size_t> pick_;
  std::atomic<std::uint64_t> typed_{0};
  Clock::Duration due_{};
  Clock::Duration lastAsked_{};
  Clock::Duration lastEmptyPoll_{-1};
  int emptyPolls_ = 0;
  std::size_t scanned_ = 0;
  int open_ = 0;
  bool written_ = false;
  bool wroteRecord_ = false;
  std::string file_;
};

// Ends the process when the monkey has not been asked for a key for a minute of real time: a
// loop that neither waits nor reads keys.
class Watchdog {
 public:
  Watchdog(const Monkey& monkey, std::uint64_t seed)
      : thread_([this, &monkey, seed] {
          std::uint64_t seen = monkey.typed();
          int quiet = 0;
          while (!stop_) {
            std::this_thread::sleep_for(100ms);
            const std::uint64_t now = monkey.typed();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
            if (quiet >= 600) {
              std::fprintf(
                  stderr, "monkey: no key asked for in a minute after key %llu (seed %llu)\n",
                  static_cast<unsigned long long>(now), static_cast<unsigned long long>(seed));
              std::abort();
            }
          }
        }) {}
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(Monkey, RandomKeysOverEveryScreenBreakNothing) {
  const std::uint64_t seed = fromEnvironment("ACDIR_MONKEY_SEED", 20261222);
  const std::uint64_t keys = fromEnvironment("ACDIR_MONKEY_KEYS", 10'000);
  SCOPED_TRACE("seed " + std::to_string(seed));

  Rig rig;
  ASSERT_EQ(installThroughDialogue(rig), RunEnd::kReturned);
  storeRecords(rig, varietyOfRecords(3, 4000));
  rig.backend.setLaunchSucceeds(false);
  ASSERT_TRUE(checkDatabase(imageOf(rig)).faults.empty());
  const std::size_t recordsBefore = contentsOf(imageOf(rig)).records.size();

  Monkey monkey(rig, seed, keys);
  Watchdog watchdog(monkey, seed);
  int starts = 0;
  int handOvers = 0;
  bool done = false;
  while (!done) {
    ++starts;
    try {
      startProgram(rig.program);
    } catch (const MonkeyEnd&) {
      done = true;
    } catch (const ProgramExit& exit) {
      ASSERT_EQ(exit.status, 0) << "the fatal screen after key " << monkey.typed() << ":\n"
                                << screenRows(rig.program.console.image());
    } catch (const HandedOver&) {
      ++handOvers;
    } catch (const Spin& spin) {
      FAIL() << "a key wait spins after key " << monkey.typed() << ":\n" << spin.screen;
    } catch (const Hang& hang) {
      FAIL() << "no key asked for in an hour of virtual time after key " << monkey.typed() << ":\n"
             << hang.screen;
    }
  }
  monkey.checkIfWritten(true);
  EXPECT_TRUE(monkey.faults.empty()) << monkey.faults.front();
  EXPECT_EQ(monkey.keysOn["disk notice"], 0);

  std::string where;
  for (const auto& [name, marker] : screens()) {
    where += " " + name + " " + std::to_string(monkey.keysOn[name]) + ";";
  }
  const std::size_t recordsAfter = contentsOf(imageOf(rig)).records.size();
  std::printf(
      "[figures] monkey, seed %llu: %llu keys, %d starts, %d checks (%d after a save, %d after "
      "a delete), %zu faults found, %d INSTALL questions answered N, %d hand-overs; records %zu "
      "before, %zu after; keys by screen:%s\n",
      static_cast<unsigned long long>(seed), static_cast<unsigned long long>(monkey.typed()),
      starts, monkey.checks, monkey.saves, monkey.deletes, monkey.faults.size(), monkey.forcedNo,
      handOvers, recordsBefore, recordsAfter, where.c_str());
  RecordProperty("keys", static_cast<int>(monkey.typed()));
  EXPECT_EQ(monkey.typed(), keys);
  // Every screen had keys typed at it, and saves and deletes were checked.
  if (keys >= 10'000) {
    for (const auto& [name, marker] : screens()) {
      if (name != "disk notice") {
        EXPECT_GT(monkey.keysOn[name], 0) << name;
      }
    }
    EXPECT_GT(monkey.saves, 0);
    EXPECT_GT(monkey.deletes, 0);
  }
}

// The detectors themselves: a loop that polls for keys without time passing spins, and one
// that only waits hangs.
TEST(Monkey, ASpinningPollAndAWaitWithoutKeysAreCaught) {
  Rig rig;
  Monkey monkey(rig, 1, 10);
  EXPECT_THROW(
      {
        while (true) rig.program.console.pollKey();
      },
      Spin);
  EXPECT_THROW(
      {
        while (true) rig.program.console.waitSeconds(1);
      },
      Hang);
}

}  // namespace
}  // namespace acdir
