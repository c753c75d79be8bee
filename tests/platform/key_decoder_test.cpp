// The key decoder against the bytes real terminals send: xterm (CSI and SS3 forms, modifiers),
// tmux, screen, rxvt, PuTTY and the Linux console; control bytes; typed UTF-8; the Escape
// timeout; sequences split across reads; unknown sequences that must not leak bytes.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"

namespace acdir {
namespace {

using Keys = std::vector<std::string>;

// Feeds the bytes in one read, then lets the hold time pass.
Keys decodeAll(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  Keys out = decoder.feed(bytes);
  for (std::string& k : decoder.expire()) out.push_back(k);
  EXPECT_FALSE(decoder.pending());
  return out;
}

std::string show(const Keys& keys) {
  std::string out;
  for (const std::string& k : keys) {
    out += "[";
    for (std::size_t i = 0; i < k.size(); ++i) {
      if (i > 0) out += ' ';
      out += std::to_string(static_cast<unsigned char>(k[i]));
    }
    out += "]";
  }
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  Keys expected;
};

const std::string kEsc = "\x1b";

std::vector<Case> sequenceCases() {
  using namespace keys;
  return {
      // Function keys: SS3 (xterm, tmux, screen), "CSI n ~" (rxvt, PuTTY, VT220), Linux console.
      {"F1 xterm", kEsc + "OP", {kF1}},
      {"F2 xterm", kEsc + "OQ", {kF2}},
      {"F3 xterm", kEsc + "OR", {kF3}},
      {"F4 xterm", kEsc + "OS", {function(4)}},
      {"F1 rxvt/PuTTY", kEsc + "[11~", {kF1}},
      {"F4 rxvt/PuTTY", kEsc + "[14~", {function(4)}},
      {"F5", kEsc + "[15~", {function(5)}},
      {"F6", kEsc + "[17~", {function(6)}},
      {"F9", kEsc + "[20~", {kF9}},
      {"F10", kEsc + "[21~", {kF10}},
      {"F11", kEsc + "[23~", {extended(133)}},
      {"F12", kEsc + "[24~", {extended(134)}},
      {"F1 Linux console", kEsc + "[[A", {kF1}},
      {"F5 Linux console", kEsc + "[[E", {function(5)}},
      {"Ctrl+F1 xterm", kEsc + "[1;5P", {extended(94)}},
      {"Shift+F1 old xterm", kEsc + "O2P", {extended(84)}},
      {"Shift+F10 xterm", kEsc + "[21;2~", {extended(93)}},
      {"Alt+F10 xterm", kEsc + "[21;3~", {extended(113)}},
      {"Ctrl+F5 xterm", kEsc + "[15;5~", {extended(98)}},
      // Cursor keys, normal and application mode.
      {"Up", kEsc + "[A", {kUp}},
      {"Down", kEsc + "[B", {kDown}},
      {"Right", kEsc + "[C", {kRight}},
      {"Left", kEsc + "[D", {kLeft}},
      {"Up application mode", kEsc + "OA", {kUp}},
      {"Left application mode", kEsc + "OD", {kLeft}},
      {"Shift+Up xterm", kEsc + "[1;2A", {kUp}},
      {"Shift+Up rxvt", kEsc + "[a", {kUp}},
      {"Ctrl+Left xterm/tmux", kEsc + "[1;5D", {kCtrlLeft}},
      {"Ctrl+Right xterm/tmux", kEsc + "[1;5C", {kCtrlRight}},
      {"Ctrl+Left old form", kEsc + "[5D", {kCtrlLeft}},
      {"Ctrl+Left SS3 form", kEsc + "O5D", {kCtrlLeft}},
      {"Ctrl+Left rxvt", kEsc + "Od", {kCtrlLeft}},
      {"Ctrl+Right rxvt", kEsc + "Oc", {kCtrlRight}},
      {"Ctrl+Up rxvt", kEsc + "Oa", {extended(141)}},
      {"Ctrl+Shift+Left xterm", kEsc + "[1;6D", {kCtrlLeft}},
      {"Alt+Left xterm", kEsc + "[1;3D", {extended(155)}},
      {"Alt+Up rxvt", kEsc + kEsc + "[A", {extended(152)}},
      // Home and End in every form.
      {"Home xterm", kEsc + "[H", {kHome}},
      {"End xterm", kEsc + "[F", {kEnd}},
      {"Home xterm application mode", kEsc + "OH", {kHome}},
      {"End xterm application mode", kEsc + "OF", {kEnd}},
      {"Home tmux/screen/Linux", kEsc + "[1~", {kHome}},
      {"End tmux/screen/Linux", kEsc + "[4~", {kEnd}},
      {"Home rxvt", kEsc + "[7~", {kHome}},
      {"End rxvt", kEsc + "[8~", {kEnd}},
      {"Ctrl+End xterm/tmux", kEsc + "[1;5F", {kCtrlEnd}},
      {"Ctrl+End tmux numbered", kEsc + "[4;5~", {kCtrlEnd}},
      {"Ctrl+End rxvt", kEsc + "[8^", {kCtrlEnd}},
      {"Ctrl+Home xterm", kEsc + "[1;5H", {extended(119)}},
      // The editing block.
      {"Ins", kEsc + "[2~", {kIns}},
      {"Del", kEsc + "[3~", {kDel}},
      {"PgUp", kEsc + "[5~", {kPgUp}},
      {"PgDn", kEsc + "[6~", {kPgDn}},
      {"Ctrl+PgDn", kEsc + "[6;5~", {extended(118)}},
      {"Ctrl+PgUp rxvt", kEsc + "[5^", {extended(132)}},
      {"Shift+Del rxvt", kEsc + "[3$", {kDel}},
      {"Shift+Tab", kEsc + "[Z", {extended(15)}},
      // Keypad in application mode.
      {"keypad Enter", kEsc + "OM", {kEnter}},
      {"keypad 7", kEsc + "Ow", {"7"}},
      {"keypad minus", kEsc + "Om", {"-"}},
      // Alt with a character.
      {"Alt+X", kEsc + "x", {extended(45)}},
      {"Alt+Shift+X", kEsc + "X", {extended(45)}},
      {"Alt+Q", kEsc + "q", {extended(16)}},
      {"Alt+1", kEsc + "1", {extended(120)}},
      {"Alt+0", kEsc + "0", {extended(129)}},
      // Keys reported by the extended keyboard protocols.
      {"Ctrl+C as CSI u", kEsc + "[99;5u", {kCtrlC}},
      {"Escape as CSI u", kEsc + "[27u", {kEscape}},
      {"Ctrl+A modifyOtherKeys", kEsc + "[27;5;97~", {"\x01"}},
      // Control bytes and printable characters.
      {"Escape alone", kEsc, {kEscape}},
      {"Escape twice", kEsc + kEsc, {kEscape, kEscape}},
      {"Ctrl+C", "\x03", {kCtrlC}},
      {"Backspace as DEL", "\x7f", {kBackspace}},
      {"Backspace as BS", "\x08", {kBackspace}},
      {"Enter as CR", "\r", {kEnter}},
      {"Enter as LF", "\n", {kEnter}},
      {"Tab", "\t", {kTab}},
      {"Ctrl+Z", "\x1a", {"\x1a"}},
      {"Ctrl+Space", std::string(1, '\0'), {extended(3)}},
      {"letters", "aZ9 ~", {"a", "Z", "9", " ", "~"}},
      // UTF-8 typed characters.
      {"e acute", "\xc3\xa9", {"\x82"}},
      {"pound sign", "\xc2\xa3", {"\x9c"}},
      {"full block", "\xe2\x96\x88", {"\xdb"}},
      {"no-break space", "\xc2\xa0", {"\xff"}},
      {"euro sign is not in the code page", "\xe2\x82\xac", {}},
      {"emoji is not in the code page", "\xf0\x9f\x98\x80", {}},
      {"lone continuation byte",
       "\x80"
       "a",
       {"a"}},
      {"cut-short character",
       "\xc3"
       "a",
       {"a"}},
      // Unknown and private sequences are swallowed whole.
      {"unknown tilde key", kEsc + "[99~" + "a", {"a"}},
      {"focus report", kEsc + "[I" + "b", {"b"}},
      {"private-mode report", kEsc + "[?1;2c" + "c", {"c"}},
      {"bracketed paste", kEsc + "[200~" + "x" + kEsc + "[201~", {keys::kPaste + "x"}},
      {"keypad 5", kEsc + "[E", {}},
      {"unfinished CSI", kEsc + "[1;", {}},
      {"unfinished SS3", kEsc + "O5", {}},
      // Several keys in one read.
      {"typed ahead",
       kEsc + "OP" + kEsc + "[A" + "x" + kEsc + "[1;5D\r",
       {kF1, kUp, "x", kCtrlLeft, kEnter}},
  };
}

TEST(KeyDecoderTest, DecodesTheSequencesOfRealTerminals) {
  for (const Case& c : sequenceCases()) {
    EXPECT_EQ(show(decodeAll(c.bytes)), show(c.expected)) << c.what;
  }
}

TEST(KeyDecoderTest, SameKeysWhenTheBytesArriveOneAtATime) {
  for (const Case& c : sequenceCases()) {
    KeyDecoder decoder;
    Keys out;
    for (char b : c.bytes) {
      for (std::string& k : decoder.feed(std::string(1, b))) out.push_back(k);
    }
    for (std::string& k : decoder.expire()) out.push_back(k);
    EXPECT_EQ(show(out), show(c.expected)) << c.what;
  }
}

// A bracketed paste is one key, its text as typing it would give: line ends as one Enter, a
// tab as a blank, other control bytes (an Escape among them) dropped, UTF-8 as code page 437;
// what comes after its end is keys again, whether the bytes come together or one by one.
TEST(KeyDecoderTest, ABracketedPasteIsOneKeyWithItsText) {
  const std::string open = kEsc + "[200~";
  const std::string close = kEsc + "[201~";
  const Case cases[] = {
      {"a path",
       open + "c:\\longinstalldirname" + close,
       {keys::kPaste + "c:\\longinstalldirname"}},
      {"lines", open + "one\r\ntwo\nthree\rfour" + close, {keys::kPaste + "one\rtwo\rthree\rfour"}},
      {"controls", open + "a\tb" + kEsc + "[A\x01" + "c" + close, {keys::kPaste + "a b[Ac"}},
      {"UTF-8", open + "CAF\xC3\x89 \xE2\x82\xAC" + close, {keys::kPaste + "CAF\x90 "}},
      {"keys after it",
       open + "x" + close + kEsc + "[A" + "y",
       {keys::kPaste + "x", keys::kUp, "y"}},
      {"empty", open + close, {keys::kPaste}},
      {"the end cut short", open + "ab" + kEsc + "[201", {keys::kPaste + "ab[201"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(decodeAll(c.bytes)), show(c.expected)) << c.what;
    KeyDecoder decoder;
    Keys out;
    for (char b : c.bytes) {
      for (std::string& k : decoder.feed(std::string(1, b))) out.push_back(k);
    }
    for (std::string& k : decoder.expire()) out.push_back(k);
    EXPECT_EQ(show(out), show(c.expected)) << c.what << ", one byte at a time";
  }
}

TEST(KeyDecoderTest, APasteWhoseEndIsLostEndsAfterItsSilenceAndAHugeOneIsCut) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed(kEsc + "[200~abc").empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.holdTime(), KeyDecoder::kPasteHold);
  EXPECT_EQ(show(decoder.expire()), show({keys::kPaste + "abc"}));
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(show(decoder.feed("x")), show({"x"}));

