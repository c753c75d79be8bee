// Test bodies that must run in a process of their own: as an unprivileged user, so that file
// permissions hold (root reads and writes whatever it likes), or under a resource limit that
// must not reach the test process.
//
// The body runs in a forked child. Its failed expectations are printed there as usual and come
// back as the child's exit status; inChild returns whether the body ran to its end without
// one. asUnprivileged hands `tree` (everything in it) to the user nobody and drops to that user
// first when the tests run as root; as any other user the body runs as that user.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>

namespace acdir::testing {

// Runs `body` in a child process; true when it ended without a failed expectation.
inline bool inChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    int status = 0;
    try {
      body();
      status = ::testing::Test::HasFailure() ? 1 : 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child ended by an exception: %s\n", e.what());
      status = 2;
    } catch (...) {
      std::fprintf(stderr, "child ended by an exception\n");
      status = 2;
    }
    std::fflush(nullptr);
    ::_exit(status);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `body` in a child process that is not root (nobody, when the tests run as root), with
// `tree` and everything in it owned by that user.
inline bool asUnprivileged(const std::filesystem::path& tree, const std::function<void()>& body) {
  return inChild([&] {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      ASSERT_NE(nobody, nullptr) << "no user nobody to drop to";
      const uid_t uid = nobody->pw_uid;
      const gid_t gid = nobody->pw_gid;
      ASSERT_EQ(::lchown(tree.c_str(), uid, gid), 0);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
      }
      ASSERT_EQ(::setgroups(0, nullptr), 0);
      ASSERT_EQ(::setgid(gid), 0);
      ASSERT_EQ(::setuid(uid), 0);
      ASSERT_NE(::geteuid(), 0u);
    }
    body();
  });
}

}  // namespace acdir::testing
