// The LPT1 port over dosdevices/lpt1: status from whether the entry opens for writing, bytes
// appended exactly through one descriptor kept open, and printer codes with the count accepted
// when the target fails.
#include "platform/lpt_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using testing::TempDir;

TEST(LptPrinter, MissingEntryIsNotReadyAndUnavailable) {
  TempDir tree;
  HostPrinterPort port(tree.root());
  EXPECT_EQ(port.status(), kPrinterNotReady);
  tree.dir("dosdevices");
  EXPECT_EQ(port.status(), kPrinterNotReady);
  try {
    port.write("x");
    FAIL() << "no error";
  } catch (const PrinterError& e) {
    EXPECT_EQ(e.code(), ErrorCode::kDeviceUnavailable);
    EXPECT_EQ(e.accepted(), 0u);
  }
  EXPECT_FALSE(tree.has("dosdevices/lpt1"));  // never created
}

TEST(LptPrinter, FileTargetTakesEveryByteAppended) {
  TempDir tree;
  tree.file("out/print.txt", "old\r\n");
  tree.link("dosdevices/LPT1", tree / "out/print.txt");  // symlink, upper-case name
  HostPrinterPort port(tree.root());
  EXPECT_EQ(port.status(), kPrinterReady);
  const std::string line = std::string("\xC9\xCD\xBB caf\x82\0\x1A", 10) + "\r\n";
  port.write(line);
  port.write("\x0C");
  EXPECT_EQ(tree.read("out/print.txt"), "old\r\n" + line + "\x0C");
}

TEST(LptPrinter, DanglingLinkOrDirectoryIsNotReady) {
  TempDir tree;
  tree.link("dosdevices/lpt1", tree / "gone");
  EXPECT_EQ(HostPrinterPort(tree.root()).status(), kPrinterNotReady);
  TempDir other;
  other.dir("dosdevices/lpt1");
  EXPECT_EQ(HostPrinterPort(other.root()).status(), kPrinterNotReady);
}

TEST(LptPrinter, FullDeviceIsOutOfPaper) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir tree;
  tree.link("dosdevices/lpt1", "/dev/full");
  HostPrinterPort port(tree.root());
  EXPECT_EQ(port.status(), kPrinterReady);
  try {
    port.write("LINE\r\n");
    FAIL() << "no error";
  } catch (const PrinterError& e) {
    EXPECT_EQ(e.code(), ErrorCode::kOutOfPaper);
    EXPECT_EQ(e.accepted(), 0u);
  }
  // A failed write closes the port: the next one opens the entry again.
  std::filesystem::remove(tree / "dosdevices/lpt1");
  tree.file("paper.txt");
  tree.link("dosdevices/lpt1", tree / "paper.txt");
  port.write("LINE\r\n");
  EXPECT_EQ(tree.read("paper.txt"), "LINE\r\n");
}

TEST(LptPrinter, FifoWithoutReaderIsNotReadyAndAStalledReaderTimesOut) {
  TempDir tree;
  tree.dir("dosdevices");
  ASSERT_EQ(::mkfifo((tree / "dosdevices/lpt1").c_str(), 0600), 0);
  HostPrinterPort port(tree.root(), std::chrono::milliseconds(50));
  EXPECT_EQ(port.status(), kPrinterNotReady);  // nobody reads: opening would hang

  int reader = ::open((tree / "dosdevices/lpt1").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(port.status(), kPrinterReady);
  const std::string page(1 << 20, 'x');  // more than a pipe holds
  try {
    port.write(page);
    FAIL() << "no error";
  } catch (const PrinterError& e) {
    EXPECT_EQ(e.code(), ErrorCode::kDeviceTimeout);
    EXPECT_GT(e.accepted(), 0u);
    EXPECT_LT(e.accepted(), page.size());
  }
  ::close(reader);
}

TEST(LptPrinter, FifoReaderSeesOneStreamUntilThePortCloses) {
  // A reader such as cat stops at the first end of file: the port must stay open between
  // writes (and from the readiness test on) for the reader to see every line.
  TempDir tree;
  tree.dir("dosdevices");
  const std::filesystem::path fifo = tree / "dosdevices/lpt1";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);  // waits for a writer
    if (fd < 0) return;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
      if (n < 0 && errno != EINTR) break;
    }
    ::close(fd);
  });
  std::string sent;
  std::string failure;
  {
    HostPrinterPort port(tree.root());
    // The reader is not there at once; the port is not ready until it is.
    for (int i = 0; i < 2000 && port.status() != kPrinterReady; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    try {
      for (int line = 1; line <= 5; ++line) {
        const std::string text = "LINE " + std::to_string(line) + " OF THE LISTING....\r\n";
        sent += text;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        port.write(text);
      }
    } catch (const PrinterError& e) {
      failure = e.what();
    }
  }  // the port closes with the program: only now does the reader see the end
  // Should the reader still wait for a writer, one that comes and goes lets it end.
  const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (release >= 0) ::close(release);
  reader.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(received, sent);
}

