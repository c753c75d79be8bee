// A temporary directory tree for tests: created empty under the system's temporary directory,
// removed with everything in it, with helpers to make and read files, directories and symlinks
// by relative host path.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace acdir::testing {

class TempDir {
 public:
  TempDir() {
    // A name no other directory has: create_directory fails on one that exists.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() /
          ("acdir-test-" + std::to_string(random() % 1000000000));
      if (std::filesystem::create_directory(candidate)) {
        root_ = std::filesystem::canonical(candidate);
        return;
      }
    }
    throw std::runtime_error("cannot make a temporary directory");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& path() const { return root_; }
  std::filesystem::path operator/(const std::string& relative) const { return root_ / relative; }

  void dir(const std::string& relative) const {
    std::filesystem::create_directories(root_ / relative);
  }
  // Writes `content` to the file, creating its directories; throws when it cannot.
  void file(const std::string& relative, const std::string& content = {}) const {
    std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + relative);
  }
  void link(const std::string& relative, const std::filesystem::path& target) const {
    std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(target, path);
  }
  // The whole file; throws when it cannot be read.
  std::string read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + relative);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool has(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(root_ / relative, ec));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace acdir::testing
