// editField's key table, its limits, the cursor shapes and the lock indicator, on the headless
// console: keys in, cells, attributes, tones and the returned FieldEdit out.
#include "records/field_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "shell/program_state.h"
#include "shell/start_program.h"
#include "tests/support/scenario.h"
#include "tests/support/texts.h"

namespace acdir {
namespace {

using std::chrono::milliseconds;
using testing::padded;
using testing::RunEnd;
using testing::Scenario;

constexpr int kRow = 4;
constexpr int kColumn = 14;     // the aircraft name's first cell
constexpr char kEdge = '\xB3';  // drawn on both sides of the field: nothing may touch it
const std::uint8_t kNormal = attributeOf(15, 0);
const std::uint8_t kEditing = attributeOf(0, 15);
const std::string kBlock(1, '\xDB');

// One field on an otherwise blank screen, edited the way the editor loop does it: the w cells
// and the one after them are read from the screen and passed as the default text.
struct Field {
  Scenario s;
  int width;
  FieldEdit result;

  Field(const std::string& shown, int w) : width(w) {
    buildLockTexts(s.p());
    Console& c = s.console();
    c.setColors(15, 0);
    const std::string edge(1, kEdge);
    c.writeAt(edge + padded(shown, w) + " " + edge, kRow, kColumn - 1, kNormal);
  }

  // The keys follow a pause, so that the poll that drops a typed-ahead key finds none.
  RunEnd edit(const std::vector<std::string>& keys) {
    s.backend.pushDelay(milliseconds(50));
    for (const std::string& k : keys) s.backend.pushKey(k);
    return run();
  }

  RunEnd run() {
    Console& c = s.console();
    std::string shown;
    for (int i = 0; i <= width; ++i) shown += static_cast<char>(c.charAt(kRow, kColumn + i));
    c.locate(kRow, kColumn);
    return s.run([&] { result = editField(s.p(), s.p().records.locks, shown, width); });
  }

