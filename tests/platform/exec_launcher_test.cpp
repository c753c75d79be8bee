// The exec hand-over: a real exec in a forked child (a "#!" script that reports its argv[0],
// working directory and leaked descriptors through its exit status), and failures that return.
#include "platform/exec_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace acdir {
namespace {

using testing::TempDir;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

TEST(ExecLauncher, ReplacesTheProcessWithAScriptKeepingTheDirectory) {
  TempDir tree;
  // Exit 7 only when argv[0], the directory and the descriptors are as they should be.
  std::string script = R"sh(#!/bin/sh
[ "$0" = "@EXE@" ] || exit 11
[ "$(pwd -P)" = "@DIR@" ] || exit 12
for fd in /proc/$$/fd/*; do
  [ "$(readlink "$fd")" = "@DAT@" ] && exit 13
done
exit 7
)sh";
  replaceAll(script, "@EXE@", (tree / "NV.EXE").string());
  replaceAll(script, "@DIR@", tree.root().string());
  replaceAll(script, "@DAT@", (tree / "R.DAT").string());
  tree.file("NV.EXE", script);
  ::chmod((tree / "NV.EXE").c_str(), 0755);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(tree.root().c_str()) != 0) ::_exit(90);
    HostFileSystem files(tree.root());
    auto open = files.openRecords("R.DAT", 2);  // must not reach the next program
    ExecLauncher launcher;
    launcher.replaceProcess((tree / "NV.EXE").string());
    ::_exit(91);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(ExecLauncher, FailuresReturnWithTheReason) {
  TempDir tree;
  tree.file("PLAIN.TXT", "not a program");
  tree.dir("DIR");
  struct {
    std::string path;
    int errnum;
  } const cases[] = {
      {(tree / "NONE.EXE").string(), ENOENT},
      {(tree / "PLAIN.TXT").string(), EACCES},
      {(tree / "DIR").string(), EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.path);
    ExecLauncher launcher;
    launcher.replaceProcess(c.path);
    EXPECT_EQ(launcher.lastError(), c.errnum);
  }
}

TEST(ExecLauncher, HookRunsBeforeTheExec) {
  int calls = 0;
  ExecLauncher launcher([&] { ++calls; });
  launcher.replaceProcess("/nonexistent/program");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace acdir
