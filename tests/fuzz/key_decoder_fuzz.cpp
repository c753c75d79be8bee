// The key decoder: any bytes a terminal could send, fed in one read and fed in pieces (split
// where the input's first byte says), must give the same keys, and every key is one character or
// NUL and a scan code. The first byte also chooses the UTF-8 mode.
#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_target.h"

namespace acdir::fuzzing {
namespace {

std::vector<std::string> decodeInPieces(std::string_view bytes, bool utf8, std::size_t piece) {
  KeyDecoder decoder(utf8);
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    for (std::string& k : decoder.feed(bytes.substr(at, piece))) keys.push_back(std::move(k));
  }
  for (std::string& k : decoder.expire()) keys.push_back(std::move(k));
  require(!decoder.pending(), "nothing is held after the hold time");
  return keys;
}

}  // namespace

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const bool utf8 = (data[0] & 1) != 0;
  const std::size_t piece = 1 + (data[0] >> 1) % 8;
  const std::string_view bytes = bytesOf(data + 1, size - 1);
  const std::vector<std::string> whole = decodeInPieces(bytes, utf8, bytes.size() + 1);
  for (const std::string& key : whole) {
    require(key.size() == 1 || (key.size() == 2 && key[0] == '\0'),
            "a key is one character or NUL and a scan code");
  }
  require(decodeInPieces(bytes, utf8, piece) == whole, "pieces give the keys one read gives");
}

}  // namespace acdir::fuzzing
