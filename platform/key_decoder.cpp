// The terminal key decoder: escape sequences of the common terminals, control bytes and typed
// UTF-8 characters to PC key texts.
#include "platform/key_decoder.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace acdir {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kLongestSequence = 64;

// Extended keys that sequences name, before the modifiers are applied.
enum class Key { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF };

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
Modifiers modifiersOf(long parameter) {
  Modifiers m;
  if (parameter < 2) return m;
  const long bits = parameter - 1;
  m.shift = (bits & 1) != 0;
  m.alt = (bits & 2) != 0 || (bits & 8) != 0;
  m.ctrl = (bits & 4) != 0;
  return m;
}

// PC scan codes of the extended keys: plain, with Ctrl, with Alt.
struct ScanCodes {
  int plain;
  int ctrl;
  int alt;
};

ScanCodes scanCodesOf(Key key) {
  switch (key) {
    case Key::kUp:
      return {72, 141, 152};
    case Key::kDown:
      return {80, 145, 160};
    case Key::kLeft:
      return {75, 115, 155};
    case Key::kRight:
      return {77, 116, 157};
    case Key::kHome:
      return {71, 119, 151};
    case Key::kEnd:
      return {79, 117, 159};
    case Key::kPgUp:
      return {73, 132, 153};
    case Key::kPgDn:
      return {81, 118, 161};
    case Key::kIns:
      return {82, 146, 162};
    case Key::kDel:
      return {83, 147, 163};
    case Key::kF:
      break;
  }
  return {0, 0, 0};
}

// The key text of an extended key with modifiers. Ctrl wins over Alt, Alt over Shift; Shift
// with a cursor key gives the plain key, as on the PC.
std::string extendedKey(Key key, Modifiers m) {
  const ScanCodes codes = scanCodesOf(key);
  if (m.ctrl) return keys::extended(codes.ctrl);
  if (m.alt) return keys::extended(codes.alt);
  return keys::extended(codes.plain);
}

// Function key n (1 to 12). F1 to F9 without modifiers are the single codes 201 to 209.
std::string functionKey(int n, Modifiers m) {
  if (n < 1 || n > 12) return {};
  if (n <= 10) {
    if (m.ctrl) return keys::extended(94 + n - 1);
    if (m.alt) return keys::extended(104 + n - 1);
    if (m.shift) return keys::extended(84 + n - 1);
    if (n == 10) return keys::extended(68);
    return keys::function(n);
  }
  const int base = n == 11 ? 133 : 134;
  if (m.ctrl) return keys::extended(base + 4);
  if (m.alt) return keys::extended(base + 6);
  if (m.shift) return keys::extended(base + 2);
  return keys::extended(base);
}

// A single byte below 128 typed on its own.
std::string plainByte(unsigned char b) {
  switch (b) {
    case 0:
      return keys::extended(3);  // Ctrl+@ / Ctrl+Space
    case 8:
    case 127:
      return keys::kBackspace;
    case 10:
    case 13:
      return keys::kEnter;
    default:
      return std::string(1, static_cast<char>(b));
  }
}

std::string typedCharacter(char32_t codePoint) {
  if (codePoint < 128) return plainByte(static_cast<unsigned char>(codePoint));
  // Only the glyphs above 127: a typed symbol of a control code (a smiley, an arrow) is no key.
  const std::optional<std::uint8_t> code = cp437Of(codePoint);
  if (!code || *code < 128) return {};
  return std::string(1, static_cast<char>(*code));
}

