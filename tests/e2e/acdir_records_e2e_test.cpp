// The real program on a pseudo-terminal behind libvterm, used the way a pilot keeps records:
// EDIT RECORDS, GET by name and by number, an ambiguous name with the match list, ADD with a
// whole record typed and saved, DELETE with Y, Escape back to the main menu; the data files are
// then checked byte for byte. A paste of 500 keys at the save menu, which the keyboard buffer
// cuts to 15. And GET while another program holds the database: the wait told on row 25, then
// the in-use notice, and N.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/record_layout.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/support/data_scenario.h"
#include "tests/support/lock_holder.h"

namespace acdir {
namespace {

using namespace std::chrono_literals;
using e2e::VtermHarness;
using testing::DataScenario;
using testing::int16s;
using testing::padded;

constexpr VTermKey kF1 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(1));
constexpr VTermKey kF2 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(2));
constexpr VTermKey kF3 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(3));
const char* const kPrompt = "Enter AIRCRAFT NAME or NUMBER and/or press [RET]";

// The record typed at ADD, field by field, as typed (the name in lower case).
const std::vector<std::string> kTyped = {"mooney m20j n201mj",
                                         "1",
                                         "M20J",
                                         "LYCOMING IO360",
                                         "2150",
                                         "350",
                                         "MOONEY",
                                         "1979",
                                         "KX155",
                                         "64",
                                         "150",
                                         "5.5",
                                         "47",
                                         "950",
                                         "18800",
                                         "53",
                                         "850",
                                         "1740",
                                         "RETRACTABLE GEAR",
                                         "ANNUAL DUE MARCH"};

struct RecordWalk {
  DataScenario db;
  std::unique_ptr<VtermHarness> h;

  RecordWalk() {
    EXPECT_EQ(db.install(), testing::RunEnd::kReturned);
    db.store(3, {.name = "CESSNA 150", .engines = "1"});
    db.store(4, {.name = "CESSNA 172", .engines = "1"});
    VtermHarness::Options o;
    o.argv = {ACDIR_BINARY};
    o.workingDirectory = db.dir.path().string();
    h = std::make_unique<VtermHarness>(o);
  }

  // The command box is back, with the record screen waiting for a command.
  bool atCommandBox() {
    return h->waitUntil([&] {
      return h->row(1).find(" WORK WITH  AIRCRAFT RECORDS") != std::string::npos &&
             h->row(20).find("F2 = ADD AIRCRAFT RECORD") != std::string::npos;
    });
  }
  // The field editor has field `number`: the cursor on its first cell, the cell in reverse.
  bool inField(int number) {
    const RecordField& f = recordFields[static_cast<std::size_t>(number - 1)];
    return h->waitUntil([&] {
      return h->cursorRow() == f.row && h->cursorColumn() == f.column &&
             h->cell(f.row, f.column).bg != h->cell(f.row, 2).bg;
    });
  }
  // ADD under `number`: each field's text typed and Enter, up to the save menu.
  bool addUpToTheSaveMenu(const std::string& number, const std::vector<std::string>& fields) {
    h->sendKey(kF2);
    if (!h->waitForText("Enter NEW record number or press [RET]", 3s)) return false;
    h->typeText(number + "\r");
    for (int field = 1; field <= kFieldCount; ++field) {
      if (!inField(field)) return false;
      h->typeText(fields[static_cast<std::size_t>(field - 1)] + "\r");
    }
    return h->waitForText("F1 = SAVE THIS FILE", 3s);
  }
  // GET (or DELETE): the key, the prompt, then `typed` and Enter.
  bool select(VTermKey key, const std::string& typed) {
    h->sendKey(key);
    if (!h->waitForText(kPrompt, 3s)) return false;
    h->typeText(typed + "\r");
    return true;
  }
};

