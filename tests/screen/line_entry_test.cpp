// readLine's key table, its marker and the wrap at column 80; parseRecordNumber; waitForKey.
#include "screen/line_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "tests/support/scenario.h"

namespace acdir {
namespace {

using testing::RunEnd;
using testing::Scenario;

// Scripted keys are fed to readLine, which reads from the cursor position and leaves its results
// in the program's lineEntry state. A run ends when readLine returns or when the script has no
// more keys; the second end freezes the screen in the middle of an entry, which is how the marker
// and the cursor are examined. Position and colours therefore have to be set before a run, and a
// separate state needs a fresh Scenario. The last tests use the same lineEntry state for parsing a
// typed number and for waiting for a single key.
constexpr char kMarker = '\x10';

// Tests that need one run use the fixture's Scenario; those with several cases build their own
// inside the loop, so that text, beeps and keys do not carry over.
struct LineEntry : ::testing::Test {
  Scenario s;
  // This refers into s, so s has to be declared first: members are initialized in the order of
  // declaration.
  LineEntryResults& r = s.p().lineEntry;

  // Queues the whole script before readLine starts and reports how the run ended. Without a final
  // Enter or a leaving Escape the result is kScriptExhausted.
  RunEnd readAt(int row, int column, const std::vector<std::string>& keys) {
    s.console().setColors(15, 0);
    s.console().locate(row, column);
    for (const std::string& k : keys) s.backend.pushKey(k);
    return s.run([&] { readLine(s.p()); });
  }
};

TEST_F(LineEntry, KeyTable) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string typed;
    // Enter gives 13 and a leaving Escape 27. With nothing typed the text is empty both ways, so
    // this code is what tells the two apart.
    int lastKeyCode;
    int beeps;
    std::string screen;  // 6 cells from the start of the field
  };
  using namespace keys;
  // In the seven-beep case, Up, F1, Tab, Ctrl-C, 0x7F, 0xE1 and Del stand between "a" and "b":
  // each beeps once and adds nothing to the text.
  const Case cases[] = {
      {"Backspace edits", {"A", "B", kBackspace, "C", kEnter}, "AC", 13, 0, "AC    "},
      {"Backspace on empty beeps", {kBackspace, "x", kEnter}, "x", 13, 1, "x     "},
      {"Enter on empty", {kEnter}, "", 13, 0, "      "},
      {"first Escape clears", {"A", "B", kEscape, "C", kEnter}, "C", 13, 0, "C     "},
      {"second Escape leaves", {"A", "B", kEscape, kEscape}, "", 27, 0, "      "},
      {"Escape on empty leaves", {kEscape}, "", 27, 0, "      "},
      {"keys that are not text beep",
       {"a", kUp, kF1, kTab, kCtrlC, std::string(1, '\x7f'), std::string(1, '\xE1'), kDel, "b",
        kEnter},
       "ab",
       13,
       7,
       "ab    "},
      {"case is kept", {"a", "B", " ", "~", kEnter}, "aB ~", 13, 0, "aB ~  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what);
    Scenario t;
    t.console().setColors(15, 0);
    t.console().locate(5, 10);
    for (const std::string& k : c.keys) t.backend.pushKey(k);
    ASSERT_EQ(t.run([&] { readLine(t.p()); }), RunEnd::kReturned);
    EXPECT_EQ(t.p().lineEntry.typedText, c.typed);
    EXPECT_EQ(t.p().lineEntry.lastKeyCode, c.lastKeyCode);
    EXPECT_EQ(t.backend.beepCount(), c.beeps);
    // The blanks after the text show that the marker is erased on return.
    EXPECT_EQ(t.text(5, 10, 6), c.screen);
    EXPECT_EQ(t.text(5, 9, 1), " ");
    // Together with kReturned this shows that readLine left on the last key and not before. Had
    // the first Escape left in the "second Escape" case, one key would still be waiting.
    EXPECT_EQ(t.backend.pendingKeys(), 0u);
  }
}

TEST_F(LineEntry, MarkerBlinksAfterTheInput) {
  EXPECT_EQ(readAt(5, 10, {"A", "B"}), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(5, 10, 3), std::string("AB") + kMarker);
  // Adding 16 to the foreground makes it blink, so the marker is 15 + 16 = 31, while the typed
  // text keeps 15.
  EXPECT_EQ(s.attributeAt(5, 12), attributeOf(31, 0));
  EXPECT_EQ(s.attributeAt(5, 10), attributeOf(15, 0));
  // Two characters and the marker fill columns 10 to 12, so the cursor stands one past the marker.
  EXPECT_EQ(s.console().cursorColumn(), 13);
  EXPECT_EQ(r.typedText, "AB");
}

TEST_F(LineEntry, BackspaceRedrawsTheMarkerOneBack) {
  EXPECT_EQ(readAt(5, 10, {"A", "B", keys::kBackspace}), RunEnd::kScriptExhausted);
  // The blank in the third cell is where the old marker stood; it has to be erased, not just drawn
  // again further left.
  EXPECT_EQ(s.text(5, 10, 3), std::string("A") + kMarker + " ");
  EXPECT_EQ(s.attributeAt(5, 11), attributeOf(31, 0));
}

TEST_F(LineEntry, UsesTheUsersColours) {
  s.p().parameters.foreground = 14;
  s.p().parameters.background = 1;
  s.console().setColors(14, 1);
  s.console().locate(3, 1);
  s.backend.pushKeys({"Q"});
  s.run([&] { readLine(s.p()); });
  EXPECT_EQ(s.attributeAt(3, 1), attributeOf(14, 1));
  // The marker follows the chosen foreground: 14 + 16 = 30.
  EXPECT_EQ(s.attributeAt(3, 2), attributeOf(30, 1));
  // The run stopped with the marker on the screen, so the plain colour is restored after the
  // marker is drawn and not just when the entry ends.
  EXPECT_EQ(s.console().foreground(), 14);
}

TEST_F(LineEntry, FifteenCharactersFromColumn65PutTheMarkerInColumn80) {
  std::vector<std::string> keys;
  for (char c : std::string("ABCDEFGHIJKLMNO")) keys.emplace_back(1, c);
  // Fifteen characters fill columns 65 to 79. The marker goes into column 80, and writing there
  // carries the cursor on to column 1 of row 6.
  EXPECT_EQ(readAt(5, 65, keys), RunEnd::kScriptExhausted);
  EXPECT_EQ(s.text(5, 80, 1), std::string(1, kMarker));
  EXPECT_EQ(s.console().cursorRow(), 6);
  EXPECT_EQ(s.console().cursorColumn(), 1);

  // Enter then erases the marker in column 80.
  Scenario t;
  t.console().setColors(15, 0);
  t.console().locate(5, 65);
  for (const std::string& k : keys) t.backend.pushKey(k);
  t.backend.pushKey(keys::kEnter);
  ASSERT_EQ(t.run([&] { readLine(t.p()); }), RunEnd::kReturned);
  EXPECT_EQ(t.p().lineEntry.typedText, "ABCDEFGHIJKLMNO");
  // Sixteen cells are read so that column 80, where the marker was, is included.
  EXPECT_EQ(t.text(5, 65, 16), "ABCDEFGHIJKLMNO ");
  EXPECT_EQ(t.text(6, 1, 1), " ");
}

TEST_F(LineEntry, ACharacterAfterTheWrapTakesTheMarkersCell) {
  // The marker stands in column 80 and the cursor in column 1 of the next row: the sixteenth
  // character goes where the marker was, so the input stays one run of cells.
  std::vector<std::string> keys;
  for (char c : std::string("ABCDEFGHIJKLMNOP")) keys.emplace_back(1, c);
  EXPECT_EQ(readAt(5, 65, keys), RunEnd::kScriptExhausted);
  EXPECT_EQ(r.typedText, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(s.text(5, 65, 16), "ABCDEFGHIJKLMNOP");
  // "P" has taken column 80, so the marker moves on to the first cell of the next row.
  EXPECT_EQ(s.text(6, 1, 2), std::string(1, kMarker) + " ");
}

// After every key of a script, the cells from the start of the field hold the typed text,
// then the marker, then nothing (the screen was blank).
TEST(LineEntryCells, ShowExactlyTheTypedTextAfterEveryKey) {
  struct Case {
    const char* what;
    int row;
    int column;
    std::vector<std::string> keys;
  };
  auto typing = [](const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
  };
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> keys;
    for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
    return keys;
  };
  // Ten more than the 60 characters typed, so the last ten fall on an empty field and must leave
  // its cells as they are.
  const std::vector<std::string> back(70, keys::kBackspace);
  // The last script starts with 6 cells in row 5. Its 90 characters fill those, all 80 of row 6
  // and 4 of row 7, so four Backspaces bring the marker back to column 1 of row 7, right at a
  // boundary.
  const Case cases[] = {
      // The INSTALL prompt: 60 characters, 70 Backspaces, XY.
      {"Backspace across the wrap", 13, 56,
       join({typing(std::string(20, 'A') + std::string(20, 'B') + std::string(20, 'C')), back,
             typing("XY")})},
      {"Escape after a wrap", 5, 65,
       join({typing("ABCDEFGHIJKLMNOPQRST"), {keys::kEscape}, typing("AB")})},
      {"Escape with the marker in column 80", 5, 65,
       join({typing("ABCDEFGHIJKLMNO"), {keys::kEscape}, typing("Q")})},
      {"editing across two wraps", 5, 75,
       join({typing(std::string(90, 'M')),
             std::vector<std::string>(4, keys::kBackspace),
             typing("NOP"),
             {keys::kEscape},
             typing("ZZZZZZ"),
             std::vector<std::string>(8, keys::kBackspace),
             typing("K")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A run cannot be resumed once its script is used up, so each prefix of the keys is replayed
    // from the start on a new screen. This checks the state after key k by itself.
    for (std::size_t k = 1; k <= c.keys.size(); ++k) {
      Scenario t;
      t.console().setColors(15, 0);
      t.console().locate(c.row, c.column);
      for (std::size_t i = 0; i < k; ++i) t.backend.pushKey(c.keys[i]);
      // Each Escape in these scripts falls on a field with text in it, so it clears and readLine
      // goes on waiting.
      ASSERT_EQ(t.run([&] { readLine(t.p()); }), RunEnd::kScriptExhausted) << "key " << k;
      const std::string& typed = t.p().lineEntry.typedText;
      std::string expected = typed + kMarker;
      // The longest text is 90 characters plus the marker, so this pads with blanks and does not
      // cut. The 200 cells read run on over the row ends and would show anything left behind.
      expected.resize(200, ' ');
      ASSERT_EQ(t.text(c.row, c.column, 200), expected) << "after key " << k;
    }
  }
}

TEST(LineEntryCells, EscapeFindsTheStartAfterTheInputScrolledTheWindow) {
  Scenario t;
  t.console().setColors(15, 0);
  // Row 23 has 11 cells from column 70 and row 24 has 80, which makes the 91 characters that fit
  // before the window scrolls.
  t.console().locate(23, 70);
  t.backend.pushText(std::string(100, 'W'));  // the 91st character, in (24, 80), scrolls
  t.backend.pushKey(keys::kEscape);
  t.backend.pushText("AB");
  ASSERT_EQ(t.run([&] { readLine(t.p()); }), RunEnd::kScriptExhausted);
  EXPECT_EQ(t.p().lineEntry.typedText, "AB");
  // The scroll moved the start of the field from row 23 to row 22. Escape has to clear from there,
  // not from the row where the entry began.
  EXPECT_EQ(t.text(22, 70, 3), std::string("AB") + kMarker);
  // The 8 cells are the rest of row 22 after the marker, and the 160 are rows 23 and 24.
  EXPECT_EQ(t.text(22, 73, 8 + 160), std::string(168, ' '));
  EXPECT_EQ(t.rowUtf8(21), "");
}

TEST_F(LineEntry, EditingKeysReachBackOverTheRowBoundary) {
  struct Case {
    const char* what;
    std::string key;
    std::string row5End;  // columns 78 to 80
    int beeps;
  };
  // Fifteen characters from column 65: the marker stands in column 80, the cursor in column 1
  // of row 6.
  const Case cases[] = {
      {"Backspace", keys::kBackspace, std::string("N") + kMarker + " ", 0},
      {"Escape", keys::kEscape, "   ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what);
    Scenario t;
    t.console().setColors(15, 0);
    t.console().locate(5, 65);
    t.backend.pushText("ABCDEFGHIJKLMNO");
    t.backend.pushKey(c.key);
    EXPECT_EQ(t.run([&] { readLine(t.p()); }), RunEnd::kScriptExhausted);
    // After Backspace "N" is the last character, in column 78, with the marker in 79 and column 80
    // cleared. After Escape the marker is back in column 65, so all three cells are blank.
    EXPECT_EQ(t.text(5, 78, 3), c.row5End);
    EXPECT_EQ(t.text(6, 1, 2), "  ");
    EXPECT_EQ(t.backend.beepCount(), c.beeps);
  }
}

TEST_F(LineEntry, OnRow25OutsideTheWindowTheInputWrapsOntoTheSameRow) {
  // The name prompt moves to row 25 when the match list is shown: the row cannot scroll, so
  // input past column 80 goes on at its column 1, and the editing keys step back across the
  // boundary without touching row 24.
  s.console().writeAt(std::string(80, '.'), 24, 1, 7);
  // Of the 18 letters, "A" to "P" fill columns 65 to 80, and "Q" and "R" land in columns 1 and 2
  // of the same row. Backspace then takes "R" away.
  EXPECT_EQ(readAt(25, 65,
                   {"A",
                    "B",
                    "C",
                    "D",
                    "E",
                    "F",
                    "G",
                    "H",
                    "I",
                    "J",
                    "K",
                    "L",
                    "M",
                    "N",
                    "O",
                    "P",
                    "Q",
                    "R",
                    keys::kBackspace,
                    keys::kEnter}),
            RunEnd::kReturned);
  EXPECT_EQ(r.typedText, "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(s.text(25, 65, 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(s.text(25, 1, 4), "Q   ");
  // The dots are still in row 24: neither the wrap nor the Backspace scrolled the screen.
  EXPECT_EQ(s.row(24), std::string(80, '.'));

  // Backspace right after the wrap erases the fifteenth character and the marker in column 80.
  Scenario t;
  t.console().setColors(15, 0);
  t.console().locate(25, 65);
  t.backend.pushText("ABCDEFGHIJKLMNO");
  t.backend.pushKeys({keys::kBackspace, keys::kEnter});
  ASSERT_EQ(t.run([&] { readLine(t.p()); }), RunEnd::kReturned);
  EXPECT_EQ(t.p().lineEntry.typedText, "ABCDEFGHIJKLMN");
  // Backspace moved the marker to column 79 and Enter erased it there, so both cells after "N" are
  // blank.
  EXPECT_EQ(t.text(25, 78, 3), "N  ");
  EXPECT_EQ(t.text(25, 1, 2), "  ");
}

TEST(ParseRecordNumber, DigitsOnlyFirstFourCount) {
  struct Case {
    const char* typed;
    bool notDigits;
    int number;  // typedNumber afterwards; it starts at 77
  };
  // Empty input counts as digits and gives 0. "12345" keeps its first four digits, 1234. A sign, a
  // letter or a trailing space sets the flag and leaves the number at 77.
  const Case cases[] = {
      {"007", false, 7},   {"7 ", true, 77},      {"", false, 0},   {"12345", false, 1234},
      {"0012", false, 12}, {"9999", false, 9999}, {"-5", true, 77}, {"12a", true, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.typed);
    Scenario s;
    s.p().lineEntry.typedText = c.typed;
    s.p().lineEntry.typedNumber = 77;
    // The flag starts as the opposite of what is expected, so a parse that left it alone would
    // fail in either direction.
    s.p().lineEntry.notDigits = !c.notDigits;
    parseRecordNumber(s.p());
    EXPECT_EQ(s.p().lineEntry.notDigits, c.notDigits);
    EXPECT_EQ(s.p().lineEntry.typedNumber, c.number);
  }
}

TEST(WaitForKey, StoresTheKeyAndItsFirstCode) {
  struct Case {
    std::string key;
    int code;
  };
  // Up and F10 both give code 0, so a caller that has to tell such keys apart must look at
  // lastKey.
  for (const Case& c : {Case{keys::kF3, 203}, Case{keys::kUp, 0}, Case{keys::kF10, 0},
                        Case{keys::kEscape, 27}, Case{"q", 'q'}}) {
    Scenario s;
    s.backend.pushKey(c.key);
    waitForKey(s.p());
    EXPECT_EQ(s.p().lineEntry.lastKey, c.key);
    EXPECT_EQ(s.p().lineEntry.lastKeyCode, c.code);
  }
}

}  // namespace
}  // namespace acdir