// PC Alt scan codes of the characters on the main keys.
std::string altKey(unsigned char b) {
  static constexpr std::string_view kTopRow = "qwertyuiop";  // 16..25
  static constexpr std::string_view kHomeRow = "asdfghjkl";  // 30..38
  static constexpr std::string_view kBottomRow = "zxcvbnm";  // 44..50
  unsigned char c = b;
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  if (std::size_t i = kTopRow.find(static_cast<char>(c)); i != std::string_view::npos) {
    return keys::extended(16 + static_cast<int>(i));
  }
  if (std::size_t i = kHomeRow.find(static_cast<char>(c)); i != std::string_view::npos) {
    return keys::extended(30 + static_cast<int>(i));
  }
  if (std::size_t i = kBottomRow.find(static_cast<char>(c)); i != std::string_view::npos) {
    return keys::extended(44 + static_cast<int>(i));
  }
  if (c >= '1' && c <= '9') return keys::extended(120 + (c - '1'));
  switch (c) {
    case '0':
      return keys::extended(129);
    case '-':
      return keys::extended(130);
    case '=':
      return keys::extended(131);
    case '[':
      return keys::extended(26);
    case ']':
      return keys::extended(27);
    case ';':
      return keys::extended(39);
    case '\'':
      return keys::extended(40);
    case '`':
      return keys::extended(41);
    case '\\':
      return keys::extended(43);
    case ',':
      return keys::extended(51);
    case '.':
      return keys::extended(52);
    case '/':
      return keys::extended(53);
    case 8:
    case 127:
      return keys::extended(14);  // Alt+Backspace
    case 9:
      return keys::extended(165);  // Alt+Tab
    case 10:
    case 13:
      return keys::extended(28);  // Alt+Enter
    default:
      return {};
  }
}

// A character typed with modifiers, as reported by the "CSI u" and modifyOtherKeys forms.
std::string modifiedCharacter(long codePoint, Modifiers m) {
  if (codePoint <= 0 || codePoint > 0x10FFFF) return {};
  const auto cp = static_cast<char32_t>(codePoint);
  if (m.ctrl && cp < 128) {
    const char32_t upper = (cp >= 'a' && cp <= 'z') ? cp - 'a' + 'A' : cp;
    if (upper >= '@' && upper <= '_') return plainByte(static_cast<unsigned char>(upper - '@'));
  }
  if (m.alt && cp < 128) return altKey(static_cast<unsigned char>(cp));
  if (cp == 9 && m.shift) return keys::extended(15);  // Shift+Tab
  return typedCharacter(cp);
}

// The numbered keys of the "CSI n ~" form (and rxvt's "CSI n ^", "CSI n $", "CSI n @").
std::string tildeKey(long number, Modifiers m) {
  switch (number) {
    case 1:
    case 7:
      return extendedKey(Key::kHome, m);
    case 2:
      return extendedKey(Key::kIns, m);
    case 3:
      return extendedKey(Key::kDel, m);
    case 4:
    case 8:
      return extendedKey(Key::kEnd, m);
    case 5:
      return extendedKey(Key::kPgUp, m);
    case 6:
      return extendedKey(Key::kPgDn, m);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return functionKey(static_cast<int>(number - 10), m);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return functionKey(static_cast<int>(number - 11), m);
    case 23:
    case 24:
      return functionKey(static_cast<int>(number - 12), m);
    default:
      return {};
  }
}

// The final letters shared by the CSI and SS3 forms.
std::string letterKey(char final, Modifiers m) {
  switch (final) {
    case 'A':
      return extendedKey(Key::kUp, m);
    case 'B':
      return extendedKey(Key::kDown, m);
    case 'C':
      return extendedKey(Key::kRight, m);
    case 'D':
      return extendedKey(Key::kLeft, m);
    case 'H':
      return extendedKey(Key::kHome, m);
    case 'F':
      return extendedKey(Key::kEnd, m);
    case 'P':
      return functionKey(1, m);
    case 'Q':
      return functionKey(2, m);
    case 'R':
      return functionKey(3, m);
    case 'S':
      return functionKey(4, m);
    default:
      return {};
  }
}