TEST(AcdirRecordsEndToEnd, FindAddChangeAndDelete) {
  RecordWalk w;
  VtermHarness& h = *w.h;
  ASSERT_TRUE(h.waitForText("Use ↑ ↓ to select ◄──┘ Choose", 6s)) << h.screenText();
  ASSERT_TRUE(h.waitForText("EXIT TO DOS", 2s));
  h.waitQuiet(200ms);
  h.sendBytes("1");
  ASSERT_TRUE(w.atCommandBox()) << h.screenText();
  EXPECT_EQ(h.row(4).substr(0, 14), "║ AIRCRAFT :");

  // GET by name: the sample aircraft in its fields, the editor on the name; Escape.
  ASSERT_TRUE(w.select(kF1, "sky"));
  ASSERT_TRUE(w.inField(1)) << h.screenText();
  EXPECT_EQ(h.row(4).substr(13 + 2, 14), "SKYHAWK N1190F");  // "║" is 3 bytes in UTF-8
  EXPECT_NE(h.row(1).find("RECORD #    2"), std::string::npos) << h.row(1);
  EXPECT_NE(h.screenText().find("EDITING  KEY COMMANDS"), std::string::npos);
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(w.atCommandBox()) << h.screenText();

  // GET by number.
  ASSERT_TRUE(w.select(kF1, "3"));
  ASSERT_TRUE(w.inField(1)) << h.screenText();
  EXPECT_EQ(h.row(4).substr(15, 10), "CESSNA 150");
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(w.atCommandBox()) << h.screenText();

  // An ambiguous name: the match list, the prompt on row 25, the number read off the list.
  ASSERT_TRUE(w.select(kF1, "cessna"));
  ASSERT_TRUE(h.waitUntil([&] { return h.row(25).find(kPrompt) != std::string::npos; }, 5s))
      << h.screenText();
  EXPECT_NE(h.screenText().find("    3  CESSNA 150"), std::string::npos) << h.screenText();
  EXPECT_NE(h.screenText().find("    4  CESSNA 172"), std::string::npos);
  EXPECT_NE(h.row(17).find("RECORD # AIRCRAFT"), std::string::npos);
  h.sendBytes("4\r");
  ASSERT_TRUE(w.inField(1)) << h.screenText();
  EXPECT_EQ(h.row(4).substr(15, 10), "CESSNA 172");
  EXPECT_EQ(h.row(17), "");  // the list is gone
  EXPECT_EQ(h.row(25), "");
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(w.atCommandBox()) << h.screenText();

  // ADD under 5 with every field typed, then F1 in the save menu.
  ASSERT_TRUE(w.addUpToTheSaveMenu("5", kTyped)) << h.screenText();
  EXPECT_EQ(h.row(4).substr(15, 18), "mooney m20j n201mj");  // stored upper-cased
  h.sendKey(kF1);
  ASSERT_TRUE(w.atCommandBox()) << h.screenText();
  EXPECT_EQ(h.row(4).substr(15, 18), std::string(18, ' '));

  // DELETE the CESSNA 150 with Y.
  ASSERT_TRUE(w.select(kF3, "CESSNA 15"));
  ASSERT_TRUE(h.waitForText("Delete this AIRCRAFT (Y/N) ? █", 5s)) << h.screenText();
  EXPECT_EQ(h.row(4).substr(15, 10), "CESSNA 150");
  h.sendBytes("Y");
  ASSERT_TRUE(w.atCommandBox()) << h.screenText();

  // Escape to the main menu, and out.
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(h.waitForText("EXIT TO DOS", 3s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendBytes("6");
  ASSERT_TRUE(h.waitExit(5s).has_value());

  // The files: record 5 at the next position, 3 freed, the letter files updated.
  std::string index = int16s({5, 2, 0, 4, 5});
  index.resize(9999 * 2, '\0');
  EXPECT_EQ(w.db.dataFile("RECORD.IDX"), index);
  std::string record;
  for (int number = 1; number <= kFieldCount; ++number) {
    std::string value = kTyped[static_cast<std::size_t>(number - 1)];
    for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    record += padded(value, static_cast<std::size_t>(recordFields[number - 1].width));
  }
  const std::string data = w.db.dataFile("AIRCRAFT.DAT");
  ASSERT_EQ(data.size(), 5u * 236);
  EXPECT_EQ(data.substr(4 * 236), record);
  EXPECT_EQ(data.substr(2 * 236, 20), padded("CESSNA 150", 20));  // deleted, not overwritten
  EXPECT_EQ(w.db.dataFile("C.IDX"), int16s({2, 4, 4}));
  EXPECT_EQ(w.db.dataFile("M.IDX"), int16s({2, 5}));
  EXPECT_EQ(w.db.dataFile("S.IDX"), int16s({2, 2}));
}

// A paste of 500 characters at the save menu. Where the terminal marks it as one (bracketed
// paste) the menu drops it whole, without a tone. Where it does not, it is typed keys, of which
// the buffer holds 15, each worked off with its tone (0.8 s), and perhaps one or two more that
// reached the buffer while the program took the first ones; never the 500 (27 s). Either way
// Escape after it acts within moments and nothing is saved.
TEST(AcdirRecordsEndToEnd, APasteAtTheSaveMenuCostsAtMostTheKeysTheBufferHolds) {
  struct Case {
    const char* what;
    std::string bytes;
    int fewestBells;
    int mostBells;
    std::chrono::milliseconds escapeWithin;
  };
  const Case cases[] = {
      {"typed keys", std::string(500, 'x'), 15, 18, 3s},
      {"bracketed paste", "\x1b[200~" + std::string(500, 'x') + "\x1b[201~", 0, 0, 1s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordWalk w;
    VtermHarness& h = *w.h;
    ASSERT_TRUE(h.waitForText("EXIT TO DOS", 6s)) << h.screenText();
    h.waitQuiet(200ms);
    h.sendBytes("1");
    ASSERT_TRUE(w.atCommandBox()) << h.screenText();
    ASSERT_TRUE(w.addUpToTheSaveMenu("700", std::vector<std::string>(kFieldCount)))
        << h.screenText();
    h.waitQuiet(100ms);
    const int bellsBefore = h.bells();
    h.sendBytes(c.bytes);
    h.waitQuiet(20ms, 100ms);
    const auto escapeSent = std::chrono::steady_clock::now();
    h.sendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(w.atCommandBox()) << h.screenText();
    EXPECT_LT(std::chrono::steady_clock::now() - escapeSent, c.escapeWithin);
    EXPECT_GE(h.bells() - bellsBefore, c.fewestBells);
    EXPECT_LE(h.bells() - bellsBefore, c.mostBells);
    h.sendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(h.waitForText("EXIT TO DOS", 3s)) << h.screenText();
    h.waitQuiet(200ms);
    h.sendBytes("6");
    ASSERT_TRUE(h.waitExit(5s).has_value());
    EXPECT_EQ(w.db.slot(700), 0);  // nothing saved
  }
}

// Another program holds the database lock through GET by name: after a second the program
// says it is waiting; past 5 s the in-use notice and the retry question, where N leaves the
// lookup with no " NO MATCHES ". Once the lock is gone the same GET finds the record.
TEST(AcdirRecordsEndToEnd, AWaitForAnotherProgramIsToldAndNAtTheInUseQuestionGoesOn) {
  RecordWalk w;
  VtermHarness& h = *w.h;
  ASSERT_TRUE(h.waitForText("EXIT TO DOS", 6s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendBytes("1");
  ASSERT_TRUE(w.atCommandBox()) << h.screenText();
  {
    testing::LockHolder other(w.db.hostPath("NV/AIRCRAFT/RECORD.IDX").string(),
                              LockMode::kExclusive);
    ASSERT_TRUE(w.select(kF1, "sky"));
    ASSERT_TRUE(h.waitForRow(25, std::string(24, ' ') + "Waiting for another program...", 3s))
        << h.screenText();
    EXPECT_TRUE(h.cell(25, 25).blink);
    ASSERT_TRUE(h.waitForText("The AIRCRAFT directory is in use by another program.", 6s))
        << h.screenText();
    ASSERT_TRUE(h.waitForText("Do you wish to continue Y-N", 3s)) << h.screenText();
    EXPECT_EQ(h.screenText().find("Waiting for another program"), std::string::npos);
    h.sendBytes("N");
    ASSERT_TRUE(h.waitForText(kPrompt, 3s)) << h.screenText();
    h.waitQuiet(1500ms, 3s);  // the scan's pause, had it shown " NO MATCHES "
    EXPECT_EQ(h.screenText().find("NO MATCHES"), std::string::npos) << h.screenText();
  }
  // The notices stay where the record screen was (it is not drawn again after them).
  h.typeText("sky\r");
  ASSERT_TRUE(w.inField(1)) << h.screenText();
  EXPECT_NE(h.row(4).find("SKYHAWK N1190F"), std::string::npos) << h.row(4);
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(h.waitUntil([&] {
    return h.row(20).find("F2 = ADD AIRCRAFT RECORD") != std::string::npos;
  })) << h.screenText();
  h.waitQuiet(100ms);
  h.sendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(h.waitForText("EXIT TO DOS", 3s)) << h.screenText();
  h.waitQuiet(200ms);
  h.sendBytes("6");
  ASSERT_TRUE(h.waitExit(5s).has_value());
}

}  // namespace
}  // namespace acdir
