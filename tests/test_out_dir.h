// Where a test writes its files: a directory of its own under the build tree.
// ctest runs every test in a process of its own and several at once, so two
// tests must never write the same path.
#ifndef TESTS_TEST_OUT_DIR_H_
#define TESTS_TEST_OUT_DIR_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_support {

inline std::filesystem::path test_out_dir(const std::filesystem::path& area) {
  std::filesystem::path dir = std::filesystem::path(ASIAN_BINARY_DIR) / area;
  if (const auto* info = testing::UnitTest::GetInstance()->current_test_info()) {
    dir = dir / info->test_suite_name() / info->name();
  } else {
    dir = dir / ("process_" + std::to_string(::getpid()));
  }
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace test_support

#endif  // TESTS_TEST_OUT_DIR_H_