// Result of decoding the start of the held bytes.
struct Step {
  bool needMore = false;     // the bytes may begin a longer sequence: wait
  std::size_t consumed = 0;  // bytes taken
  std::string key;           // the key, or empty when the bytes were swallowed
  bool pasteStart = false;   // the bracketed paste's opening "ESC [ 200 ~"
};

Step needMore() {
  return {true, 0, {}};
}
Step done(std::size_t consumed, std::string key = {}) {
  return {false, consumed, std::move(key)};
}

// Parameters of a CSI sequence: numbers separated by ';' (sub-parameters after ':' ignored).
std::vector<long> parametersOf(std::string_view text) {
  std::vector<long> out;
  long value = -1;
  bool inSub = false;
  for (char c : text) {
    if (c == ';') {
      out.push_back(value);
      value = -1;
      inSub = false;
    } else if (c == ':') {
      inSub = true;
    } else if (!inSub && c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 0xFFFFFF) value = 0xFFFFFF;
    }
  }
  out.push_back(value);
  return out;
}

long parameterAt(const std::vector<long>& p, std::size_t i, long fallback) {
  return i < p.size() && p[i] >= 0 ? p[i] : fallback;
}

// "ESC [" (and the rest) starting at `start`, the index of the byte after '['.
Step decodeCsi(std::string_view b, std::size_t start, bool alt, bool atEnd) {
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (start < b.size() && b[start] == '[') {
    if (start + 1 >= b.size()) return atEnd ? done(b.size()) : needMore();
    const char f = b[start + 1];
    Modifiers m;
    m.alt = alt;
    if (f >= 'A' && f <= 'E') return done(start + 2, functionKey(f - 'A' + 1, m));
    return done(start + 2);
  }
  std::size_t i = start;
  while (i < b.size()) {
    const auto c = static_cast<unsigned char>(b[i]);
    // rxvt ends its Shift forms with '$', which is otherwise an intermediate byte.
    if ((c >= 0x40 && c <= 0x7E) || c == '$') break;
    if (c < 0x20 || c > 0x7E) return done(i);  // broken sequence: drop what came before
    ++i;
  }
  if (i >= b.size()) {
    if (atEnd) {
      // "ESC [" alone is Alt+[.
      if (b.size() == start && !alt) return done(b.size(), altKey('['));
      return done(b.size());
    }
    return needMore();
  }
  const char final = b[i];
  const std::string_view body = b.substr(start, i - start);
  const std::size_t consumed = i + 1;
  if (!body.empty() && (body[0] < '0' || body[0] > ';')) return done(consumed);  // private forms
  for (char c : body) {
    if (c < '0' || c > ';') return done(consumed);  // intermediates: not a key
  }
  const std::vector<long> p = parametersOf(body);
  Modifiers m;
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@': {
      m = modifiersOf(parameterAt(p, 1, 1));
      if (final == '^' || final == '@') m.ctrl = true;
      if (final == '$' || final == '@') m.shift = true;
      m.alt = m.alt || alt;
      const long number = parameterAt(p, 0, 0);
      if (number == 200 && final == '~' && p.size() == 1) return {false, consumed, {}, true};
      if (number == 27 && final == '~') {  // xterm modifyOtherKeys: CSI 27 ; m ; code ~
        return done(consumed,
                    modifiedCharacter(parameterAt(p, 2, 0), modifiersOf(parameterAt(p, 1, 1))));
      }
      return done(consumed, tildeKey(number, m));
    }
    case 'u':  // CSI code ; m u
      m = modifiersOf(parameterAt(p, 1, 1));
      m.alt = m.alt || alt;
      return done(consumed, modifiedCharacter(parameterAt(p, 0, 0), m));
    case 'Z':
      return done(consumed, keys::extended(15));  // Shift+Tab
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift+cursor keys
      m.shift = true;
      m.alt = alt;
      return done(consumed, letterKey(static_cast<char>(final - 'a' + 'A'), m));
    default:
      break;
  }
  // CSI 1 ; m X, and the older CSI m X.
  if (p.size() >= 2) {
    m = modifiersOf(parameterAt(p, 1, 1));
  } else {
    m = modifiersOf(parameterAt(p, 0, 1));
  }
  m.alt = m.alt || alt;
  return done(consumed, letterKey(final, m));
}

