// A scratch directory for one test, removed afterwards, and a guard that
// restores the current directory.
#ifndef TESTS_FOUNDATION_RESOURCES_TEMP_DIR_H_
#define TESTS_FOUNDATION_RESOURCES_TEMP_DIR_H_

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace resources_test {

// Gives a test its own directory on disk and lets it work from inside it for a while. TempDir
// creates an empty directory and deletes it with its contents at the end of its life;
// CurrentDirectory remembers where the process was, moves, and goes back. Declare the TempDir
// first: the guard is then destroyed first and leaves the directory before it is removed. The
// current directory belongs to the whole process, so threads share the change.
class TempDir {
 public:
  TempDir() {
    // The counter keeps directories of one process apart, the process id those of tests running
    // side by side.
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("asian_resources_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    // Process ids are reused, so a run that was killed may have left files under this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not report failures by throwing, which would end the
    // program from a destructor.
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

  // Creates a file (and its directories) holding text.
  std::filesystem::path write(const std::string& relative, const std::string& text = "x") const {
    const std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& p) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  ~CurrentDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

}  // namespace resources_test

#endif  // TESTS_FOUNDATION_RESOURCES_TEMP_DIR_H_
