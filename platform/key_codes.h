// Keys as the screens compare them. A key text is one character, or NUL followed by the scan
// code of an extended key; keycode names the number the screens test (lastCode of the text):
// the character's code, or the scan code of an extended key. F1 to F9 arrive as the single
// characters 201 to 209.
#pragma once

#include <string>

namespace acdir::keycode {

constexpr int kCtrlC = 3;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kF1 = 201;
constexpr int kF2 = 202;
constexpr int kF3 = 203;
constexpr int kF4 = 204;
constexpr int kF5 = 205;
constexpr int kF6 = 206;
constexpr int kF7 = 207;
constexpr int kF8 = 208;
constexpr int kF9 = 209;
// Scan codes of the extended keys.
constexpr int kF10 = 68;
constexpr int kHome = 71;
constexpr int kUp = 72;
constexpr int kPgUp = 73;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kEnd = 79;
constexpr int kDown = 80;
constexpr int kPgDn = 81;
constexpr int kIns = 82;
constexpr int kDel = 83;
constexpr int kCtrlLeft = 115;
constexpr int kCtrlRight = 116;
constexpr int kCtrlEnd = 117;
// A paste from a terminal with bracketed paste: no PC key has this scan code.
constexpr int kPaste = 250;

}  // namespace acdir::keycode

namespace acdir::keys {

inline std::string extended(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}
inline std::string function(int n) {
  return std::string(1, static_cast<char>(keycode::kF1 - 1 + n));
}  // F1-F9

inline const std::string kEnter = "\r";
inline const std::string kEscape = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kCtrlC = "\x03";
inline const std::string kF1 = function(1);
inline const std::string kF2 = function(2);
inline const std::string kF3 = function(3);
inline const std::string kF9 = function(9);
inline const std::string kF10 = extended(keycode::kF10);
inline const std::string kUp = extended(keycode::kUp);
inline const std::string kDown = extended(keycode::kDown);
inline const std::string kLeft = extended(keycode::kLeft);
inline const std::string kRight = extended(keycode::kRight);
inline const std::string kHome = extended(keycode::kHome);
inline const std::string kEnd = extended(keycode::kEnd);
inline const std::string kPgUp = extended(keycode::kPgUp);
inline const std::string kPgDn = extended(keycode::kPgDn);
inline const std::string kIns = extended(keycode::kIns);
inline const std::string kDel = extended(keycode::kDel);
inline const std::string kCtrlLeft = extended(keycode::kCtrlLeft);
inline const std::string kCtrlRight = extended(keycode::kCtrlRight);
inline const std::string kCtrlEnd = extended(keycode::kCtrlEnd);
// The key the keyboard delivers for a whole paste; its text is Keyboard::pastedText().
inline const std::string kPaste = extended(keycode::kPaste);

// The code the screens test: the scan code of an extended key, else the character's code.
inline int lastCode(const std::string& key) {
  return key.empty() ? -1 : static_cast<unsigned char>(key.back());
}
inline int firstCode(const std::string& key) {
  return key.empty() ? -1 : static_cast<unsigned char>(key.front());
}

}  // namespace acdir::keys