// "ESC O" (and the rest) starting at `start`, the index of the byte after 'O'.
Step decodeSs3(std::string_view b, std::size_t start, bool alt, bool atEnd) {
  std::size_t i = start;
  while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  if (i >= b.size()) {
    if (atEnd) {
      if (b.size() == start && !alt) return done(b.size(), altKey('o'));  // "ESC O" alone
      return done(b.size());
    }
    return needMore();
  }
  const char final = b[i];
  const std::size_t consumed = i + 1;
  const auto c = static_cast<unsigned char>(final);
  if (c < 0x20 || c > 0x7E) return done(i);
  Modifiers m = modifiersOf(parameterAt(parametersOf(b.substr(start, i - start)), 0, 1));
  m.alt = m.alt || alt;
  switch (final) {
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Ctrl+cursor keys
      m.ctrl = true;
      return done(consumed, letterKey(static_cast<char>(final - 'a' + 'A'), m));
    case 'M':
      return done(consumed, keys::kEnter);  // keypad Enter
    case 'X':
      return done(consumed, "=");
    case 'j':
      return done(consumed, "*");
    case 'k':
      return done(consumed, "+");
    case 'l':
      return done(consumed, ",");
    case 'm':
      return done(consumed, "-");
    case 'n':
      return done(consumed, ".");
    case 'o':
      return done(consumed, "/");
    default:
      break;
  }
  if (final >= 'p' && final <= 'y')
    return done(consumed, std::string(1, static_cast<char>(final - 'p' + '0')));
  return done(consumed, letterKey(final, m));
}

// A character of more than one byte in UTF-8, starting at b[0]. With `latin1Fallback`, a byte
// that does not begin a valid UTF-8 character is taken as an ISO 8859-1 character.
Step decodeUtf8(std::string_view b, bool atEnd, bool latin1Fallback) {
  const auto lead = static_cast<unsigned char>(b[0]);
  const std::string latin1 = latin1Fallback ? typedCharacter(lead) : std::string();
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return done(1, latin1);  // not a lead byte
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= b.size()) {
      if (!atEnd) return needMore();
      return latin1Fallback ? done(1, latin1) : done(b.size());
    }
    const auto c = static_cast<unsigned char>(b[i]);
    if ((c & 0xC0) != 0x80) {
      return latin1Fallback ? done(1, latin1) : done(i);  // cut short: drop the fragment
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  return done(length, typedCharacter(cp));
}

// Decodes the key at the start of `b`.
Step decodeOne(std::string_view b, bool utf8, bool atEnd) {
  const auto b0 = static_cast<unsigned char>(b[0]);
  if (b0 != static_cast<unsigned char>(kEsc)) {
    if (b0 < 0x80) return done(1, plainByte(b0));
    return decodeUtf8(b, atEnd, !utf8);
  }
  if (b.size() == 1) return atEnd ? done(1, keys::kEscape) : needMore();
  const char b1 = b[1];
  if (b1 == '[') return decodeCsi(b, 2, false, atEnd);
  if (b1 == 'O') return decodeSs3(b, 2, false, atEnd);
  if (b1 == kEsc) {
    // Escape typed twice, or Alt with a key that sends a sequence (ESC ESC [ A).
    if (b.size() == 2) return atEnd ? done(1, keys::kEscape) : needMore();
    if (b[2] == '[') return decodeCsi(b, 3, true, atEnd);
    if (b[2] == 'O') return decodeSs3(b, 3, true, atEnd);
    return done(1, keys::kEscape);
  }
  if (static_cast<unsigned char>(b1) >= 0x80) return done(1);  // Alt with a non-ASCII key
  return done(2, altKey(static_cast<unsigned char>(b1)));
}

