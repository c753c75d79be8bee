// The headless backend: a scripted keyboard over a virtual clock, and logs of everything the
// program sends to the display, speaker, printer and launcher.
#include "testkit/headless.h"

#include <chrono>

#include "platform/key_codes.h"

namespace acdir {

HeadlessBackend::HeadlessBackend(LocalDateTime start) : start_(start) {}

void HeadlessBackend::pushKey(std::string key) {
  script_.push_back({ScriptItem::Kind::kKey, std::move(key), {}, {}, {}});
}

void HeadlessBackend::pushKeys(std::initializer_list<std::string> keys) {
  for (const std::string& k : keys) pushKey(k);
}

void HeadlessBackend::pushText(std::string_view text) {
  for (char c : text) pushKey(std::string(1, c));
}

void HeadlessBackend::pushBracketedPaste(std::string_view text) {
  script_.push_back({ScriptItem::Kind::kBracketedPaste, std::string(text), {}, {}, {}});
}

void HeadlessBackend::pushPaste(std::string_view text) {
  script_.push_back({ScriptItem::Kind::kPaste, std::string(text), {}, {}, {}});
}

void HeadlessBackend::pushDelay(Clock::Duration delay) {
  script_.push_back({ScriptItem::Kind::kDelay, {}, delay, {}, {}});
}

void HeadlessBackend::pushLockState(LockState state) {
  script_.push_back({ScriptItem::Kind::kLocks, {}, {}, state, {}});
}

void HeadlessBackend::pushAction(std::function<void()> action) {
  script_.push_back({ScriptItem::Kind::kAction, {}, {}, {}, std::move(action)});
}

std::size_t HeadlessBackend::pendingKeys() const {
  std::size_t n = buffer_.size();
  for (const ScriptItem& item : script_) {
    if (item.kind == ScriptItem::Kind::kKey || item.kind == ScriptItem::Kind::kBracketedPaste) ++n;
    if (item.kind == ScriptItem::Kind::kPaste) n += item.key.size();
  }
  return n;
}

void HeadlessBackend::present(const ScreenImage& image) {
  last_ = image;
  ++frameCount_;
  if (recording_) frames_.push_back(image);
}

std::string HeadlessBackend::readKey(std::optional<std::chrono::milliseconds> timeout) {
  std::optional<Duration> left;
  if (timeout) left = std::chrono::duration_cast<Duration>(*timeout);
  pasted_.clear();
  while (true) {
    if (!buffer_.empty()) return buffer_.take();
    if (script_.empty()) {
      if (left && *left == Duration::zero()) return {};
      throw ScriptExhausted();
    }
    ScriptItem& front = script_.front();
    if (front.kind == ScriptItem::Kind::kLocks) {
      locks_ = front.locks;
      script_.pop_front();
      continue;
    }
    if (front.kind == ScriptItem::Kind::kPaste) {
      for (char c : front.key) buffer_.offer(std::string(1, c));
      script_.pop_front();
      continue;
    }
    if (front.kind == ScriptItem::Kind::kAction) {
      const std::function<void()> action = std::move(front.action);
      script_.pop_front();
      action();
      continue;
    }
    if (front.kind == ScriptItem::Kind::kBracketedPaste) {
      pasted_ = std::move(front.key);
      script_.pop_front();
      return keys::kPaste;
    }
    if (front.kind == ScriptItem::Kind::kKey) {
      std::string key = std::move(front.key);
      script_.pop_front();
      return key;
    }
    if (left && *left < front.delay) {
      // The wait times out before the next key is typed.
      now_ += *left;
      front.delay -= *left;
      return {};
    }
    now_ += front.delay;
    if (left) *left -= front.delay;
    script_.pop_front();
  }
}

LocalDateTime HeadlessBackend::localNow() {
  // Calendar arithmetic in std::chrono (no time zone: the virtual clock's time is local time).
  using namespace std::chrono;
  const sys_days startDay =
      year_month_day{year(start_.year), month(static_cast<unsigned>(start_.month)),
                     day(static_cast<unsigned>(start_.day))};
  const sys_time<milliseconds> t = startDay + hours(start_.hour) + minutes(start_.minute) +
                                   seconds(start_.second) + milliseconds(start_.millisecond) +
                                   duration_cast<milliseconds>(now_);
  const sys_days today = floor<days>(t);
  const year_month_day date{today};
  const hh_mm_ss<milliseconds> time{t - today};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()),
          static_cast<int>(time.subseconds().count())};
}

void HeadlessBackend::sleepFor(Duration d) {
  if (d > Duration::zero()) now_ += d;
}

void HeadlessBackend::beep() {
  sounds_.push_back({true, 0, 0, now_});
}

void HeadlessBackend::tone(double hertz, double ticks) {
  sounds_.push_back({false, hertz, ticks, now_});
  sleepFor(ticksToDuration(ticks));
}

int HeadlessBackend::beepCount() const {
  int n = 0;
  for (const SoundEvent& s : sounds_) n += s.isBeep ? 1 : 0;
  return n;
}

void HeadlessBackend::write(std::string_view bytes) {
  ++printerWrites_;
  if (now_ < printerFailsUntil_) throw PrinterError(printerFailure_, 0, "scripted printer outage");
  if (printerFailuresLeft_ > 0) {
    --printerFailuresLeft_;
    std::size_t accepted = std::min(printerAccepted_, bytes.size());
    printed_.append(bytes.substr(0, accepted));
    throw PrinterError(printerFailure_, accepted, "scripted printer fault");
  }
  if (printerRoom_ && bytes.size() > *printerRoom_) {
    const std::size_t accepted = *printerRoom_;
    printed_.append(bytes.substr(0, accepted));
    printerRoom_ = 0;
    throw PrinterError(ErrorCode::kOutOfPaper, accepted, "scripted full printer");
  }
  if (printerRoom_) *printerRoom_ -= bytes.size();
  printed_.append(bytes);
}

void HeadlessBackend::failPrinterWrites(ErrorCode code, int times, std::size_t accepted) {
  printerFailure_ = code;
  printerFailuresLeft_ = times;
  printerAccepted_ = accepted;
}

void HeadlessBackend::failPrinterWritesFor(ErrorCode code, Duration d) {
  printerFailure_ = code;
  printerFailsUntil_ = now_ + d;
}

void HeadlessBackend::replaceProcess(const std::string& hostPath) {
  launched_.push_back(hostPath);
  if (launchSucceeds_) throw HandedOver{hostPath};
}

}  // namespace acdir
