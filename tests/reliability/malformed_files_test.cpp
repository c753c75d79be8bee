// Damaged files through the real screens: one table of damaged inputs, each with what GET by
// number (3), GET by name ("CESSNA 15"), the full listing and ADD and save (7 "CESSNA 182")
// do with it, run from start-up on the headless backend. Never a crash: every run ends as the
// program ends, and a fatal screen comes only where the table says so.
//
// The database before the damage: INSTALL's sample SKYHAWK N1190F (2, position 2), BARON N58TB
// (3, position 3) in B.IDX, CESSNA 172 (5, position 4) and CESSNA 150 (9, position 5) in C.IDX;
// lastPosition 5, AIRCRAFT.DAT five positions long.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/record_file.h"
#include "platform/key_codes.h"
#include "shell/parameters.h"
#include "shell/start_program.h"
#include "tests/reliability/operation_runs.h"

namespace acdir {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The files of the database above, built once.
const FileSet& smallDatabase() {
  static const FileSet files = [] {
    Rig rig;
    installThroughDialogue(rig);
    storeRecords(rig, {recordNamed(3, "BARON N58TB", "2", "BEECH"),
                       recordNamed(5, "CESSNA 172", "1", "CESSNA"),
                       recordNamed(9, "CESSNA 150", "1", "CESSNA")});
    return filesIn(rig.dataDirectory());
  }();
  return files;
}

// What the damage works on: the data directory and the program's current directory.
struct Place {
  fs::path data;
  fs::path current;

