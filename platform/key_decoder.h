// Turns the raw bytes a terminal sends for the keyboard into key texts of the PC keyboard (one
// character, or NUL followed by the scan code of an extended key, as in platform/key_codes.h).
//
// The decoder is pure: it sees only bytes and, through expire(), the fact that the terminal has
// been silent for holdTime(). It knows the sequences of xterm and its descendants (CSI and SS3
// forms, with the ";m" modifier parameter), tmux, screen, rxvt, PuTTY and the Linux console,
// because terminal descriptions and real terminals disagree (Home and End under tmux, for one).
// F1 to F9 give the single codes 201 to 209; F10 and the other extended keys give NUL and the
// scan code. Typed UTF-8 characters that code page 437 has become that code. Sequences it does
// not know are swallowed whole; stray bytes never come out as keys.
//
// A bracketed paste (the terminal sends "ESC [ 200 ~", the text, "ESC [ 201 ~") comes out as one
// key: keys::kPaste followed by the paste's text (see Keyboard::readKey), at most kLongestPaste
// bytes of it; the terminal's keyboard layer splits the two.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace acdir {

class KeyDecoder {
 public:
  // Silence after a lone Escape byte that makes it the Escape key.
  static constexpr std::chrono::milliseconds kEscapeHold{25};
  // Silence after which an unfinished sequence or character is dropped.
  static constexpr std::chrono::milliseconds kSequenceHold{100};
  // Silence inside a paste after which what came of it is the paste (its end was lost).
  static constexpr std::chrono::milliseconds kPasteHold{500};
  // The bytes of a paste that are kept; the rest is dropped.
  static constexpr std::size_t kLongestPaste = 64 * 1024;

  // `utf8`: typed characters above 127 arrive as UTF-8. Otherwise valid UTF-8 is still taken
  // as such (terminals send it even under the C locale) and other bytes as ISO 8859-1.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Decodes `bytes` and returns the keys they complete, in order. Bytes that may begin a longer
  // sequence are held until more bytes come or expire() is called.
  std::vector<std::string> feed(std::string_view bytes);
  // True while bytes are held (a paste's among them).
  bool pending() const { return !held_.empty() || inPaste_; }
  // How long the terminal must stay silent before expire() resolves the held bytes.
  std::chrono::milliseconds holdTime() const;
  // The terminal stayed silent for holdTime(): a held lone Escape becomes the Escape key, an
  // unfinished sequence is dropped.
  std::vector<std::string> expire();

 private:
  void decode(bool atEnd, std::vector<std::string>& keys);
  void takePasteByte(char c, std::vector<std::string>& keys);
  void finishPaste(std::vector<std::string>& keys);

  bool utf8_;
  bool discarding_ = false;  // inside an overlong sequence, skipping to its final byte
  std::string held_;
  bool inPaste_ = false;
  std::string paste_;      // the paste's bytes so far
  std::string pasteTail_;  // its last bytes, to find the end in
};

}  // namespace acdir