TEST(LptPrinter, TheEntryIsLookedAtAgainBeforeEveryTestAndWrite) {
  // After the port has opened the entry, the entry changes; `keep.prn` is a second name of the
  // first target, so that what reaches it can be read after its entry has gone.
  struct Case {
    const char* what;
    void (*change)(const TempDir&);
    bool ready;
    const char* newFile;  // the file the second line goes to, or none
  };
  const Case cases[] = {
      {"link switched to another file",
       [](const TempDir& t) {
         std::filesystem::remove(t / "dosdevices/lpt1");
         t.file("other.prn");
         t.link("dosdevices/lpt1", t / "other.prn");
       },
       true, "other.prn"},
      {"link and its file removed",
       [](const TempDir& t) {
         std::filesystem::remove(t / "dosdevices/lpt1");
         std::filesystem::remove(t / "first.prn");
       },
       false, nullptr},
      {"file removed behind the link",
       [](const TempDir& t) { std::filesystem::remove(t / "first.prn"); }, false, nullptr},
      {"file renamed behind the link",
       [](const TempDir& t) { std::filesystem::rename(t / "first.prn", t / "moved.prn"); }, false,
       nullptr},
      {"entry renamed to LPT1, the same file",
       [](const TempDir& t) {
         std::filesystem::rename(t / "dosdevices/lpt1", t / "dosdevices/LPT1");
       },
       true, "keep.prn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tree;
    tree.file("first.prn");
    ASSERT_EQ(::link((tree / "first.prn").c_str(), (tree / "keep.prn").c_str()), 0);
    tree.link("dosdevices/lpt1", tree / "first.prn");
    HostPrinterPort port(tree.root());
    ASSERT_EQ(port.status(), kPrinterReady);
    port.write("FIRST\r\n");
    c.change(tree);
    EXPECT_EQ(port.status(), c.ready ? kPrinterReady : kPrinterNotReady);
    try {
      port.write("SECOND\r\n");
      EXPECT_TRUE(c.ready) << "written into a file no name reaches";
    } catch (const PrinterError& e) {
      EXPECT_FALSE(c.ready);
      EXPECT_EQ(e.code(), ErrorCode::kDeviceUnavailable);
      EXPECT_EQ(e.accepted(), 0u);
    }
    const std::string first =
        c.newFile && std::string(c.newFile) == "keep.prn" ? "FIRST\r\nSECOND\r\n" : "FIRST\r\n";
    EXPECT_EQ(tree.read("keep.prn"), first);
    if (c.newFile && std::string(c.newFile) != "keep.prn") {
      EXPECT_EQ(tree.read(c.newFile), "SECOND\r\n");
    }
  }
}

TEST(LptPrinter, AnEntryThatComesBackIsReadyAgain) {
  TempDir tree;
  tree.file("a.prn");
  tree.link("dosdevices/lpt1", tree / "a.prn");
  HostPrinterPort port(tree.root());
  port.write("A\r\n");
  std::filesystem::remove(tree / "dosdevices/lpt1");
  EXPECT_EQ(port.status(), kPrinterNotReady);
  tree.link("dosdevices/lpt1", tree / "a.prn");
  EXPECT_EQ(port.status(), kPrinterReady);
  port.write("B\r\n");
  EXPECT_EQ(tree.read("a.prn"), "A\r\nB\r\n");
}

TEST(LptPrinter, ErrnoMapsToPrinterCodes) {
  EXPECT_EQ(printerErrorOfErrno(ENOSPC), ErrorCode::kOutOfPaper);
  EXPECT_EQ(printerErrorOfErrno(EIO), ErrorCode::kDeviceFault);
  EXPECT_EQ(printerErrorOfErrno(EPIPE), ErrorCode::kDeviceFault);
  EXPECT_EQ(printerErrorOfErrno(EAGAIN), ErrorCode::kDeviceTimeout);
  EXPECT_EQ(printerErrorOfErrno(ENXIO), ErrorCode::kDeviceUnavailable);
  EXPECT_EQ(printerErrorOfErrno(EACCES), ErrorCode::kDeviceUnavailable);
}

}  // namespace
}  // namespace acdir