  std::string bytes(const std::string& name) const {
    std::ifstream in(data / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(data / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Record `record` of an index file set to `value` (the file lengthened if need be).
  void setIndex(const std::string& name, int record, int value) const {
    std::string b = bytes(name);
    const std::size_t at = static_cast<std::size_t>(record - 1) * 2;
    if (b.size() < at + 2) b.resize(at + 2, '\0');
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    write(name, b);
  }
  void resize(const std::string& name, std::size_t size) const {
    std::string b = bytes(name);
    b.resize(size, '\x55');
    write(name, b);
  }
  void makeDirectory(const std::string& name) const {
    fs::remove(data / name);
    fs::create_directory(data / name);
  }
  void parameters(const std::string& text) const {
    std::ofstream(current / kParameterFile, std::ios::binary | std::ios::trunc) << text;
  }
};

struct Damage {
  std::string what;
  std::function<void(const Place&)> apply;
  // The outcome of each probe, as probeOutcome words it.
  std::string byNumber;
  std::string byName;
  std::string listing;
  std::string add;
};

enum class Probe { kByNumber, kByName, kListing, kAdd };

std::vector<Step> probeSteps(Probe probe) {
  const auto key = [](std::string k) { return Step{Step::Kind::kKeys, {std::move(k)}}; };
  const auto menu = [](std::string k) { return Step{Step::Kind::kMenu, {std::move(k)}}; };
  const auto line = [](const std::string& text) {
    Step s{Step::Kind::kKeys, {}};
    for (char c : text) s.keys.emplace_back(1, c);
    s.keys.push_back(keys::kEnter);
    return s;
  };
  switch (probe) {
    case Probe::kByNumber:
    case Probe::kByName:
      // Escape leaves the editor (or the repeated prompt), then the record screen.
      return {menu("1"),
              key(keys::kF1),
              line(probe == Probe::kByNumber ? "3" : "CESSNA 15"),
              key(keys::kEscape),
              key(keys::kEscape),
              menu("6")};
    case Probe::kListing:
      // SCREEN ONLY, F1, any key after the statistics, Escape back to the main menu.
      return {menu("2"), menu("1"), key(keys::kF1), key(" "), key(keys::kEscape), menu("6")};
    case Probe::kAdd: {
      std::vector<Step> s = {menu("1"), key(keys::kF2), line("7"),
                             Step{Step::Kind::kField, line("CESSNA 182").keys}};
      for (int i = 0; i < 19; ++i) s.push_back(Step{Step::Kind::kField, {keys::kEnter}});
      // F1 saves; when ADD ended early, it opens GET's prompt, which the Escapes close.
      s.push_back(key(keys::kF1));
      for (int i = 0; i < 3; ++i) s.push_back(key(keys::kEscape));
      s.push_back(menu("6"));
      return s;
    }
  }
  return {};
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// What a probe did, in a few words: "shows NAME" / "nothing shown" (GET), "match list",
// "lists N" (the listing's matched count), "saved" / "not saved" (ADD), then the notices
// shown, and "fatal N" when the program ended at the fatal screen.
std::string probeOutcome(Probe probe, Rig& rig, RunEnd end) {
  std::vector<std::string> words;
  const std::vector<ScreenImage>& frames = rig.backend.frames();
  if (end == RunEnd::kProgramExit && rig.exitStatus == 1) {
    return "fatal " + std::to_string(rig.program.error.errorCode);
  }
  if (end != RunEnd::kProgramExit || rig.exitStatus != 0) words.push_back("did not end");
  switch (probe) {
    case Probe::kByNumber:
    case Probe::kByName: {
      std::string shown = "nothing shown";
      for (const ScreenImage& f : frames) {
        const std::string rows = screenRows(f);
        if (rowsShow(rows, "Cursor control keys:")) {
          shown = "shows " + trimmed(rows.substr(3 * (kColumns + 1) + 13, 20));
          if (shown == "shows ") shown = "shows a blank record";
          break;
        }
        if (rows.substr(16 * (kColumns + 1), 17) == "RECORD # AIRCRAFT") {
          shown = "match list";
          break;
        }
      }
      words.push_back(shown);
      break;
    }
    case Probe::kListing: {
      std::string listed = "no listing";
      for (const ScreenImage& f : frames) {
        const std::string rows = screenRows(f);
        const std::size_t at = rows.find("Matched Records = ");
        if (at != std::string::npos) {
          listed = "lists " + trimmed(rows.substr(at + 18, 6)).substr(1);
          break;
        }
      }
      words.push_back(listed);
      break;
    }
    case Probe::kAdd: {
      // Read from the bytes: the damage may leave no database that can be read whole.
      const FileSet files = filesIn(rig.dataDirectory());
      const auto index = files.find(std::string(kRecordIndexFile));
      const auto data = files.find(std::string(kAircraftFile));
      bool saved = false;
      if (index != files.end() && data != files.end()) {
        const std::int16_t position = indexValue(index->second, 7);
        saved = position > 0 && trimmed(fieldValue(decodeRecord(recordAt(data->second, position)),
                                                   field::kAircraftName)) == "CESSNA 182";
      }
      words.push_back(saved ? "saved" : "not saved");
      break;
    }
  }
  const std::pair<Notice, const char*> notices[] = {{Notice::kPath, "path notice"},
                                                    {Notice::kDiskError, "disk notice"},
                                                    {Notice::kNoMatches, "NO MATCHES"},
                                                    {Notice::kNoSuchNumber, "no such number"},
                                                    {Notice::kIndexDamaged, "damaged notice"},
                                                    {Notice::kFileFull, "full notice"}};
  for (const auto& [notice, word] : notices) {
    if (rig.notices.shown(notice) > 0) words.push_back(word);
  }
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

std::string runProbe(const Damage& damage, Probe probe) {
  Rig rig;
  replaceFiles(rig.dataDirectory(), smallDatabase());
  damage.apply(Place{rig.dataDirectory(), rig.dir.path()});
  rig.answerNotices(false);
  rig.backend.recordFrames(true);
  pushSteps(rig.backend, probeSteps(probe));
  const RunEnd end = rig.run([&] { startProgram(rig.program); });
  return probeOutcome(probe, rig, end);
}

const std::string kDefaultParameters = formatParameters(SuiteParameters{});

std::vector<Damage> damages() {
  return {
      {"undamaged", [](const Place&) {}, "shows BARON N58TB", "shows CESSNA 150", "lists 4",
       "saved"},
      {"RECORD.IDX cut to 8 bytes (slots 5 and 9 gone)",
       [](const Place& p) { p.resize("RECORD.IDX", 8); }, "shows BARON N58TB",
       "nothing shown, NO MATCHES", "lists 2", "saved"},
      {"RECORD.IDX of 9 bytes (slot 5 half there)",
       [](const Place& p) { p.resize("RECORD.IDX", 9); }, "shows BARON N58TB",
       "nothing shown, NO MATCHES", "lists 3", "saved"},
      {"AIRCRAFT.DAT cut in its last record",
       [](const Place& p) { p.resize("AIRCRAFT.DAT", 5 * 236 - 100); }, "shows BARON N58TB",
       "shows CESSNA 150", "lists 4", "saved"},
      {"AIRCRAFT.DAT 100 bytes over its last whole record",
       [](const Place& p) { p.resize("AIRCRAFT.DAT", 5 * 236 + 100); }, "shows BARON N58TB",
       "shows CESSNA 150", "lists 4", "saved"},
      // Positions past the end read as zero bytes: the records show blank, the listing lists
      // blank lines, and the add goes past the end.
      {"AIRCRAFT.DAT empty", [](const Place& p) { p.resize("AIRCRAFT.DAT", 0); },
       "shows a blank record", "nothing shown, NO MATCHES", "lists 4", "saved"},
      {"C.IDX of 5 bytes (its last entry half there)", [](const Place& p) { p.resize("C.IDX", 5); },
       "shows BARON N58TB", "nothing shown, NO MATCHES", "lists 3", "saved"},
      // A lastPosition that cannot be trusted refuses the add (acdir-check --repair raises it);
      // one below the positions in use or the file's end goes on past the file's end.
      {"RECORD.IDX header 0", [](const Place& p) { p.setIndex("RECORD.IDX", 1, 0); },
       "shows BARON N58TB", "shows CESSNA 150", "lists 4", "not saved, damaged notice"},
      {"RECORD.IDX header -1", [](const Place& p) { p.setIndex("RECORD.IDX", 1, -1); },
       "shows BARON N58TB", "shows CESSNA 150", "lists 4", "not saved, damaged notice"},
      {"RECORD.IDX header 32767", [](const Place& p) { p.setIndex("RECORD.IDX", 1, 32767); },
       "shows BARON N58TB", "shows CESSNA 150", "lists 4", "not saved, full notice"},
      {"RECORD.IDX header 3, below positions in use",
       [](const Place& p) { p.setIndex("RECORD.IDX", 1, 3); }, "shows BARON N58TB",
       "shows CESSNA 150", "lists 4", "saved"},
      {"RECORD.IDX header 5000, beyond AIRCRAFT.DAT",
       [](const Place& p) { p.setIndex("RECORD.IDX", 1, 5000); }, "shows BARON N58TB",
       "shows CESSNA 150", "lists 4", "saved"},
      // A letter header below 1 means no entries: the add's entry goes into record 2, over the
      // old entry of 5, which stays reachable by number (acdir-check --repair files it again).
      {"C.IDX header 0", [](const Place& p) { p.setIndex("C.IDX", 1, 0); }, "shows BARON N58TB",
       "nothing shown, NO MATCHES", "lists 2", "saved"},
      {"C.IDX header -1", [](const Place& p) { p.setIndex("C.IDX", 1, -1); }, "shows BARON N58TB",
       "nothing shown, NO MATCHES", "lists 2", "saved"},
      {"C.IDX header 32767", [](const Place& p) { p.setIndex("C.IDX", 1, 32767); },
       "shows BARON N58TB", "shows CESSNA 150", "lists 4", "saved"},
      {"C.IDX header 50, beyond the file", [](const Place& p) { p.setIndex("C.IDX", 1, 50); },
       "shows BARON N58TB", "shows CESSNA 150", "lists 4", "saved"},
      {"slot of 3 negative (-5)", [](const Place& p) { p.setIndex("RECORD.IDX", 3, -5); },
       "nothing shown, no such number", "shows CESSNA 150", "lists 3", "saved"},
      {"slot of 3 past the end of AIRCRAFT.DAT (30000)",
       [](const Place& p) { p.setIndex("RECORD.IDX", 3, 30000); }, "shows a blank record",
       "shows CESSNA 150", "lists 4", "saved"},
      {"slot of 3 at position 1", [](const Place& p) { p.setIndex("RECORD.IDX", 3, 1); },
       "shows a blank record", "shows CESSNA 150", "lists 4", "saved"},
      // Record 9 reads BARON N58TB's bytes, so no name under C begins with CESSNA 15.
      {"slot of 9 sharing position 3 with record 3",
       [](const Place& p) { p.setIndex("RECORD.IDX", 9, 3); }, "shows BARON N58TB",
       "nothing shown, NO MATCHES", "lists 4", "saved"},
      {"C.IDX entries -3 and 12000 among its own",
       [](const Place& p) {
         p.setIndex("C.IDX", 1, 5);
         p.setIndex("C.IDX", 2, -3);
         p.setIndex("C.IDX", 3, 5);
         p.setIndex("C.IDX", 4, 12000);
         p.setIndex("C.IDX", 5, 9);
       },
       "shows BARON N58TB", "shows CESSNA 150", "lists 4", "saved"},
      {"C.IDX entry naming the free number 7",
       [](const Place& p) {
         p.setIndex("C.IDX", 1, 4);
         p.setIndex("C.IDX", 4, 7);
       },
       "shows BARON N58TB", "shows CESSNA 150", "lists 4", "saved"},
      // A name that is no file is refused (70): the disk notice, and the listing ends there.
      {"C.IDX is a directory", [](const Place& p) { p.makeDirectory("C.IDX"); },
       "shows BARON N58TB", "nothing shown, disk notice", "lists 1, disk notice",
       "not saved, disk notice"},
      {"RECORD.IDX is a directory", [](const Place& p) { p.makeDirectory("RECORD.IDX"); },
       "nothing shown, disk notice", "nothing shown, disk notice",
       "lists 0, disk notice", "not saved, disk notice"},
      {"AIRCRAFT.DAT is a directory", [](const Place& p) { p.makeDirectory("AIRCRAFT.DAT"); },
       "nothing shown, disk notice", "nothing shown, disk notice",
       "lists 0, disk notice", "not saved, disk notice"},
      {"AIRCRAFT.DAT missing", [](const Place& p) { fs::remove(p.data / "AIRCRAFT.DAT"); },
       "nothing shown, path notice", "nothing shown, path notice",
       "lists 0, path notice", "not saved, path notice"},
      // A parameter file that ends before its eighth field is the fatal error 62 at start-up;
      // eight fields of nonsense name a data directory that is not there.
      {"NVPARM.OVL of binary garbage",
       [](const Place& p) { p.parameters(std::string("\x01\xFF\x7F garbage \x00\x1A\xE9", 16)); },
       "fatal 62", "fatal 62", "fatal 62", "fatal 62"},
      {"NVPARM.OVL of eight garbage fields",
       [](const Place& p) {
         p.parameters("@@,\x01\x02,\"\",\"\x1B[2J\",\"" + std::string(300, 'X') +
                      "\",abc,-99999,\"\xFF\xFE\"\r\n");
       },
       "nothing shown, path notice", "nothing shown, NO MATCHES", "lists 0, path notice",
       "not saved, path notice"},
  };
}

void PrintTo(const Damage& d, std::ostream* out) {
  *out << d.what;
}

class MalformedFiles : public ::testing::TestWithParam<Damage> {};

TEST_P(MalformedFiles, EveryProbeEndsWithItsOutcome) {
  const Damage& d = GetParam();
  const std::string byNumber = runProbe(d, Probe::kByNumber);
  const std::string byName = runProbe(d, Probe::kByName);
  const std::string listing = runProbe(d, Probe::kListing);
  const std::string add = runProbe(d, Probe::kAdd);
  std::printf("[outcome] %s | %s | %s | %s | %s\n", d.what.c_str(), byNumber.c_str(),
              byName.c_str(), listing.c_str(), add.c_str());
  EXPECT_EQ(byNumber, d.byNumber);
  EXPECT_EQ(byName, d.byName);
  EXPECT_EQ(listing, d.listing);
  EXPECT_EQ(add, d.add);
}

std::string damageName(const ::testing::TestParamInfo<Damage>& param) {
  return testNameOf(param.param.what);
}

INSTANTIATE_TEST_SUITE_P(Damages, MalformedFiles, ::testing::ValuesIn(damages()), damageName);

}  // namespace
}  // namespace acdir