  const Keys huge = decoder.feed(kEsc + "[200~" + std::string(KeyDecoder::kLongestPaste + 10, 'p') +
                                 kEsc + "[201~" + "q");
  ASSERT_EQ(huge.size(), 2u);
  EXPECT_EQ(huge[0], keys::kPaste + std::string(KeyDecoder::kLongestPaste, 'p'));
  EXPECT_EQ(huge[1], "q");
}

TEST(KeyDecoderTest, HoldsALoneEscapeUntilTheSilenceEnds) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed(kEsc).empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.holdTime(), KeyDecoder::kEscapeHold);
  // The rest of the sequence comes before the hold time is over: one key, no Escape.
  EXPECT_EQ(show(decoder.feed("[1")), show({}));
  EXPECT_EQ(decoder.holdTime(), KeyDecoder::kSequenceHold);
  EXPECT_EQ(show(decoder.feed(";5C")), show({keys::kCtrlRight}));
  EXPECT_FALSE(decoder.pending());
  // Escape, silence, then a letter: two keys.
  EXPECT_TRUE(decoder.feed(kEsc).empty());
  EXPECT_EQ(show(decoder.expire()), show({keys::kEscape}));
  EXPECT_EQ(show(decoder.feed("x")), show({"x"}));
}

TEST(KeyDecoderTest, PrintableKeysAreNotHeld) {
  KeyDecoder decoder;
  EXPECT_EQ(show(decoder.feed("ab")), show({"a", "b"}));
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(show(decoder.feed("\xc3")), show({}));
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(show(decoder.feed("\xa9")), show({"\x82"}));
}