constexpr std::string_view kPasteEnd = "\x1b[201~";

// The characters a paste's bytes stand for, as typing them would give them: line ends (CR, LF
// or CR LF) as one Enter, a tab as a blank, other control characters dropped, UTF-8 (or, without
// it, ISO 8859-1) as code page 437 where it has the character.
std::string pasteText(std::string_view b, bool utf8) {
  std::string text;
  bool afterCr = false;
  for (std::size_t i = 0; i < b.size();) {
    const auto c = static_cast<unsigned char>(b[i]);
    const bool lfAfterCr = c == '\n' && afterCr;
    afterCr = c == '\r';
    if (c >= 0x80) {
      const Step step = decodeUtf8(b.substr(i), true, !utf8);
      text += step.key;
      i += step.consumed;
      continue;
    }
    if (c == '\r' || (c == '\n' && !lfAfterCr)) {
      text += '\r';
    } else if (c == '\t') {
      text += ' ';
    } else if (c >= 32 && c < 127) {
      text += static_cast<char>(c);
    }
    ++i;
  }
  return text;
}

}  // namespace

void KeyDecoder::takePasteByte(char c, std::vector<std::string>& keys) {
  pasteTail_ += c;
  if (pasteTail_.size() > kPasteEnd.size()) pasteTail_.erase(0, 1);
  if (paste_.size() < kLongestPaste + kPasteEnd.size()) paste_ += c;
  if (pasteTail_ == kPasteEnd) finishPaste(keys);
}

void KeyDecoder::finishPaste(std::vector<std::string>& keys) {
  if (paste_.ends_with(kPasteEnd)) paste_.resize(paste_.size() - kPasteEnd.size());
  if (paste_.size() > kLongestPaste) paste_.resize(kLongestPaste);
  keys.push_back(keys::kPaste + pasteText(paste_, utf8_));
  inPaste_ = false;
  paste_.clear();
  pasteTail_.clear();
}

std::vector<std::string> KeyDecoder::feed(std::string_view bytes) {
  std::vector<std::string> keys;
  for (char c : bytes) {
    if (inPaste_) {
      takePasteByte(c, keys);
      continue;
    }
    if (discarding_) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0x40 && u <= 0x7E) discarding_ = false;
      continue;
    }
    held_ += c;
    if (held_.size() > kLongestSequence) {
      decode(false, keys);
      if (held_.size() > kLongestSequence) {
        // No key is this long: skip the rest of the sequence up to its final byte.
        held_.clear();
        discarding_ = true;
      }
    }
  }
  decode(false, keys);
  return keys;
}

std::chrono::milliseconds KeyDecoder::holdTime() const {
  if (inPaste_) return kPasteHold;
  const bool onlyEscapes = held_.find_first_not_of(kEsc) == std::string::npos;
  return onlyEscapes ? kEscapeHold : kSequenceHold;
}

std::vector<std::string> KeyDecoder::expire() {
  std::vector<std::string> keys;
  if (inPaste_) {  // the paste's end never came: what came of it is the paste
    finishPaste(keys);
    return keys;
  }
  discarding_ = false;
  decode(true, keys);
  return keys;
}

void KeyDecoder::decode(bool atEnd, std::vector<std::string>& keys) {
  std::size_t pos = 0;
  while (pos < held_.size()) {
    const Step step = decodeOne(std::string_view(held_).substr(pos), utf8_, atEnd);
    if (step.needMore) break;
    pos += step.consumed;
    if (step.pasteStart) {
      // The bytes after the opening are the paste's, up to its end; what follows it is keys.
      inPaste_ = true;
      while (pos < held_.size() && inPaste_) takePasteByte(held_[pos++], keys);
      continue;
    }
    if (!step.key.empty()) keys.push_back(step.key);
  }
  held_.erase(0, pos);
}

}  // namespace acdir