  std::string cells() const { return s.text(kRow, kColumn, width); }
  bool attributesAre(std::uint8_t attribute) const {
    for (int i = 0; i < width; ++i) {
      if (s.attributeAt(kRow, kColumn + i) != attribute) return false;
    }
    return true;
  }
  // The cursor's position in the field: 1 on the first cell.
  int position() const { return s.program.console.cursorColumn() - kColumn + 1; }
  // The cells around the field as drawn: the edge, and after the field a blank and the edge.
  bool edgesIntact() const {
    return s.text(kRow, kColumn - 1, 1) == std::string(1, kEdge) &&
           s.text(kRow, kColumn + width, 2) == std::string{' ', kEdge} &&
           s.attributeAt(kRow, kColumn + width) == kNormal;
  }
};

std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) out.emplace_back(1, c);
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Keys that leave the field: the text left on the screen in the normal colours and the result.
TEST(FieldEditor, LeavingKeys) {
  struct Case {
    const char* what;
    std::string shown;
    int width;
    std::vector<std::string> keys;
    std::string cells;
    std::string text;
    bool exitedByKey;
    int exitKey;
  };
  using namespace keys;
  const std::string cessna = padded("CESSNA", 20);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRST";
  const Case cases[] = {
      {"X on the first cell starts anew",
       "CESSNA",
       20,
       {"X", kEnter},
       padded("X", 20),
       "X",
       false,
       0},
      {"X after Right overtypes",
       "CESSNA",
       20,
       {kRight, "X", kEnter},
       padded("CXSSNA", 20),
       padded("CXSSNA", 20),
       false,
       0},
      {"Enter keeps the whole field", "CESSNA", 20, {kEnter}, cessna, cessna, false, 0},
      {"typed text is cut at its end", "CESSNA", 20, typed("PIPER") + std::vector{kEnter},
       padded("PIPER", 20), "PIPER", false, 0},
      {"Ctrl+Left on the first cell", "CESSNA", 20, {kCtrlLeft}, cessna, cessna, true, 115},
      {"Ctrl+Right after ABC", "CESSNA", 20, typed("ABC") + std::vector{kCtrlRight},
       padded("ABC", 20), "ABC", true, 116},
      {"Del on the B of ABC",
       "ABC",
       20,
       {kRight, kDel, kEnter},
       padded("AC", 20),
       padded("AC", 20),
       false,
       0},
      {"Ctrl+End from the second cell",
       "CESSNA",
       20,
       {kRight, kCtrlEnd, kEnter},
       padded("C", 20),
       "C",
       false,
       0},
      {"Home then typing",
       "CESSNA",
       20,
       {kRight, kRight, kHome, "Q", kEnter},
       padded("Q", 20),
       "Q",
       false,
       0},
      {"Escape",
       "CESSNA",
       20,
       {kRight, "X", kEscape},
       padded("CXSSNA", 20),
       padded("CXSSNA", 20),
       true,
       27},
      {"Up", "CESSNA", 20, {kUp}, cessna, cessna, true, 72},
      {"Down", "CESSNA", 20, {kDown}, cessna, cessna, true, 80},
      {"PgUp", "CESSNA", 20, {kPgUp}, cessna, cessna, true, 73},
      {"PgDn", "CESSNA", 20, {kPgDn}, cessna, cessna, true, 81},
      {"Insert is no key here", "CESSNA", 20, {kIns}, cessna, cessna, true, 82},
      {"F10 is an extended key", "CESSNA", 20, {kF10}, cessna, cessna, true, 68},
      {"function keys and control codes are ignored",
       "CESSNA",
       20,
       {kF1, kF2, kF9, kTab, std::string(1, '\x7f'), std::string(1, '\xE1'), std::string(1, '\0'),
        kEnter},
       cessna,
       cessna,
       false,
       0},
      {"engines: two digits fill the field", "1", 2, {"2", "4"}, "24", "24", false, 0},
      {"engines: a digit on the second cell", "1", 2, {kRight, "3"}, "13", "13", false, 0},
      {"one cell: full after one key", "A", 1, {"B"}, "B", "B", false, 0},
      // The limits.
      {"Ctrl+Right at the cell after a full field leaves",
       alphabet,
       20,
       {kCtrlRight, kCtrlRight},
       alphabet,
       alphabet,
       true,
       116},
      {"Del past the last cell deletes nothing",
       alphabet,
       20,
       {kCtrlRight, kDel, kEnter},
       alphabet,
       alphabet,
       false,
       0},
      {"typing past the last cell is ignored",
       alphabet,
       20,
       {kCtrlRight, "Z", kEnter},
       alphabet,
       alphabet,
       false,
       0},
      {"Backspace from the cell after the field",
       alphabet,
       20,
       {kCtrlRight, kBackspace, kEnter},
       padded("ABCDEFGHIJKLMNOPQRS", 20),
       padded("ABCDEFGHIJKLMNOPQRS", 20),
       false,
       0},
      // With the end kept at 0, the cursor on the first cell stands at its end + 1.
      {"Del never takes the end below 0",
       "AB",
       20,
       {kCtrlEnd, kDel, kDel, kCtrlRight},
       std::string(20, ' '),
       "",
       true,
       116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f(c.shown, c.width);
    ASSERT_EQ(f.edit(c.keys), RunEnd::kReturned);
    EXPECT_EQ(f.cells(), c.cells);
    EXPECT_TRUE(f.attributesAre(kNormal));
    EXPECT_EQ(f.result.text, c.text);
    EXPECT_EQ(f.result.exitedByKey, c.exitedByKey);
    EXPECT_EQ(f.result.exitKey, c.exitKey);
    EXPECT_TRUE(f.edgesIntact());
    EXPECT_EQ(f.s.backend.pendingKeys(), 0u);
    EXPECT_TRUE(f.s.backend.sounds().empty());
  }
}

// Keys that keep the field open: the cursor's position and the cells while editing.
TEST(FieldEditor, CursorMovesAndEdits) {
  struct Case {
    const char* what;
    std::string shown;
    int width;
    std::vector<std::string> keys;
    int position;
    std::string cells;
  };
  using namespace keys;
  const std::string cessna172 = padded("CESSNA 172", 20);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRST";
  const Case cases[] = {
      {"End after typing CESSNA", "PIPER", 20, typed("CESSNA") + std::vector{kEnd}, 5,
       padded("CESSNA", 20)},
      {"Right cannot pass End", "PIPER", 20, typed("CESSNA") + std::vector{kEnd, kRight}, 5,
       padded("CESSNA", 20)},
      {"End on a shown field", "CESSNA", 20, {kEnd}, 20, padded("CESSNA", 20)},
      {"Right stops on the last cell", "AB", 3, {kRight, kRight, kRight, kRight}, 3, "AB "},
      {"Left stops on the first cell", "AB", 3, {kRight, kLeft, kLeft}, 1, "AB "},
      {"Ctrl+Right stops on the 1", "CESSNA 172", 20, {kCtrlRight}, 8, cessna172},
      {"then after the 2", "CESSNA 172", 20, {kCtrlRight, kCtrlRight}, 12, cessna172},
      {"then one cell through the blanks",
       "CESSNA 172",
       20,
       {kCtrlRight, kCtrlRight, kCtrlRight},
       13,
       cessna172},
      {"Ctrl+Left back to the 1",
       "CESSNA 172",
       20,
       {kCtrlRight, kCtrlRight, kCtrlLeft},
       8,
       cessna172},
      {"and to the C",
       "CESSNA 172",
       20,
       {kCtrlRight, kCtrlRight, kCtrlLeft, kCtrlLeft},
       1,
       cessna172},
      {"Backspace on the C of ABC", "ABC", 20, {kRight, kRight, kBackspace}, 2, padded("AC", 20)},
      {"Backspace on the first cell", "ABC", 20, {kBackspace}, 1, padded("ABC", 20)},
      {"typing moves on", "CESSNA", 20, typed("AB"), 3, padded("AB", 20)},
      {"engines: one digit keeps the field open", "1", 2, {"2"}, 2, "2 "},
      // The limits.
      {"Ctrl+Right in a full field stops after it", alphabet, 20, {kCtrlRight}, 21, alphabet},
      {"End after one typed character", "CESSNA", 20, {"X", kEnd}, 1, padded("X", 20)},
      {"End in an emptied field", "CESSNA", 20, {kCtrlEnd, kEnd}, 1, std::string(20, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f(c.shown, c.width);
    ASSERT_EQ(f.edit(c.keys), RunEnd::kScriptExhausted);
    EXPECT_EQ(f.position(), c.position);
    EXPECT_EQ(f.s.console().cursorRow(), kRow);
    EXPECT_EQ(f.cells(), c.cells);
    EXPECT_TRUE(f.attributesAre(kEditing));
    EXPECT_TRUE(f.edgesIntact());
  }
}

TEST(FieldEditor, CursorShapes) {
  Field f("CESSNA", 20);
  f.s.console().setCursor(false, 0, 7);
  ASSERT_EQ(f.edit({keys::kRight}), RunEnd::kScriptExhausted);
  const CursorState& editing = f.s.console().image().cursor;
  EXPECT_TRUE(editing.visible);
  EXPECT_EQ(editing.firstLine, 6);
  EXPECT_EQ(editing.lastLine, 7);
  // The presented frame shows it too: the wait presents the screen.
  EXPECT_EQ(f.s.backend.lastFrame().cursor, editing);

  Field g("CESSNA", 20);
  ASSERT_EQ(g.edit({keys::kRight, keys::kEnter}), RunEnd::kReturned);
  const CursorState& left = g.s.console().image().cursor;
  EXPECT_TRUE(left.visible);
  EXPECT_EQ(left.firstLine, 13);
  EXPECT_EQ(left.lastLine, 13);
  EXPECT_EQ(left.row, kRow);
  EXPECT_EQ(left.column, kColumn + 20);  // after the field, as printing it leaves the cursor
  EXPECT_EQ(g.s.console().foreground(), 15);
  EXPECT_EQ(g.s.console().background(), 0);
}

TEST(FieldEditor, CtrlCLeavesTheFieldInReverseVideo) {
  Field f("CESSNA", 20);
  ASSERT_EQ(f.edit(typed("AB") + std::vector{keys::kCtrlC}), RunEnd::kReturned);
  EXPECT_EQ(f.result.text, padded("AB", 20));  // the buffer, uncut
  EXPECT_FALSE(f.result.exitedByKey);
  EXPECT_EQ(f.result.exitKey, 0);
  EXPECT_EQ(f.cells(), padded("AB", 20));
  EXPECT_TRUE(f.attributesAre(kEditing));
  const CursorState& cursor = f.s.console().image().cursor;
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.firstLine, 6);
  EXPECT_EQ(cursor.column, kColumn + 2);
  EXPECT_EQ(f.s.console().foreground(), 0);
  EXPECT_EQ(f.s.console().background(), 15);
}

TEST(FieldEditor, EditingColoursAreTheUsersPairSwapped) {
  Field f("CESSNA", 20);
  f.s.p().parameters.foreground = 14;
  f.s.p().parameters.background = 1;
  ASSERT_EQ(f.edit({keys::kRight}), RunEnd::kScriptExhausted);
  EXPECT_TRUE(f.attributesAre(attributeOf(1, 14)));
  Field g("CESSNA", 20);
  g.s.p().parameters.foreground = 14;
  g.s.p().parameters.background = 1;
  ASSERT_EQ(g.edit({keys::kEnter}), RunEnd::kReturned);
  EXPECT_TRUE(g.attributesAre(attributeOf(14, 1)));
}

TEST(FieldEditor, OneKeyTypedAheadIsDropped) {
  Field f("CESSNA", 20);
  f.s.backend.pushKeys({keys::kRight, "X", keys::kEnter});
  ASSERT_EQ(f.run(), RunEnd::kReturned);
  EXPECT_EQ(f.cells(), padded("X", 20));  // Right was dropped, so X landed on the first cell
}

// A bracketed paste goes in as its characters typed, up to what the field takes, silently; it
// does not leave the field. A short field that it fills ends the edit, as typing does.
TEST(FieldEditor, APasteIsTypedInAsFarAsTheFieldTakesIt) {
  struct Case {
    const char* what;
    int width;
    std::string before;  // keys typed before the paste
    std::string pasted;
    std::string after;  // keys typed after it, Enter included
    std::string text;   // the result
  };
  const Case cases[] = {
      {"into an empty field", 20, "", "MOONEY M20J", "\r", "MOONEY M20J"},
      {"longer than the field", 5, "", "LYCOMING IO360", "\r", "LYCOM"},
      {"after typed text, then typing on", 20, "AB",
       "CD\x01\x90"
       "EF",
       "G\r", "ABCDEFG"},
      {"its line end does not leave", 20, "", "N201\rMJ", "X\r", "N201X"},
      {"a short field it fills", 2, "", "123", "", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f("", c.width);
    f.s.backend.pushDelay(milliseconds(50));
    for (char k : c.before) f.s.backend.pushKey(std::string(1, k));
    f.s.backend.pushBracketedPaste(c.pasted);
    for (char k : c.after) f.s.backend.pushKey(std::string(1, k));
    ASSERT_EQ(f.run(), RunEnd::kReturned);
    EXPECT_EQ(f.result.text, c.text);
    EXPECT_FALSE(f.result.exitedByKey);
    EXPECT_TRUE(f.s.backend.sounds().empty());
    EXPECT_EQ(f.s.backend.pendingKeys(), 0u);
    EXPECT_TRUE(f.edgesIntact());
  }
}

// The indicator as the first poll shows it, for each state against a lock memory of 0 (the
// state 0 itself shows nothing: the memory already holds it).
TEST(FieldEditor, LockIndicatorTextsAndTones) {
  struct Case {
    bool caps;
    bool num;
    std::string text;
    double hertz;
  };
  const Case cases[] = {
      {false, true, std::string(4, '\xDB') + "NUM", 432},
      {true, false, "CAP" + std::string(4, '\xDB'), 464},
      {true, true, "CAP" + kBlock + "NUM", 496},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Field f("CESSNA", 20);
    f.s.backend.setLockState({c.caps, c.num});
    ASSERT_EQ(f.edit({keys::kEnter}), RunEnd::kReturned);
    EXPECT_EQ(f.s.text(25, 73, 7), c.text);
    for (int column = 73; column <= 79; ++column) EXPECT_EQ(f.s.attributeAt(25, column), kEditing);
    ASSERT_EQ(f.s.backend.sounds().size(), 1u);
    EXPECT_EQ(f.s.backend.sounds()[0].hertz, c.hertz);
    EXPECT_EQ(f.s.backend.sounds()[0].ticks, 0.3);
    EXPECT_EQ(f.s.p().records.locks.shown, lockStateNumber({c.caps, c.num}));
    EXPECT_EQ(f.cells(), padded("CESSNA", 20));
  }

  Field quiet("CESSNA", 20);
  ASSERT_EQ(quiet.edit({keys::kEnter}), RunEnd::kReturned);
  EXPECT_EQ(quiet.s.text(25, 73, 7), std::string(7, ' '));
  EXPECT_TRUE(quiet.s.backend.sounds().empty());

  // The state 0 against a memory of 96: seven blocks, 400 Hz.
  Field off("CESSNA", 20);
  off.s.p().records.locks.shown = 96;
  ASSERT_EQ(off.edit({keys::kEnter}), RunEnd::kReturned);
  EXPECT_EQ(off.s.text(25, 73, 7), std::string(7, '\xDB'));
  ASSERT_EQ(off.s.backend.sounds().size(), 1u);
  EXPECT_EQ(off.s.backend.sounds()[0].hertz, 400);
}

TEST(FieldEditor, CapsLockSwitchedWhileEditingIsSeenWithinAPollInterval) {
  Field f("CESSNA", 20);
  HeadlessBackend& b = f.s.backend;
  b.recordFrames(true);
  b.pushDelay(milliseconds(50));
  b.pushKey("X");
  b.pushDelay(milliseconds(500));
  const auto capsOn = b.monotonic() + milliseconds(550);
  b.pushLockState({true, false});
  b.pushDelay(std::chrono::seconds(2));
  const auto capsOff = capsOn + std::chrono::seconds(2);
  b.pushLockState({false, false});
  b.pushDelay(std::chrono::seconds(2));
  b.pushKeys({"Y", keys::kEnter});
  ASSERT_EQ(f.run(), RunEnd::kReturned);

  ASSERT_EQ(b.sounds().size(), 2u);
  EXPECT_EQ(b.sounds()[0].hertz, 464);
  EXPECT_GE(b.sounds()[0].at, capsOn);
  EXPECT_LE(b.sounds()[0].at, capsOn + kLockPollInterval);
  EXPECT_EQ(b.sounds()[1].hertz, 400);
  EXPECT_GE(b.sounds()[1].at, capsOff);
  EXPECT_LE(b.sounds()[1].at, capsOff + kLockPollInterval);

  bool capShown = false;
  for (const ScreenImage& frame : b.frames()) {
    std::string indicator;
    for (int column = 73; column <= 79; ++column)
      indicator += static_cast<char>(frame.at(25, column).ch);
    if (indicator == "CAP" + std::string(4, '\xDB')) capShown = true;
  }
  EXPECT_TRUE(capShown);
  EXPECT_EQ(f.s.text(25, 73, 7), std::string(7, '\xDB'));
  EXPECT_EQ(f.s.p().records.locks.shown, 0);
  EXPECT_EQ(f.cells(), padded("XY", 20));  // the keys around the changes all count
}

TEST(FieldEditor, AKeyArrivingWithALockChangeIsKept) {
  Field f("CESSNA", 20);
  f.s.backend.pushDelay(milliseconds(50));
  f.s.backend.pushLockState({false, true});
  f.s.backend.pushKeys({"X", keys::kEnter});
  ASSERT_EQ(f.run(), RunEnd::kReturned);
  EXPECT_EQ(f.cells(), padded("X", 20));
  EXPECT_EQ(f.s.text(25, 73, 7), std::string(4, '\xDB') + "NUM");
  EXPECT_EQ(f.s.p().records.locks.shown, 32);
}

TEST(FieldEditor, LockMemoryLastsBetweenFields) {
  Field f("CESSNA", 20);
  f.s.backend.setLockState({true, false});
  ASSERT_EQ(f.edit({keys::kEnter}), RunEnd::kReturned);
  ASSERT_EQ(f.edit({keys::kEnter}), RunEnd::kReturned);
  EXPECT_EQ(f.s.backend.sounds().size(), 1u);  // shown once, for the change
  f.s.p().records.locks.shown = 0;             // as the editor loop does when it starts
  ASSERT_EQ(f.edit({keys::kEnter}), RunEnd::kReturned);
  EXPECT_EQ(f.s.backend.sounds().size(), 2u);
}

}  // namespace
}  // namespace acdir
