// Key texts as the screens compare them: one character, or NUL followed by the scan code of an
// extended key.
#pragma once

#include <string>

namespace acdir::keys {

inline std::string extended(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}
inline std::string function(int n) {
  return std::string(1, static_cast<char>(200 + n));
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
inline const std::string kF10 = extended(68);
inline const std::string kUp = extended(72);
inline const std::string kDown = extended(80);
inline const std::string kLeft = extended(75);
inline const std::string kRight = extended(77);
inline const std::string kHome = extended(71);
inline const std::string kEnd = extended(79);
inline const std::string kPgUp = extended(73);
inline const std::string kPgDn = extended(81);
inline const std::string kIns = extended(82);
inline const std::string kDel = extended(83);
inline const std::string kCtrlLeft = extended(115);
inline const std::string kCtrlRight = extended(116);
inline const std::string kCtrlEnd = extended(117);

// The code the screens test: the scan code of an extended key, else the character's code.
inline int lastCode(const std::string& key) {
  return key.empty() ? -1 : static_cast<unsigned char>(key.back());
}
inline int firstCode(const std::string& key) {
  return key.empty() ? -1 : static_cast<unsigned char>(key.front());
}

}  // namespace acdir::keys
