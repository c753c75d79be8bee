// The keyboard buffer: keys typed and not yet read by the program, oldest first. It holds at
// most kKeyBufferSize keys, as the PC's keyboard buffer did; a key that arrives while it is
// full is dropped (and counted). So a paste or a flood of keys costs the program at most that
// many keys' work, and a key typed after it is read within moments.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace acdir {

inline constexpr std::size_t kKeyBufferSize = 15;

class KeyBuffer {
 public:
  // Takes `key` unless the buffer is full; false when it was dropped.
  bool offer(std::string key) {
    if (keys_.size() >= kKeyBufferSize) {
      ++dropped_;
      return false;
    }
    keys_.push_back(std::move(key));
    return true;
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  // The oldest key; the buffer must not be empty.
  std::string take() {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  // Keys dropped because the buffer was full, since the start.
  std::size_t dropped() const { return dropped_; }

 private:
  std::deque<std::string> keys_;
  std::size_t dropped_ = 0;
};

}  // namespace acdir
