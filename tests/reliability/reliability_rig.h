// The reliability harnesses' run of the real program on the headless backend: a temporary
// current directory, the host files behind the fault-injecting file system, a display that
// notes every notice a frame shows, and a keyboard and clock the harness can steer (the fault
// runs answer the disk retry notice with N; the monkey types on demand and watches for spins).
//
// Notices are counted per appearance: a frame that shows the text after a frame that did not.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_file_system.h"
#include "shell/program_state.h"
#include "testkit/fault_file_system.h"
#include "testkit/headless.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_dir.h"

namespace acdir::testing {

enum class Notice {
  kDiskError,     // the error trap's disk message
  kDiskRetry,     // the retry notice after it
  kPath,          // a data file is missing
  kFileFull,      // lastPosition at its end: the add is refused
  kIndexDamaged,  // lastPosition below 1: the add is refused
  kFatal,         // the fatal screen
  kNoMatches,     // a name scan found nothing
  kNoSuchNumber,  // a number that names no record
  kInstallAsk,    // INSTALL's "Ready to install" question
  kOverwriteAsk,  // INSTALL's overwrite warning
};
inline constexpr int kNoticeKinds = 10;
std::string_view noticeText(Notice n);

// The image's 25 rows as code page 437 text, each ended by a newline.
std::string screenRows(const ScreenImage& image);
// Whether the rows show `text` (code page 437, no newline) within one row.
inline bool rowsShow(const std::string& rows, std::string_view text) {
  return rows.find(text) != std::string::npos;
}
inline bool screenShows(const ScreenImage& image, std::string_view text) {
  return rowsShow(screenRows(image), text);
}

class NoticeWatch : public Display {
 public:
  explicit NoticeWatch(Display& inner) : inner_(inner) {}
  void present(const ScreenImage& image) override;
  void suspend() override { inner_.suspend(); }
  void resume() override { inner_.resume(); }

  int shown(Notice n) const { return shown_[static_cast<std::size_t>(n)]; }
  bool onScreen(Notice n) const { return onScreen_[static_cast<std::size_t>(n)]; }
  void reset() { shown_ = {}; }

 private:
  Display& inner_;
  std::array<int, kNoticeKinds> shown_{};
  std::array<bool, kNoticeKinds> onScreen_{};
};

// The key script of the backend, with a hook asked first: it may answer itself (a key, or the
// empty text for no key within the timeout) or leave the read to the script.
class SteeredKeyboard : public Keyboard {
 public:
  using Hook = std::function<std::optional<std::string>(std::optional<std::chrono::milliseconds>)>;
  explicit SteeredKeyboard(HeadlessBackend& backend) : backend_(backend) {}
  std::string readKey(std::optional<std::chrono::milliseconds> timeout) override;
  LockState lockState() override { return backend_.lockState(); }
  Hook hook;

 private:
  HeadlessBackend& backend_;
};

// The backend's virtual clock, with a hook told of every wait before it passes.
class SteeredClock : public Clock {
 public:
  explicit SteeredClock(HeadlessBackend& backend) : backend_(backend) {}
  LocalDateTime localNow() override { return backend_.localNow(); }
  Duration monotonic() override { return backend_.monotonic(); }
  void sleepFor(Duration d) override {
    if (onSleep) onSleep(d);
    backend_.sleepFor(d);
  }
  std::function<void(Duration)> onSleep;

 private:
  HeadlessBackend& backend_;
};

struct Rig {
  static constexpr const char* kDataDir = "NV/AIRCRAFT";

  // Start-up's tables are built and the error trap installed; the data directory exists.
  Rig();

  TempDir dir;
  HeadlessBackend backend;
  HostFileSystem files;
  FaultFileSystem faults;
  NoticeWatch notices;
  SteeredKeyboard keyboard;
  SteeredClock clock;
  Devices devices;
  Program program;

  std::filesystem::path dataDirectory() const { return dir.path() / kDataDir; }

  template <typename Body>
  RunEnd run(Body&& body) {
    return runToItsEnd(std::forward<Body>(body), exitStatus, handedOverTo);
  }
  int exitStatus = -1;
  std::string handedOverTo;

  // The keyboard answers N at each disk retry notice, once per disk message, and (unless
  // `installing`) at INSTALL's questions, so that a script goes on through any number of
  // faults and never installs by accident.
  void answerNotices(bool installing);
  int retryAnswers = 0;
};

}  // namespace acdir::testing