TEST(KeyDecoderTest, OverlongSequenceIsSkippedToItsEnd) {
  KeyDecoder decoder;
  std::string bytes = kEsc + "[";
  bytes += std::string(100, '1');
  EXPECT_TRUE(decoder.feed(bytes).empty());
  EXPECT_EQ(show(decoder.feed("1;2~q")), show({"q"}));
  EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoderTest, LongPasteOfPlainTextComesThroughWhole) {
  const std::string text(500, 'k');
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed(text).size(), text.size());
}

TEST(KeyDecoderTest, WithoutUtf8LocaleLatin1AndUtf8BothWork) {
  EXPECT_EQ(show(decodeAll("\xe9", false)), show({"\x82"}));  // e acute in ISO 8859-1
  EXPECT_EQ(show(decodeAll("\xe9"
                           "a",
                           false)),
            show({"\x82", "a"}));
  EXPECT_EQ(show(decodeAll("\xfc\xe9", false)), show({"\x81", "\x82"}));
  EXPECT_EQ(show(decodeAll("\xa4", false)), show({}));  // currency sign: not in the code page
  EXPECT_EQ(show(decodeAll("\xc3\xa9", false)), show({"\x82"}));  // UTF-8 under the C locale
}

}  // namespace
}  // namespace acdir
